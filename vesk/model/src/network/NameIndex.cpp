/*
 * Answers which item holds a name and which numbers are free or greatest for a prefix, either by
 * scanning a list (ListNames) or from an index kept up to date (NameIndex). The index splits a
 * name into its case-folded prefix and its trailing digits and keeps one Numbers store for each
 * prefix. Numbers holds values of up to 19 digits in a sorted vector with a small unsorted one
 * beside it, and longer ones in a map by text. Items are filed under their short name, so the
 * index must be told of each rename along with the old name.
 */
#include "vesk/model/network/NameIndex.h"

#include <algorithm>
#include <cstdint>

#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"

namespace vesk {
namespace {

// TrailingNumber gives the position where the closing digits begin: "AB012" splits into "AB" and
// "012", and a name without digits has an empty number part.
std::string_view PrefixPart(std::string_view name) { return name.substr(0, TrailingNumber(name)); }

std::string_view NumberPart(std::string_view name) { return name.substr(TrailingNumber(name)); }

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Keeps the greater of two numbers in `greatest`.
void TakeGreater(std::optional<std::string>& greatest, const std::optional<std::string>& candidate) {
  // Compared as texts, so numbers too long for 64 bits work too. A missing candidate changes
  // nothing.
  if (candidate && (!greatest || CompareNumberTexts(*candidate, *greatest) > 0)) greatest = candidate;
}

// The number of trailing digits when it fits 64 bits, as any 19 digits do.
std::optional<std::uint64_t> SmallNumber(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // No digits and nothing but zeros both count as 0.
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  // Leading zeros are gone by now, so only significant digits count: "007" gives 7, while 20
  // significant digits give nullopt.
  if (digits.size() > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (const char digit : digits) number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  return number;
}

// Digits without leading zeros, "" for 0, as the name rules hand numbers on.
std::string NumberText(std::uint64_t number) { return number == 0 ? std::string() : std::to_string(number); }

// Null stands for an entry emptied by Remove, which holds no name.
bool IsOther(const VeskItem* item, const VeskItem* except) { return item && item != except; }

// Entries in the order of their numbers.
constexpr auto byNumber = [](const auto& a, const auto& b) { return a.number < b.number; };

}  // namespace

// Tries 1, 2, 3 and so on: with "P1" and "P2" taken it returns "3". NameIndex answers the same
// question without a lookup for each number.
std::string NameSet::LowestFreeNumber(std::string_view prefix, const VeskItem* except) const {
  std::string number = "1";
  while (IsTaken(std::string(prefix) + number, except)) number = NextNumber(number);
  return number;
}

const VeskItem* ListNames::Holder(std::string_view name, const VeskItem* except) const {
  const auto found = std::find_if(list_.begin(), list_.end(), [&](const VeskItem* other) {
    // The digits must also start at the same place, so that both names split into prefix and
    // number alike.
    return other && other != except && CompareNamesNumeric(ShortNameOf(*other), name) == 0 &&
           TrailingNumber(ShortNameOf(*other)) == TrailingNumber(name);
  });
  return found == list_.end() ? nullptr : *found;
}

std::optional<std::string> ListNames::GreatestNumberSharing(std::string_view prefix,
                                                            const VeskItem* except) const {
  const std::string folded = FoldCase(prefix);
  std::optional<std::string> greatest;
  for (const VeskItem* other : list_) {
    if (!other || other == except) continue;
    const std::string name = ShortNameOf(*other);
    const std::string otherPrefix = FoldCase(PrefixPart(name));
    const std::size_t shorter = std::min(folded.size(), otherPrefix.size());
    // The prefixes share when either begins the other: "PT" goes with "P" and "PTA" but not with
    // "PA". A name of digits alone has an empty prefix and goes with all of them.
    if (folded.compare(0, shorter, otherPrefix, 0, shorter) == 0)
      TakeGreater(greatest, NumberKey(NumberPart(name)));
  }
  return greatest;
}

// Orders by value rather than by character, so that the last key of a map is its greatest number,
// as Greatest expects.
bool NameIndex::NumberOrder::operator()(const std::string& a, const std::string& b) const {
  return CompareNumberTexts(a, b) < 0;
}

// Numbers arriving in ascending order, equal ones included, are appended to the sorted entries at
// once; only one below the last sorted number waits among the recent ones.
void NameIndex::Numbers::Add(std::string_view digits, const VeskItem& item) {
  ++count_;
  const std::optional<std::uint64_t> number = SmallNumber(digits);
  if (!number) {
    long_[NumberKey(digits)].push_back(&item);
  } else if (sorted_.empty() || *number >= sorted_.back().number) {
    sorted_.push_back({*number, &item});
  } else {
    recent_.push_back({*number, &item});
    // About the square root of the sorted ones: merging then costs no more
    // than the searches of the recent ones it saves.
    if (recent_.size() > 32 && recent_.size() * recent_.size() > sorted_.size()) Merge();
  }
}

// Returns false and changes nothing when the item is not filed under these digits.
bool NameIndex::Numbers::Remove(std::string_view digits, const VeskItem& item) {
  const std::optional<std::uint64_t> number = SmallNumber(digits);
  if (!number) {
    const auto found = long_.find(NumberKey(digits));
    if (found == long_.end()) return false;
    const auto at = std::find(found->second.begin(), found->second.end(), &item);
    if (at == found->second.end()) return false;
    found->second.erase(at);
    if (found->second.empty()) long_.erase(found);
    --count_;
    return true;
  }
  // The entry with a null item is only a search key, as byNumber looks at the numbers alone.
  const auto [first, last] = std::equal_range(sorted_.begin(), sorted_.end(), Entry{*number, nullptr}, byNumber);
  if (const auto at = std::find_if(first, last, [&](const Entry& entry) { return entry.item == &item; });
      at != last) {
    // Left in place: taking it out would move every entry after it.
    at->item = nullptr;
    ++removed_;
    // Keeps the last entry a live one, because Add compares with its number: behind an emptied
    // 900, a new 800 would needlessly go to the recent ones.
    while (!sorted_.empty() && !sorted_.back().item) {
      sorted_.pop_back();
      --removed_;
    }
    // Waits until more than half are empty: of 10 entries, 5 emptied stay and the sixth triggers
    // the sweep. The cost is thus spread over many removals.
    if (removed_ * 2 > sorted_.size()) Compact();
  } else {
    const auto recent = std::find_if(recent_.begin(), recent_.end(),
                                     [&](const Entry& entry) { return entry.number == *number && entry.item == &item; });
    if (recent == recent_.end()) return false;
    *recent = recent_.back();
    // The recent entries have no order, so the last one fills the gap.
    recent_.pop_back();
  }
  --count_;
  return true;
}

void NameIndex::Numbers::Compact() {
  std::erase_if(sorted_, [](const Entry& entry) { return !entry.item; });
  removed_ = 0;
}

void NameIndex::Numbers::Merge() {
  Compact();
  std::sort(recent_.begin(), recent_.end(), byNumber);
  // An offset rather than an iterator, as the insertion may move the vector's storage.
  const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
  sorted_.insert(sorted_.end(), recent_.begin(), recent_.end());
  std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(), byNumber);
  recent_.clear();
}

// Several items can share a number, "A7" and "A07" for instance, so the search goes on past
// `except` and emptied entries.
const VeskItem* NameIndex::Numbers::Holder(std::uint64_t number, const VeskItem* except) const {
  const auto [first, last] = std::equal_range(sorted_.begin(), sorted_.end(), Entry{number, nullptr}, byNumber);
  const auto other = [&](const Entry& entry) { return entry.number == number && IsOther(entry.item, except); };
  if (const auto found = std::find_if(first, last, other); found != last) return found->item;
  const auto recent = std::find_if(recent_.begin(), recent_.end(), other);
  return recent == recent_.end() ? nullptr : recent->item;
}

const VeskItem* NameIndex::Numbers::Holder(std::string_view digits, const VeskItem* except) const {
  if (const std::optional<std::uint64_t> number = SmallNumber(digits)) return Holder(*number, except);
  const auto found = long_.find(NumberKey(digits));
  if (found == long_.end()) return nullptr;
  const auto item = std::find_if(found->second.begin(), found->second.end(),
                                 [except](const VeskItem* held) { return held != except; });
  return item == found->second.end() ? nullptr : *item;
}

std::optional<std::uint64_t> NameIndex::Numbers::GreatestSmall(const VeskItem* except) const {
  std::optional<std::uint64_t> greatest;
  // From the back, the first live entry of another item is the greatest sorted one; the recent
  // ones have to be looked at one by one.
  for (auto it = sorted_.rbegin(); it != sorted_.rend(); ++it)
    if (IsOther(it->item, except)) {
      greatest = it->number;
      break;
    }
  for (const Entry& entry : recent_)
    if (IsOther(entry.item, except) && (!greatest || entry.number > *greatest)) greatest = entry.number;
  return greatest;
}

// The long numbers come first, as each has at least 20 significant digits and exceeds all the
// small ones. An empty text means the greatest is 0, nullopt that no other item is here.
std::optional<std::string> NameIndex::Numbers::Greatest(const VeskItem* except) const {
  for (auto it = long_.rbegin(); it != long_.rend(); ++it)
    if (std::any_of(it->second.begin(), it->second.end(), [except](const VeskItem* item) { return item != except; }))
      return it->first;
  if (const std::optional<std::uint64_t> greatest = GreatestSmall(except)) return NumberText(*greatest);
  return std::nullopt;
}

// With 1, 2 and 4 sorted and 3 recent, it finds 1 to 4 taken and returns "5". The position in the
// sorted entries never goes back, so they are passed only once.
std::string NameIndex::Numbers::LowestFree(const VeskItem* except) const {
  std::uint64_t number = 1;
  // One walk up the sorted numbers; the few recent ones are asked each time.
  auto at = sorted_.begin();
  for (;; ++number) {
    bool taken = false;
    for (; at != sorted_.end() && at->number <= number; ++at)
      taken = taken || (at->number == number && IsOther(at->item, except));
    taken = taken || std::any_of(recent_.begin(), recent_.end(), [&](const Entry& entry) {
              return entry.number == number && IsOther(entry.item, except);
            });
    if (!taken) return NumberText(number);
  }
}

void NameIndex::File(const VeskItem& item, std::string_view name) {
  byPrefix_[FoldCase(PrefixPart(name))].Add(NumberPart(name), item);
  ++count_;
}

// Needs the name the item was filed under; for any other it does nothing. A prefix without items
// left is erased.
void NameIndex::Unfile(const VeskItem& item, std::string_view name) {
  const auto prefix = byPrefix_.find(FoldCase(PrefixPart(name)));
  if (prefix == byPrefix_.end() || !prefix->second.Remove(NumberPart(name), item)) return;
  --count_;
  if (prefix->second.Empty()) byPrefix_.erase(prefix);
}

void NameIndex::Add(const VeskItem& item) { File(item, ShortNameOf(item)); }

// Looks under the present short name, so it must come before a change of that name; after one,
// Rename is the call to use.
void NameIndex::Remove(const VeskItem& item) { Unfile(item, ShortNameOf(item)); }

// Called once the item already has its new short name; `oldName` finds the old entry.
void NameIndex::Rename(const VeskItem& item, std::string_view oldName) {
  Unfile(item, oldName);
  File(item, ShortNameOf(item));
}

void NameIndex::Clear() {
  byPrefix_.clear();
  count_ = 0;
}

const VeskItem* NameIndex::Holder(std::string_view name, const VeskItem* except) const {
  const auto prefix = byPrefix_.find(FoldCase(PrefixPart(name)));
  return prefix == byPrefix_.end() ? nullptr : prefix->second.Holder(NumberPart(name), except);
}

std::optional<std::string> NameIndex::GreatestNumberSharing(std::string_view prefix,
                                                            const VeskItem* except) const {
  // For "PT" the lookups are "", "P" and "PT". Keys that begin with "PT" follow it directly in the
  // map's order, so the second loop stops at the first that does not.
  const std::string folded = FoldCase(prefix);
  std::optional<std::string> greatest;
  // Prefixes this one starts with, itself included...
  for (std::size_t length = 0; length <= folded.size(); ++length) {
    const auto shorter = byPrefix_.find(folded.substr(0, length));
    if (shorter != byPrefix_.end()) TakeGreater(greatest, shorter->second.Greatest(except));
  }
  // ...and the longer ones that start with it.
  for (auto longer = byPrefix_.upper_bound(folded);
       longer != byPrefix_.end() && StartsWith(longer->first, folded); ++longer)
    TakeGreater(greatest, longer->second.Greatest(except));
  return greatest;
}

// Prefixes must match as a whole here, apart from case. One with no items has 1 free.
std::string NameIndex::LowestFreeNumber(std::string_view prefix, const VeskItem* except) const {
  const auto found = byPrefix_.find(FoldCase(prefix));
  return found == byPrefix_.end() ? std::string("1") : found->second.LowestFree(except);
}

}  // namespace vesk
