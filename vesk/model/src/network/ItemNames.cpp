/*
 * Compares, numbers and sorts item names so that their trailing digits count as numbers: "P2"
 * comes before "P10". Names are split where the last run of digits starts, and the numbers stay
 * digit strings, so no length of number overflows. ItemNameKey stores the split points of a name,
 * which lets SortByName find them once per item. NextFreeName asks a NameSet for numbers in use
 * and writes the chosen one back through SetNameNumber.
 */
#include "vesk/model/network/ItemNames.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameIndex.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr std::string_view observationSeparator = " -> ";

// The cast matters for bytes above 127: passed on as a negative char they would be outside the
// range isdigit accepts.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Case-blind comparison of the first `count` characters of both texts, which
// are at least that long.
int CompareNoCase(std::string_view a, std::string_view b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const int difference = Lower(a[i]) - Lower(b[i]);
    if (difference != 0) return difference;
  }
  return 0;
}

std::string_view DigitsOf(std::string_view name) { return name.substr(TrailingNumber(name)); }

// "007" gives "7" and "000" gives an empty text, so zero and no number at all look alike to the
// callers.
std::string_view WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Source and target parts of an observation name; no target for others.
struct NameParts {
  std::string_view head;
  std::string_view tail;
  bool hasSeparator = false;
};

NameParts SplitObservationName(std::string_view name) {
  const std::size_t at = name.find(observationSeparator);
  if (at == std::string_view::npos) return {name, {}, false};
  return {name.substr(0, at), name.substr(at + observationSeparator.size()), true};
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(Lower(c));
  return folded;
}

std::string NumberKey(std::string_view digits) { return std::string(WithoutLeadingZeros(digits)); }

// Without leading zeros the longer text is the larger number, and texts of equal length compare
// digit by digit. "010" against "9" becomes "10" against "9" and gives 1; "07" and "7" are equal.
int CompareNumberTexts(std::string_view a, std::string_view b) {
  const std::string_view left = WithoutLeadingZeros(a);
  const std::string_view right = WithoutLeadingZeros(b);
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  const int c = left.compare(right);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string ShortNameOf(const VeskItem& item) {
  return item.ShortNameWidth() == 0 ? std::string() : item.GetShortName();
}

std::size_t TrailingNumber(std::string_view text) {
  std::size_t position = text.size();
  while (position > 0 && IsDigit(text[position - 1])) --position;
  return position;
}

std::string NamePrefix(std::string_view name) {
  return std::string(name.substr(0, TrailingNumber(name)));
}

// Adds one from the last digit backwards, turning each 9 into 0 until a digit can take the carry.
// "129" gives "130". "099" loses its zero, runs out of digits at "00" and gives "100". An empty
// text or "000" gives "1".
std::string NextNumber(std::string_view digits) {
  std::string number = NumberKey(digits);
  for (auto it = number.rbegin(); it != number.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return number;
    }
    *it = '0';
  }
  return "1" + number;
}

std::string SetTrailingNumber(std::string_view text, std::string_view digits,
                              std::size_t maxCharacters) {
  // The digits have priority over the prefix: with room for 6 characters, "Point9" and "10" give
  // "Poin10". Digits beyond the maximum lose their leading ones, which also keeps the subtraction
  // below from wrapping.
  digits = digits.substr(digits.size() - std::min(digits.size(), maxCharacters));
  const std::string_view prefix = text.substr(0, TrailingNumber(text));
  std::string result(CutToCharacters(prefix, maxCharacters - digits.size()));
  result += digits;
  return result;
}

void SetNameNumber(VeskItem& item, std::string_view digits) {
  if (item.ShortNameWidth() == 0) return;
  item.SetShortName(SetTrailingNumber(item.GetShortName(), digits, item.ShortNameWidth()));
  // An object's abbreviation takes the same number behind its own prefix, cut to its own width.
  if (item.IsObject()) {
    ShortName& abbreviation = static_cast<Object&>(item).abbreviation;
    abbreviation.Set(SetTrailingNumber(abbreviation.Text(), digits, abbreviation.Width()));
  }
}

void ReplaceNamePrefix(VeskItem& item, std::string_view prefix) {
  if (item.ShortNameWidth() == 0) return;
  const std::string old = item.GetShortName();
  // Keeps the item's number and drops one at the end of the new prefix: "A1" put on "P7" gives
  // "A7".
  item.SetShortName(SetTrailingNumber(prefix, DigitsOf(old), item.ShortNameWidth()));
}

namespace {

// The comparison of CompareNamesNumeric, the trailing numbers found already.
int CompareNumbered(std::string_view a, std::size_t aEnd, std::string_view b, std::size_t bEnd) {
  // Prefixes are compared over the shorter length only, so "P5" and "Point3" agree on "P" and are
  // decided by 5 against 3.
  const int prefixOrder = CompareNoCase(a, b, std::min(aEnd, bEnd));
  if (prefixOrder != 0) return prefixOrder;
  return CompareNumberTexts(a.substr(aEnd), b.substr(bEnd));
}

}  // namespace

int CompareNamesNumeric(std::string_view a, std::string_view b) {
  return CompareNumbered(a, TrailingNumber(a), b, TrailingNumber(b));
}

int CompareNameTexts(std::string_view a, std::string_view b) { return CompareNamesNumeric(a, b); }

int CompareItemNames(std::string_view a, std::string_view b) {
  return CompareItemNames(ItemNameKey(a), ItemNameKey(b));
}

