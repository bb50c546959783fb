#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/model/network/FlatMap.h"
#include "vesk/model/network/LargeTableAllocator.h"

namespace vesk {

class Object;

// The objects an import pass added, by long name compared case-blind (ASCII).
// A slot holds the name's hash and the object alone, the name compared
// through the object's own, so that filing 100,000 objects makes no string
// and touches 16 bytes each. An object whose long name is not the one it was
// filed under (the network gave it another) keeps that name beside.
class AddedObjectNames {
public:
  std::size_t Size() const { return size_ + renamed_.Size(); }
  // Room for `count` objects in all without growing.
  void Reserve(std::size_t count);
  // Files the object under the name; the first object of a name keeps it.
  void Add(std::string_view name, Object* object);
  // The object filed under the name, null for none.
  Object* Find(std::string_view name) const;
  void Clear();

private:
  struct Slot {
    // 0 marks a free slot; a name's hash is never 0.
    std::uint64_t hash = 0;
    Object* object = nullptr;
  };

  static std::uint64_t HashOf(std::string_view name);
  std::size_t Home(std::uint64_t hash) const;
  std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
  void Rehash(std::size_t capacity);

  std::vector<Slot, LargeTableAllocator<Slot>> slots_;
  std::size_t size_ = 0;
  // By lower-cased name: the few objects not found under their own name.
  FlatMap<std::string, Object*> renamed_;
};

}  // namespace vesk
