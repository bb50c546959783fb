#pragma once

#include <bit>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "vesk/model/items/HugePageArena.h"

namespace vesk {

// A growing array of plain values in chunks of `ChunkValues` values taken
// from an arena: arrays that many threads fill at once share the arena's
// pages. Values stay where they were written as the array grows, and a run
// asked for at once lies in one piece. The chunks belong to the arena: clear()
// lets them go, for the arena to hand out again after its Reset.
template <class T, std::size_t ChunkValues>
class ArenaArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(std::has_single_bit(ChunkValues));

public:
  explicit ArenaArray(HugePageArena& arena) : arena_(arena) {}
  ArenaArray(const ArenaArray&) = delete;
  ArenaArray& operator=(const ArenaArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i / ChunkValues][i % ChunkValues]; }
  const T& operator[](std::size_t i) const { return chunks_[i / ChunkValues][i % ChunkValues]; }

  // Throws std::bad_alloc, the array then unchanged.
  void push_back(const T& value) {
    if (size_ == Capacity()) AddChunks(1);
    (*this)[size_++] = value;
  }
  // Room for `count` values in one piece at the end, left unset, the first
  // at index size() - count after; none for none. What is left of the last
  // chunk when the run does not fit it stays unset and unused. Throws
  // std::bad_alloc, the array then unchanged.
  T* AppendRun(std::size_t count) {
    if (count == 0) return nullptr;
    std::size_t first = size_;
    // Chunks taken together lie in one piece, so a run that fits the room
    // left lies in one piece too.
    if (first + count > Capacity()) {
      first = Capacity();
      AddChunks((count + ChunkValues - 1) / ChunkValues);
    }
    size_ = first + count;
    return &(*this)[first];
  }
  // No values, no chunks.
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

private:
  std::size_t Capacity() const { return chunks_.size() * ChunkValues; }
  // `count` chunks in one piece: a run longer than a chunk spans them.
  void AddChunks(std::size_t count) {
    chunks_.reserve(chunks_.size() + count);
    auto* values = reinterpret_cast<T*>(arena_.Take(count * ChunkValues * sizeof(T)));
    for (std::size_t i = 0; i < count; ++i) chunks_.push_back(values + i * ChunkValues);
  }

  HugePageArena& arena_;
  std::vector<T*> chunks_;
  std::size_t size_ = 0;
};

}  // namespace vesk
