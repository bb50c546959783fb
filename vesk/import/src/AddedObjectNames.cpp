#include "vesk/import/AddedObjectNames.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "AsciiText.h"
#include "vesk/model/items/Object.h"

namespace vesk {
namespace {

// Names are mostly written as they were filed: the exact comparison first.
bool EqualCaseBlind(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         (a == b || std::equal(a.begin(), a.end(), b.begin(),
                               [](char x, char y) { return AsciiLower(x) == AsciiLower(y); }));
}

// The eight bytes with their ASCII capitals in lower case, all at once: a
// byte's high bit tells whether it is at least 'A' and above 'Z'; bytes of
// 0x80 and up stay as they are.
std::uint64_t LowerAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highBits = 0x8080808080808080ull;
  const std::uint64_t low7 = word & ~highBits;
  const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
  const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
  const std::uint64_t capitals = (atLeastA ^ aboveZ) & ~word & highBits;
  return word | capitals >> 2;
}

}  // namespace

std::uint64_t AddedObjectNames::HashOf(std::string_view name) {
  // Eight lower-cased bytes a step, each step mixed by a multiplication and
  // a rotation; the table takes the high bits.
  std::uint64_t hash = name.size();
  while (!name.empty()) {
    std::uint64_t word = 0;
    const std::size_t taken = std::min<std::size_t>(name.size(), sizeof word);
    std::memcpy(&word, name.data(), taken);
    hash = std::rotl((hash ^ LowerAsciiWord(word)) * 0x9E3779B97F4A7C15ull, 29);
    name.remove_prefix(taken);
  }
  return (hash * 0x9E3779B97F4A7C15ull) | 1;
}

std::size_t AddedObjectNames::Home(std::uint64_t hash) const {
  return static_cast<std::size_t>(hash >> 32 ^ hash >> 7) & (slots_.size() - 1);
}

void AddedObjectNames::Reserve(std::size_t count) {
  if (count * 8 > slots_.size() * 5) Rehash(std::bit_ceil(std::max<std::size_t>(count * 8 / 5 + 1, 16)));
}

void AddedObjectNames::Rehash(std::size_t capacity) {
  decltype(slots_) old(capacity);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.hash == 0) continue;
    std::size_t at = Home(slot.hash);
    while (slots_[at].hash != 0) at = Next(at);
    slots_[at] = slot;
  }
}

Object* AddedObjectNames::Find(std::string_view name) const {
  if (!slots_.empty()) {
    const std::uint64_t hash = HashOf(name);
    for (std::size_t at = Home(hash); slots_[at].hash != 0; at = Next(at))
      if (slots_[at].hash == hash && EqualCaseBlind(slots_[at].object->name, name)) return slots_[at].object;
  }
  if (renamed_.Empty()) return nullptr;
  Object* const* renamed = renamed_.Find(AsciiLowerCase(name));
  return renamed ? *renamed : nullptr;
}

void AddedObjectNames::Add(std::string_view name, Object* object) {
  if (Find(name)) return;
  if (!EqualCaseBlind(object->name, name)) {
    renamed_[AsciiLowerCase(name)] = object;
    return;
  }
  Reserve(size_ + 1);
  const std::uint64_t hash = HashOf(name);
  std::size_t at = Home(hash);
  while (slots_[at].hash != 0) at = Next(at);
  slots_[at] = Slot{hash, object};
  ++size_;
}

void AddedObjectNames::Clear() {
  slots_.clear();
  size_ = 0;
  renamed_.Clear();
}

}  // namespace vesk
