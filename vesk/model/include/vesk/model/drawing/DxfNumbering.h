#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class VeskItem;

// A run of trailing numbers: a gap between two used numbers (first and last
// used, the numbers between free), or the span from the lowest to the
// highest used number.
struct NumberRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool operator==(const NumberRange&) const = default;
};

// The gaps in ascending order, then the span; empty while no number is used.
using NumberRanges = std::deque<NumberRange>;

// The numbering of the elements a DXF import adds, one list per element
// type name ("LINE_"); it lives while the import's dialog does.
using DxfNumberSets = std::map<std::string, NumberRanges, std::less<>>;

// The ranges of the trailing numbers in use by the elements named with the
// type name and a number (the name's prefix compared ignoring case).
NumberRanges FreeNumberRanges(std::string_view typeName, const std::vector<VeskItem*>& elements);
// Gives the element the next free number, first from the gaps, lowest first,
// then below the lowest used number down to 1, then above the highest, and
// keeps the ranges up to date. The number given.
std::int64_t AllocateElementNumber(VeskItem& element, NumberRanges& ranges);

}  // namespace vesk
