#include "SlotPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

#include "shared/MemoryPages.h"
#include "threads/allowed_cpus.h"

#if defined(__SANITIZE_ADDRESS__)
#define BREVIC_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVIC_POOL_ASAN 1
#endif
#endif

#ifdef BREVIC_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace brevic {
namespace {

constexpr std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }

// A free slot's object stays unreadable under AddressSanitizer, so that a
// record used after its release is still reported.
void hide(void* object, std::size_t bytes) {
#ifdef BREVIC_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(object, bytes);
#else
  (void)object, (void)bytes;
#endif
}

void show(void* object, std::size_t bytes) {
#ifdef BREVIC_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(object, bytes);
#else
  (void)object, (void)bytes;
#endif
}

// Asks for huge pages wherever the slab holds whole ones: a large network's
// records fill hundreds of megabytes, and their first touch page by page cost
// more than making them. The slab stays on the heap, so the heap keeps its
// memory for the next records as before.
void adviseHugePages(void* begin, std::size_t bytes) noexcept {
  constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
  // Advice only: without huge pages the slab still works page by page.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

struct SlotPool::Slab {
  Slab* previous = nullptr;
  Slab* next = nullptr;
  Slot* free = nullptr;   // slots given back
  std::size_t used = 0;   // slots handed out
  std::size_t fresh = 0;  // slots from here on were never handed out since the slab was empty
};

// Each slot starts with its slab, so that giving it back finds the slab's
// count; the object follows.
struct SlotPool::Slot {
  Slab* slab;
  Slot* next;
};

const std::size_t SlotPool::slabHeader = roundUp(sizeof(Slab));
const std::size_t SlotPool::slotHeader = roundUp(sizeof(Slot));

SlotPool::SlotPool(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes)
    : objectSize_(objectSize),
      slotBytes_(slotHeader + roundUp(objectSize)),
      slotsPerSlab_(std::max<std::size_t>(1, (slabBytes - std::min(slabBytes, slabHeader)) / slotBytes_)),
      retainedSlabs_(retainedBytes / (slabHeader + slotsPerSlab_ * slotBytes_)) {}

SlotPool::~SlotPool() {
  joinAhead();
  ::operator delete(ahead_);
  for (Slab* list : {partial_, empty_}) {
    while (list) {
      Slab* const next = list->next;
      show(list, slabHeader + slotsPerSlab_ * slotBytes_);
      ::operator delete(static_cast<void*>(list));
      list = next;
    }
  }
}

SlotPool::Slot* SlotPool::slotAt(Slab& slab, std::size_t index) const {
  return reinterpret_cast<Slot*>(reinterpret_cast<char*>(&slab) + slabHeader + index * slotBytes_);
}

void SlotPool::unlink(Slab*& list, Slab& slab) {
  (slab.previous ? slab.previous->next : list) = slab.next;
  if (slab.next) slab.next->previous = slab.previous;
  slab.previous = slab.next = nullptr;
}

void SlotPool::push(Slab*& list, Slab& slab) {
  slab.previous = nullptr;
  slab.next = list;
  if (list) list->previous = &slab;
  list = &slab;
}

SlotPool::Slab* SlotPool::newSlab() {
  const std::size_t bytes = slabHeader + slotsPerSlab_ * slotBytes_;
  joinAhead();
  void* memory = std::exchange(ahead_, nullptr);
  if (!memory) {
    memory = ::operator new(bytes);
    adviseHugePages(memory, bytes);
    // A new slab's pages are mostly untouched: brought in at once, not by a
    // fault per page as its first records are made.
    PopulatePages(memory, bytes);
  }
  ++slabs_;
  Slab* const slab = ::new (memory) Slab();
  if (slabs_ > 1) prepareAhead();
  return slab;
}

void SlotPool::prepareAhead() {
  if (allowed_cpu_count() < 2) return;
  const std::size_t bytes = slabHeader + slotsPerSlab_ * slotBytes_;
  // Taken here, so that the slab comes from the heap the records come from;
  // only its pages are brought in on the other thread.
  ahead_ = ::operator new(bytes, std::nothrow);
  if (!ahead_) return;
  adviseHugePages(ahead_, bytes);
  try {
    populating_ = std::thread([memory = ahead_, bytes] { PopulatePages(memory, bytes); });
  } catch (const std::system_error&) {
    // No thread to be had: the slab's pages come in as it fills instead.
  }
}

void SlotPool::joinAhead() {
  if (populating_.joinable()) populating_.join();
}

void SlotPool::finishAhead() {
  const std::lock_guard lock(mutex_);
  joinAhead();
}

void* SlotPool::allocate() {
  const std::lock_guard lock(mutex_);
  Slab* slab = partial_;
  if (!slab && empty_) {
    slab = empty_;
    unlink(empty_, *slab);
    --emptySlabs_;
    push(partial_, *slab);
  }
  if (!slab) {
    slab = newSlab();
    push(partial_, *slab);
  }
  Slot* slot = slab->free;
  if (slot) {
    slab->free = slot->next;
  } else {
    slot = slotAt(*slab, slab->fresh++);
    slot->slab = slab;
  }
  if (++slab->used == slotsPerSlab_) unlink(partial_, *slab);
  void* const object = reinterpret_cast<char*>(slot) + slotHeader;
  show(object, objectSize_);
  return object;
}

void SlotPool::deallocate(void* object) noexcept {
  if (!object) return;
  hide(object, objectSize_);
  Slot* const slot = reinterpret_cast<Slot*>(static_cast<char*>(object) - slotHeader);
  const std::lock_guard lock(mutex_);
  Slab& slab = *slot->slab;
  if (slab.used-- == slotsPerSlab_) push(partial_, slab);
  if (slab.used != 0) {
    slot->next = slab.free;
    slab.free = slot;
    return;
  }
  unlink(partial_, slab);
  if (emptySlabs_ < retainedSlabs_) {
    // Handed out in order again, from the slab's start.
    slab.free = nullptr;
    slab.fresh = 0;
    push(empty_, slab);
    ++emptySlabs_;
    return;
  }
  --slabs_;
  show(&slab, slabHeader + slotsPerSlab_ * slotBytes_);
  ::operator delete(static_cast<void*>(&slab));
}

std::size_t SlotPool::slabCount() const {
  const std::lock_guard lock(mutex_);
  return slabs_;
}

std::size_t SlotPool::emptySlabCount() const {
  const std::lock_guard lock(mutex_);
  return emptySlabs_;
}

}  // namespace brevic
