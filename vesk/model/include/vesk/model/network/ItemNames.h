#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class NameSet;
class VeskItem;

// Names with trailing numbers ("P9", "S12"). Numbers are kept as digit texts,
// so a number of any length compares and counts up without overflow.

// Position of the text's trailing digits; the text's end when it has none.
std::size_t TrailingNumber(std::string_view text);
// The text without its trailing digits.
std::string NamePrefix(std::string_view name);
// The text with A-Z as a-z: how prefixes compare.
std::string FoldCase(std::string_view text);
// Decimal digits without their leading zeros ("" for 0): how numbers compare.
std::string NumberKey(std::string_view digits);
// Negative, 0 or positive as the digit texts order as numbers (empty is 0).
int CompareNumberTexts(std::string_view a, std::string_view b);
// The item's short name; empty for classes without one.
std::string ShortNameOf(const VeskItem& item);
// The decimal digits one above `digits` (empty counts as 0); leading zeros
// are dropped as reading the number would drop them.
std::string NextNumber(std::string_view digits);
// `text` with its trailing digits replaced by `digits`; when the result is
// longer than `maxCharacters`, the prefix is cut so the number stays whole.
std::string SetTrailingNumber(std::string_view text, std::string_view digits,
                              std::size_t maxCharacters);
// The item's short name (and an object's abbreviation) with `digits` as its
// trailing number, within the name's width.
void SetNameNumber(VeskItem& item, std::string_view digits);
// The item's short name becomes `prefix` followed by its old trailing digits,
// the prefix cut to keep the name within its width.
void ReplaceNamePrefix(VeskItem& item, std::string_view prefix);

// Negative, 0 or positive as `a` orders before, with or after `b`: the
// prefixes compared case-blind over the shorter prefix's length, then the
// trailing numbers (none reads as 0).
int CompareNamesNumeric(std::string_view a, std::string_view b);
int CompareNameTexts(std::string_view a, std::string_view b);
// Observation names "source -> target" order by source, then by target; a
// plain name compares with a source part.
int CompareItemNames(std::string_view a, std::string_view b);

// A name taken apart once, for sorting many names: CompareItemNames on two
// keys orders as on their names without reading either name's parts again.
// The key views the name, which must outlive it.
class ItemNameKey {
public:
  explicit ItemNameKey(std::string_view name);
  friend int CompareItemNames(const ItemNameKey& a, const ItemNameKey& b);

private:
  // Part of the name and where its trailing number starts within it.
  struct Part {
    std::string_view text;
    std::size_t digitsAt;
  };
  Part Whole() const { return {{name_, size_}, wholeDigits_}; }
  Part Head() const { return {{name_, separator_}, headDigits_}; }
  Part Tail() const;

  // Small, as a sort keeps one key per item.
  const char* name_;
  std::uint32_t size_;
  std::uint32_t wholeDigits_;
  // Where " -> " starts; the size for a name without it.
  std::uint32_t separator_;
  std::uint32_t headDigits_ = 0;
  std::uint32_t tailDigits_ = 0;
};
int CompareItemNames(const ItemNameKey& a, const ItemNameKey& b);

// Whether the item's short name is its long name cut to the short name's
// width: the short name is then the program's choice, not a name given.
bool IsShortNameCut(const VeskItem& item);

// Check mode: 1 when no other item of the list carries the item's name
// (numbers compared as numbers), else 0. Otherwise the item takes the number
// after the greatest one in use among the items sharing its prefix (its own
// number plus 1 when none does) and the result is 1; when that number does
// not fit the name's width with the whole prefix, the lowest free number that
// does. When none does, a prefix the program chose (the kind's default prefix,
// its type name, or a short name cut from the long name) is cut so that the
// number after the greatest fits ("Statio10", "Messpun1" for "Messpunkt2");
// a name given is never cut: a free name then stays as it is, and a taken one
// throws VeskException IDS_NO_FREE_NAME, the name unchanged.
int NextFreeName(VeskItem& item, const NameSet& names, bool checkOnly);
int NextFreeName(VeskItem& item, const std::vector<VeskItem*>& list, bool checkOnly);
// Orders the items by their display names (CompareItemNames); items whose
// names order alike keep their order.
void SortByName(std::vector<VeskItem*>& items);

}  // namespace vesk
