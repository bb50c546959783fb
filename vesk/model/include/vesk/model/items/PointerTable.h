#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vesk/model/items/LinearProbing.h"

namespace vesk {

// A value by an item's address, for the indexes a network of 100,000 points
// keeps of its items: one flat table with open addressing instead of a node
// allocated per item, so that filing, looking up and letting go of a whole
// network costs no allocation per item. Keys are never null; a value of
// Value{} stands for none.
template <class Value>
class PointerTable {
public:
  std::size_t Size() const { return size_; }
  // Room for `count` entries in all without growing.
  void Reserve(std::size_t count) {
    if (count * 2 > slots_.size()) Rehash(std::bit_ceil(count * 2));
  }
  // The key's value; Value{} when the key is not here.
  Value Find(const void* key) const {
    if (slots_.empty()) return Value{};
    for (std::size_t at = Home(key);; at = Next(at)) {
      if (slots_[at].key == key) return slots_[at].value;
      if (!slots_[at].key) return Value{};
    }
  }
  bool Contains(const void* key) const { return Find(key) != Value{}; }
  // Starts loading where the key's entry would be, for a Find a little later:
  // in a table larger than the caches each lookup otherwise waits for memory.
  void Prefetch(const void* key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(key)]);
  }
  // Gives the key the value, whether it was here or not.
  void Set(const void* key, Value value) {
    Reserve(size_ + 1);
    std::size_t at = Home(key);
    while (slots_[at].key && slots_[at].key != key) at = Next(at);
    if (!slots_[at].key) ++size_;
    slots_[at] = {key, value};
  }
  // Takes the key out; false when it was not here.
  bool Erase(const void* key) {
    if (slots_.empty()) return false;
    std::size_t hole = Home(key);
    while (slots_[hole].key != key) {
      if (!slots_[hole].key) return false;
      hole = Next(hole);
    }
    EraseByBackwardShift(
        slots_, hole, [](const Slot& slot) { return !slot.key; },
        [this](const Slot& slot) { return Home(slot.key); });
    --size_;
    return true;
  }
  void Clear() {
    slots_.clear();
    size_ = 0;
  }

private:
  struct Slot {
    const void* key = nullptr;
    Value value{};
  };

  std::size_t Mask() const { return slots_.size() - 1; }
  std::size_t Next(std::size_t at) const { return (at + 1) & Mask(); }
  std::size_t Home(const void* key) const {
    // Items are aligned: the low bits carry nothing, the multiplication
    // spreads the others over the table.
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & Mask();
  }
  void Rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    size_ = 0;
    for (const Slot& slot : old)
      if (slot.key) Set(slot.key, slot.value);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace vesk
