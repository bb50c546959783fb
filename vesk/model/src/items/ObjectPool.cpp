#include "vesk/model/items/ObjectPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "threads/allowed_cpus.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_OBJECTS_ON_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_OBJECTS_ON_THE_HEAP 1
#endif
#endif

namespace vesk {

namespace {

// More threads than this make slabs no faster than a reader cuts them.
constexpr int mostFaultingThreads = 4;

}  // namespace

ObjectPool::ObjectPool() : ahead_(slabSize, std::min(allowed_cpu_count() - 1, mostFaultingThreads)) {}

void ObjectPool::FinishFaulting() {
  const std::lock_guard lock(mutex_);
  ahead_.Finish();
}

void ObjectPool::AddSlab() {
  slabs_.push_back(ahead_.Take());
  next_ = slabs_.back().Data();
  end_ = next_ + slabSize;
  // A model that fits in one slab is small: it gets no slab ahead, nor the
  // threads that make them.
  ahead_.KeepReady(std::min(slabs_.size() - 1, slabsAhead));
}

void* ObjectPool::Allocate(std::size_t size) {
  if (size > largest) return ::operator new(size);
  const std::size_t sizeClass = ClassOf(size == 0 ? 1 : size);
  const std::lock_guard lock(mutex_);
  if (FreeBlock* block = free_[sizeClass]) {
    free_[sizeClass] = block->next;
    return block;
  }
  const std::size_t bytes = sizeClass * grain;
  if (static_cast<std::size_t>(end_ - next_) < bytes) AddSlab();
  void* block = next_;
  next_ += bytes;
  return block;
}

void ObjectPool::Release(void* block, std::size_t size) {
  if (!block) return;
  if (size > largest) {
    ::operator delete(block);
    return;
  }
  const std::size_t sizeClass = ClassOf(size == 0 ? 1 : size);
  const std::lock_guard lock(mutex_);
  free_[sizeClass] = new (block) FreeBlock{free_[sizeClass]};
}

std::size_t ObjectPool::SlabCount() const {
  const std::lock_guard lock(mutex_);
  return slabs_.size();
}

ObjectPool& ModelObjectPool() {
  static ObjectPool* const pool = [] {
    auto* made = new ObjectPool;
    std::atexit([] { ModelObjectPool().FinishFaulting(); });
    return made;
  }();
  return *pool;
}

// Under AddressSanitizer every object keeps its own heap block, so that a use
// after deletion is caught as before.
void* AllocateModelMemory(std::size_t size) {
#ifdef VESK_OBJECTS_ON_THE_HEAP
  return ::operator new(size);
#else
  return ModelObjectPool().Allocate(size);
#endif
}

void ReleaseModelMemory(void* block, [[maybe_unused]] std::size_t size) {
#ifdef VESK_OBJECTS_ON_THE_HEAP
  ::operator delete(block);
#else
  ModelObjectPool().Release(block, size);
#endif
}

}  // namespace vesk