// The key points into the caller's text and copies nothing, so that text must outlive it
// unchanged. A separator_ equal to size_ marks a name without a separator.
ItemNameKey::ItemNameKey(std::string_view name)
    : name_(name.data()),
      size_(static_cast<std::uint32_t>(name.size())),
      wholeDigits_(static_cast<std::uint32_t>(TrailingNumber(name))),
      separator_(size_) {
  const NameParts parts = SplitObservationName(name);
  if (!parts.hasSeparator) return;
  separator_ = static_cast<std::uint32_t>(parts.head.size());
  headDigits_ = static_cast<std::uint32_t>(TrailingNumber(parts.head));
  tailDigits_ = static_cast<std::uint32_t>(TrailingNumber(parts.tail));
}

ItemNameKey::Part ItemNameKey::Tail() const {
  const std::size_t start = separator_ + observationSeparator.size();
  return {{name_ + start, size_ - start}, tailDigits_};
}

int CompareItemNames(const ItemNameKey& a, const ItemNameKey& b) {
  const auto compare = [](const ItemNameKey::Part& left, const ItemNameKey::Part& right) {
    return CompareNumbered(left.text, left.digitsAt, right.text, right.digitsAt);
  };
  const bool aSplit = a.separator_ < a.size_;
  const bool bSplit = b.separator_ < b.size_;
  ItemNameKey::Part left = a.Whole();
  ItemNameKey::Part right = b.Whole();
  if (aSplit && !bSplit) {
    const int c = compare(a.Head(), right);
    if (c != 0) return c;
  }
  // Two observations compare by source and, if those are equal, by target: "P1 -> P2" comes before
  // "P1 -> P10".
  if (aSplit && bSplit) {
    const int c = compare(a.Head(), b.Head());
    if (c != 0) return c;
    right = b.Tail();
  }
  if (aSplit) left = a.Tail();
  return compare(left, right);
}

namespace {

bool FitsWidth(const std::string& name, std::size_t width) {
  return CutToCharacters(name, width).size() == name.size();
}

}  // namespace

// True when the long name has more bytes than the short one and, cut to the width, gives exactly
// the short one. A short name chosen independently fails the second test.
bool IsShortNameCut(const VeskItem& item) {
  const std::size_t width = item.ShortNameWidth();
  if (width == 0) return false;
  const std::string shortName = item.GetShortName();
  return item.name.size() > shortName.size() && CutToCharacters(item.name, width) == shortName;
}

int NextFreeName(VeskItem& item, const NameSet& names, bool checkOnly) {
  const std::string name = ShortNameOf(item);
  // A check changes nothing and returns 1 for a free name, 0 for a taken one. Against an empty
  // set, only an empty name gives 0.
  if (checkOnly) {
    if (names.Empty()) return name.empty() ? 0 : 1;
    return names.IsTaken(name, &item) ? 0 : 1;
  }
  const std::string prefix = NamePrefix(name);
  const std::size_t width = item.ShortNameWidth();
  // The item itself is passed along to be left out, so its present number does not count against
  // it.
  const std::optional<std::string> greatest = names.GreatestNumberSharing(prefix, &item);
  const std::string next = NextNumber(greatest ? std::string_view(*greatest) : DigitsOf(name));
  std::string number = next;
  // The lowest free number is tried only when the next one is too wide. With width 3 and "P99" as
  // the greatest, "P100" does not fit, so a gap is looked for.
  if (!FitsWidth(prefix + number, width)) number = names.LowestFreeNumber(prefix, &item);
  if (FitsWidth(prefix + number, width)) {
    SetNameNumber(item, number);
    return 1;
  }
  // The kind's own prefix and a cut name are the program's choice: they give
  // way to the number. The number is above every one whose prefix agrees with
  // it over the shorter length, so the shortened name is free.
  if (!prefix.empty() && (prefix == item.GetTypeName() || IsShortNameCut(item)) && next.size() <= width) {
    // SetNameNumber shortens the prefix to make room: at width 4, "Pnt" and "10" give "Pn10". The
    // test of next.size() ensures that no digit of the number is lost.
    SetNameNumber(item, next);
    return 1;
  }
  // A name no number fits keeps itself where it is free.
  if (!names.IsTaken(name, &item)) return 1;
  static_assert(VeskException::noFreeName == vesk_resources::IDS_NO_FREE_NAME);
  throw VeskException::FromString(VeskException::noFreeName, {prefix, std::to_string(width)});
}

int NextFreeName(VeskItem& item, const std::vector<VeskItem*>& list, bool checkOnly) {
  return NextFreeName(item, ListNames(list), checkOnly);
}

void SortByName(std::vector<VeskItem*>& items) {
  // The keys built below point into these strings, so none may be added or changed until the sort
  // is done.
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const VeskItem* item : items) names.push_back(item->GetDisplayName(0));
  // The names are taken apart once, not at every comparison.
  const std::vector<ItemNameKey> keys(names.begin(), names.end());
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than items, so that names, keys and items keep matching positions. Items
  // with equal names stay in their earlier order.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::size_t a, std::size_t b) { return CompareItemNames(keys[a], keys[b]) < 0; });
  std::vector<VeskItem*> sorted;
  sorted.reserve(items.size());
  for (const std::size_t i : order) sorted.push_back(items[i]);
  items = std::move(sorted);
}

}  // namespace vesk
