#include "vesk/model/network/NameIndex.h"

#include <algorithm>

#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemNames.h"

namespace vesk {
namespace {

std::string_view PrefixPart(std::string_view name) { return name.substr(0, TrailingNumber(name)); }

std::string_view NumberPart(std::string_view name) { return name.substr(TrailingNumber(name)); }

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Keeps the greater of two numbers in `greatest`.
void TakeGreater(std::optional<std::string>& greatest, const std::optional<std::string>& candidate) {
  if (candidate && (!greatest || CompareNumberTexts(*candidate, *greatest) > 0)) greatest = candidate;
}

}  // namespace

std::string NameSet::LowestFreeNumber(std::string_view prefix, const VeskItem* except) const {
  std::string number = "1";
  while (IsTaken(std::string(prefix) + number, except)) number = NextNumber(number);
  return number;
}

bool ListNames::IsTaken(std::string_view name, const VeskItem* except) const {
  return std::any_of(list_.begin(), list_.end(), [&](const VeskItem* other) {
    return other && other != except && CompareNamesNumeric(ShortNameOf(*other), name) == 0 &&
           TrailingNumber(ShortNameOf(*other)) == TrailingNumber(name);
  });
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
    if (folded.compare(0, shorter, otherPrefix, 0, shorter) == 0)
      TakeGreater(greatest, NumberKey(NumberPart(name)));
  }
  return greatest;
}

bool NameIndex::NumberOrder::operator()(const std::string& a, const std::string& b) const {
  return CompareNumberTexts(a, b) < 0;
}

void NameIndex::File(const VeskItem& item, std::string_view name) {
  byPrefix_[FoldCase(PrefixPart(name))][NumberKey(NumberPart(name))].push_back(&item);
  ++count_;
}

void NameIndex::Unfile(const VeskItem& item, std::string_view name) {
  const auto prefix = byPrefix_.find(FoldCase(PrefixPart(name)));
  if (prefix == byPrefix_.end()) return;
  const auto number = prefix->second.find(NumberKey(NumberPart(name)));
  if (number == prefix->second.end()) return;
  if (std::erase(number->second, &item) == 0) return;
  --count_;
  if (number->second.empty()) prefix->second.erase(number);
  if (prefix->second.empty()) byPrefix_.erase(prefix);
}

void NameIndex::Add(const VeskItem& item) { File(item, ShortNameOf(item)); }

void NameIndex::Remove(const VeskItem& item) { Unfile(item, ShortNameOf(item)); }

void NameIndex::Rename(const VeskItem& item, std::string_view oldName) {
  Unfile(item, oldName);
  File(item, ShortNameOf(item));
}

void NameIndex::Clear() {
  byPrefix_.clear();
  count_ = 0;
}

bool NameIndex::IsTaken(std::string_view name, const VeskItem* except) const {
  const auto prefix = byPrefix_.find(FoldCase(PrefixPart(name)));
  if (prefix == byPrefix_.end()) return false;
  const auto number = prefix->second.find(NumberKey(NumberPart(name)));
  if (number == prefix->second.end()) return false;
  return std::any_of(number->second.begin(), number->second.end(),
                     [except](const VeskItem* item) { return item != except; });
}

std::optional<std::string> NameIndex::Greatest(const Numbers& numbers, const VeskItem* except) {
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
    if (std::any_of(it->second.begin(), it->second.end(),
                    [except](const VeskItem* item) { return item != except; }))
      return it->first;
  return std::nullopt;
}

std::optional<std::string> NameIndex::GreatestNumberSharing(std::string_view prefix,
                                                            const VeskItem* except) const {
  const std::string folded = FoldCase(prefix);
  std::optional<std::string> greatest;
  // Prefixes this one starts with, itself included...
  for (std::size_t length = 0; length <= folded.size(); ++length) {
    const auto shorter = byPrefix_.find(folded.substr(0, length));
    if (shorter != byPrefix_.end()) TakeGreater(greatest, Greatest(shorter->second, except));
  }
  // ...and the longer ones that start with it.
  for (auto longer = byPrefix_.upper_bound(folded);
       longer != byPrefix_.end() && StartsWith(longer->first, folded); ++longer)
    TakeGreater(greatest, Greatest(longer->second, except));
  return greatest;
}

std::string NameIndex::LowestFreeNumber(std::string_view prefix, const VeskItem* except) const {
  std::string number = "1";
  const auto found = byPrefix_.find(FoldCase(prefix));
  if (found == byPrefix_.end()) return number;
  for (auto taken = found->second.upper_bound(""); taken != found->second.end(); ++taken) {
    const int order = CompareNumberTexts(taken->first, number);
    if (order > 0) break;
    const bool others = std::any_of(taken->second.begin(), taken->second.end(),
                                    [except](const VeskItem* item) { return item != except; });
    if (order == 0 && others) number = NextNumber(number);
  }
  return number;
}

}  // namespace vesk
