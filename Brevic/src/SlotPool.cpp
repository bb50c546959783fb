#include "SlotPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

}  // namespace

struct SlotPool::Slab {
  Slab* previous = nullptr;
  Slab* next = nullptr;
  Slot* free = nullptr;   // slots given back
  std::size_t used = 0;   // slots handed out
  std::size_t fresh = 0;  // slots from here on were never handed out since the slab was empty
  Shard* shard = nullptr; // whose lock guards the slab
  std::size_t broughtIn = 0;  // bytes from the slab's start whose pages are in
};

// Each slot starts with its slab, so that giving it back finds the slab's
// count; the object follows.
struct SlotPool::Slot {
  Slab* slab;
  Slot* next;
};

// A line of its own, so that the threads' locks do not share one.
struct alignas(64) SlotPool::Shard {
  std::mutex mutex;
  // Slabs with a free slot and at least one in use; slabs all of whose slots
  // are free. Full slabs are on neither list.
  Slab* partial = nullptr;
  Slab* empty = nullptr;
  std::size_t slabs = 0;
  // The next slab's memory, and the thread bringing its pages in.
  void* ahead = nullptr;
  std::thread populating;

  void joinAhead() {
    if (populating.joinable()) populating.join();
  }
};

const std::size_t SlotPool::slabHeader = roundUp(sizeof(Slab));
const std::size_t SlotPool::slotHeader = roundUp(sizeof(Slot));

SlotPool::SlotPool(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes)
    : objectSize_(objectSize),
      slotBytes_(slotHeader + roundUp(objectSize)),
      slotsPerSlab_(std::max<std::size_t>(1, (slabBytes - std::min(slabBytes, slabHeader)) / slotBytes_)),
      retainedSlabs_(retainedBytes / (slabHeader + slotsPerSlab_ * slotBytes_)),
      shards_(std::make_unique<Shard[]>(kShards)) {}

SlotPool::~SlotPool() {
  for (Shard& shard : std::span(shards_.get(), kShards)) {
    shard.joinAhead();
    ::operator delete(shard.ahead);
    for (Slab* list : {shard.partial, shard.empty}) {
      while (list) {
        Slab* const next = list->next;
        show(list, slabBytes());
        ::operator delete(static_cast<void*>(list));
        list = next;
      }
    }
  }
}

SlotPool::Shard& SlotPool::shardOfThisThread() {
  // Threads take shards in the order they first ask, for all pools alike.
  static std::atomic<std::size_t> threadsSeen{0};
  thread_local const std::size_t index = threadsSeen.fetch_add(1, std::memory_order_relaxed) % kShards;
  return shards_[index];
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

SlotPool::Slab* SlotPool::newSlab(Shard& shard) {
  shard.joinAhead();
  void* memory = std::exchange(shard.ahead, nullptr);
  const bool broughtIn = memory != nullptr;
  if (!memory) memory = ::operator new(slabBytes());
  ++shard.slabs;
  Slab* const slab = ::new (memory) Slab();
  slab->shard = &shard;
  slab->broughtIn = broughtIn ? slabBytes() : 0;
  bringIn(*slab, slabHeader + slotBytes_);
  if (shard.slabs > 1) prepareAhead(shard);
  return slab;
}

void SlotPool::bringIn(Slab& slab, std::size_t needed) {
  if (needed <= slab.broughtIn) return;
  // A slab's pages come in a piece at a time, each piece twice the last,
  // with one call, not by a fault per page as its first records are made:
  // a small project keeps a few pages of its slab, a large one pays no
  // fault a page. Small pages, not huge ones: on a virtual machine a huge
  // page's first touch cost more than the small pages' it replaces
  // (bench/README.md).
  constexpr std::size_t firstPiece = std::size_t{64} << 10;
  const std::size_t end = std::min(slabBytes(), std::max({needed, 2 * slab.broughtIn, firstPiece}));
  PopulatePages(reinterpret_cast<char*>(&slab) + slab.broughtIn, end - slab.broughtIn);
  slab.broughtIn = end;
}

void SlotPool::prepareAhead(Shard& shard) {
  if (allowed_cpu_count() < 2) return;
  const std::size_t bytes = slabBytes();
  // Taken here, so that the slab comes from the heap the records come from;
  // only its pages are brought in on the other thread.
  shard.ahead = ::operator new(bytes, std::nothrow);
  if (!shard.ahead) return;
  try {
    shard.populating = std::thread([memory = shard.ahead, bytes] { PreparePages(memory, bytes); });
  } catch (const std::system_error&) {
    // No thread to be had: the slab's pages come in as it fills instead.
  }
}

SlotPool& SlotPool::lasting(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes) {
  static std::mutex guard;
  static std::vector<SlotPool*> pools;
  auto* made = new SlotPool(objectSize, slabBytes, retainedBytes);
  const std::lock_guard lock(guard);
  if (pools.empty())
    std::atexit([] {
      for (SlotPool* pool : pools) pool->finishAhead();
    });
  pools.push_back(made);
  return *made;
}

void SlotPool::finishAhead() {
  for (Shard& shard : std::span(shards_.get(), kShards)) {
    const std::lock_guard lock(shard.mutex);
    shard.joinAhead();
  }
}

void* SlotPool::allocate() {
  Shard& shard = shardOfThisThread();
  const std::lock_guard lock(shard.mutex);
  Slab* slab = shard.partial;
  if (!slab && shard.empty) {
    slab = shard.empty;
    unlink(shard.empty, *slab);
    emptySlabs_.fetch_sub(1, std::memory_order_relaxed);
    push(shard.partial, *slab);
  }
  if (!slab) {
    slab = newSlab(shard);
    push(shard.partial, *slab);
  }
  Slot* slot = slab->free;
  if (slot) {
    slab->free = slot->next;
  } else {
    bringIn(*slab, slabHeader + (slab->fresh + 1) * slotBytes_);
    slot = slotAt(*slab, slab->fresh++);
    slot->slab = slab;
  }
  if (++slab->used == slotsPerSlab_) unlink(shard.partial, *slab);
  void* const object = reinterpret_cast<char*>(slot) + slotHeader;
  show(object, objectSize_);
  return object;
}

void SlotPool::deallocate(void* object) noexcept {
  if (!object) return;
  hide(object, objectSize_);
  Slot* const slot = reinterpret_cast<Slot*>(static_cast<char*>(object) - slotHeader);
  // A slab stays in its shard for its life: read without the lock.
  Shard& shard = *slot->slab->shard;
  const std::lock_guard lock(shard.mutex);
  Slab& slab = *slot->slab;
  if (slab.used-- == slotsPerSlab_) push(shard.partial, slab);
  if (slab.used != 0) {
    slot->next = slab.free;
    slab.free = slot;
    return;
  }
  unlink(shard.partial, slab);
  if (emptySlabs_.fetch_add(1, std::memory_order_relaxed) < retainedSlabs_) {
    // Handed out in order again, from the slab's start.
    slab.free = nullptr;
    slab.fresh = 0;
    push(shard.empty, slab);
    return;
  }
  emptySlabs_.fetch_sub(1, std::memory_order_relaxed);
  --shard.slabs;
  show(&slab, slabBytes());
  ::operator delete(static_cast<void*>(&slab));
}

std::size_t SlotPool::slabCount() const {
  std::size_t slabs = 0;
  for (Shard& shard : std::span(shards_.get(), kShards)) {
    const std::lock_guard lock(shard.mutex);
    slabs += shard.slabs;
  }
  return slabs;
}

std::size_t SlotPool::emptySlabCount() const { return emptySlabs_.load(std::memory_order_relaxed); }

}  // namespace brevic
