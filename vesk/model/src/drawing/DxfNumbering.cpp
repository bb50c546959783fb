/*
 * Finds unused numbers for element names of one type and hands them out. FreeNumberRanges collects
 * the gaps between used numbers and puts the whole span last; AllocateElementNumber relies on that
 * order, filling gaps from the front until only the span is left.
 */
#include "vesk/model/drawing/DxfNumbering.h"

#include <algorithm>
#include <charconv>

#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"

namespace vesk {
namespace {

// Numbers this large are never reached by counting: names carrying them
// cannot collide with a number given here.
constexpr std::int64_t countableLimit = 1'000'000'000'000'000'000;

}  // namespace

NumberRanges FreeNumberRanges(std::string_view typeName, const std::vector<VeskItem*>& elements) {
  const std::string prefix = FoldCase(typeName);
  std::vector<std::int64_t> used;
  for (const VeskItem* element : elements) {
    const std::string name = ShortNameOf(*element);
    const std::size_t digits = TrailingNumber(name);
    if (FoldCase(std::string_view(name).substr(0, digits)) != prefix) continue;
    std::int64_t number = 0;
    // A name without digits leaves number at 0 and counts as 0.
    const auto [end, error] = std::from_chars(name.data() + digits, name.data() + name.size(), number);
    if (error == std::errc::result_out_of_range || number >= countableLimit) continue;
    used.push_back(number);
  }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  NumberRanges ranges;
  // Both ends of a gap are used numbers: 3, 5 and 8 give {3,5}, {5,8} and the span {3,8}.
  for (std::size_t i = 1; i < used.size(); ++i)
    if (used[i] - used[i - 1] > 1) ranges.push_back({used[i - 1], used[i]});
  if (!used.empty()) ranges.push_back({used.front(), used.back()});
  return ranges;
}

// From those ranges come 4, 6, 7, then 2 and 1 below the span, then 9 above it. With no ranges it
// starts at 1 and leaves the span {1,1}.
std::int64_t AllocateElementNumber(VeskItem& element, NumberRanges& ranges) {
  std::int64_t number = 1;
  if (ranges.empty()) {
    ranges.push_back({1, 1});
  } else if (ranges.size() > 1) {
    NumberRange& gap = ranges.front();
    number = ++gap.first;
    if (gap.last - gap.first < 2) ranges.pop_front();
  } else {
    NumberRange& span = ranges.front();
    number = span.first < 2 ? ++span.last : --span.first;
  }
  SetNameNumber(element, std::to_string(number));
  return number;
}

}  // namespace vesk
