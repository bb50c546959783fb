#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "vesk/model/items/LinearProbing.h"
#include "vesk/model/network/LargeTableAllocator.h"

namespace vesk {

// A map of the indexes a network of 100,000 points keeps: one array of slots
// with open addressing instead of a node allocated per entry, so that filing
// an entry costs no allocation and finding one reads one place in memory.
// Entries move when the map grows or loses an entry: pointers to values hold
// only until the next change. Iteration order is unspecified.
template <class Key, class Value, class Hash = std::hash<Key>>
class FlatMap {
public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Room for `count` entries in all without growing.
  void Reserve(std::size_t count) {
    if (count * 8 > slots_.size() * 5) Rehash(std::bit_ceil(std::max<std::size_t>(count * 8 / 5 + 1, 16)));
  }
  // The key's value; null when the key is not here.
  Value* Find(const Key& key) {
    if (slots_.empty()) return nullptr;
    const std::size_t hash = HashOf(key);
    for (std::size_t at = Home(hash);; at = Next(at)) {
      Slot& slot = slots_[at];
      if (slot.hash == hash && slot.key == key) return &slot.value;
      if (slot.hash == 0) return nullptr;
    }
  }
  const Value* Find(const Key& key) const { return const_cast<FlatMap*>(this)->Find(key); }
  // The key's value, a new Value{} when the key was not here.
  Value& operator[](const Key& key) {
    Reserve(size_ + 1);
    const std::size_t hash = HashOf(key);
    std::size_t at = Home(hash);
    for (; slots_[at].hash != 0; at = Next(at))
      if (slots_[at].hash == hash && slots_[at].key == key) return slots_[at].value;
    slots_[at] = Slot{hash, key, Value{}};
    ++size_;
    return slots_[at].value;
  }
  // Takes the key out; false when it was not here.
  bool Erase(const Key& key) {
    if (slots_.empty()) return false;
    const std::size_t hash = HashOf(key);
    std::size_t hole = Home(hash);
    for (; !(slots_[hole].hash == hash && slots_[hole].key == key); hole = Next(hole))
      if (slots_[hole].hash == 0) return false;
    EraseByBackwardShift(
        slots_, hole, [](const Slot& slot) { return slot.hash == 0; },
        [this](const Slot& slot) { return Home(slot.hash); });
    --size_;
    return true;
  }
  void Clear() {
    slots_.clear();
    size_ = 0;
  }
  // Calls visit(key, value) for every entry.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Slot& slot : slots_)
      if (slot.hash != 0) visit(slot.key, slot.value);
  }

private:
  struct Slot {
    // 0 marks a free slot; a key's hash is never 0.
    std::size_t hash = 0;
    Key key{};
    Value value{};
  };

  static std::size_t HashOf(const Key& key) {
    // Spread by a multiplication: the table takes the hash's high bits.
    const std::size_t hash = static_cast<std::size_t>(Hash()(key)) * 0x9E3779B97F4A7C15ull;
    return hash | 1;
  }
  std::size_t Mask() const { return slots_.size() - 1; }
  std::size_t Next(std::size_t at) const { return (at + 1) & Mask(); }
  std::size_t Home(std::size_t hash) const { return (hash >> 32 ^ hash >> 7) & Mask(); }
  void Rehash(std::size_t capacity) {
    Slots old(capacity);
    old.swap(slots_);
    for (Slot& slot : old) {
      if (slot.hash == 0) continue;
      std::size_t at = Home(slot.hash);
      while (slots_[at].hash != 0) at = Next(at);
      slots_[at] = std::move(slot);
    }
  }

  using Slots = std::vector<Slot, LargeTableAllocator<Slot>>;
  Slots slots_;
  std::size_t size_ = 0;
};

}  // namespace vesk
