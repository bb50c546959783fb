#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "vesk/model/items/HugePageBlock.h"
#include "vesk/model/items/SlabSupply.h"

namespace vesk {

// Memory for the model's objects. A network of 100,000 points holds half a
// million small objects; taken one by one from the heap, a document's first
// open spends most of its time in the allocator and in page faults on fresh
// memory. The pool cuts blocks from large slabs the system may back with huge
// pages, and keeps each freed block for the next object of its size class.
// Slabs live as long as the pool. Any thread may allocate and release. While
// one slab is being cut, the next ones are mapped and faulted in on threads
// of their own, so that the kernel's zeroing of fresh pages overlaps the
// making of objects.
class ObjectPool {
public:
  // Blocks are multiples of `grain` bytes; larger requests go to the heap.
  static constexpr std::size_t grain = 16;
  static constexpr std::size_t largest = 2048;
  static constexpr std::size_t slabSize = hugePageSize;
  // At most this many slabs are made ready ahead, and fewer than were cut
  // so far: a small model takes little more memory than it uses.
  static constexpr std::size_t slabsAhead = 8;

  ObjectPool();
  ~ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A block of at least `size` bytes, aligned for any object of that size.
  void* Allocate(std::size_t size);
  // Takes back a block Allocate gave for the same `size`.
  void Release(void* block, std::size_t size);
  // Slabs taken from the system so far.
  std::size_t SlabCount() const;
  // Stops faulting slabs in ahead; the model's pool, which is never
  // destroyed, stops at exit so that no thread outlives main.
  void FinishFaulting();

private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static std::size_t ClassOf(std::size_t size) { return (size + grain - 1) / grain; }
  void AddSlab();

  mutable std::mutex mutex_;
  std::array<FreeBlock*, largest / grain + 1> free_{};
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::vector<HugePageBlock> slabs_;
  SlabSupply ahead_;
};

// The pool every model object comes from, never destroyed: objects that
// outlive static destruction still release into it.
ObjectPool& ModelObjectPool();

// Memory of a model object or of what one holds by pointer, from the model's
// pool (on the heap under AddressSanitizer); released with the same size.
void* AllocateModelMemory(std::size_t size);
void ReleaseModelMemory(void* block, std::size_t size);

}  // namespace vesk
