#pragma once

#include <cstddef>
#include <mutex>
#include <thread>

namespace brevic {

// Memory for many objects of one size, handed out from slabs of slots.
//
// A calculation makes a record for every object and observation component,
// some hundred thousand of them, and drops them all together when its project
// is emptied. Taken from malloc one by one, their memory went back to the
// system at the end of each run and the next run faulted every page in again.
// Slots come from slabs in order instead, and a slab whose slots are all free
// stays for the next objects while the pool keeps no more than
// `retainedBytes` of such slabs; past that it is given back. Slots may be
// taken and given back on any thread.
//
// A pool that has grown past its first slab is loading something large: it
// then brings the next slab's pages in on a thread of its own while the
// current slab fills, since a first touch of fresh memory costs as much as
// making the records that fill it.
class SlotPool {
public:
  SlotPool(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes);
  // Gives back every slab: only when none of its slots is in use any more.
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // Room for one object of the pool's size; throws std::bad_alloc.
  void* allocate();
  // Gives back a slot `allocate` handed out.
  void deallocate(void* object) noexcept;

  std::size_t slotsPerSlab() const { return slotsPerSlab_; }
  // Slabs held, in use or kept empty; and of those, kept empty.
  std::size_t slabCount() const;
  std::size_t emptySlabCount() const;
  // Waits for the slab being brought in ahead; a pool that is never destroyed
  // is waited for at exit, so that no thread outlives main.
  void finishAhead();

private:
  struct Slab;
  struct Slot;
  // Room for a slab's and a slot's own record, aligned for what follows.
  static const std::size_t slabHeader;
  static const std::size_t slotHeader;

  Slab* newSlab();
  void prepareAhead();
  void joinAhead();
  Slot* slotAt(Slab& slab, std::size_t index) const;
  static void unlink(Slab*& list, Slab& slab);
  static void push(Slab*& list, Slab& slab);

  const std::size_t objectSize_;
  const std::size_t slotBytes_;
  const std::size_t slotsPerSlab_;
  const std::size_t retainedSlabs_;

  mutable std::mutex mutex_;
  // Slabs with a free slot and at least one in use; slabs all of whose slots
  // are free. Full slabs are on neither list.
  Slab* partial_ = nullptr;
  Slab* empty_ = nullptr;
  std::size_t slabs_ = 0;
  std::size_t emptySlabs_ = 0;
  // The next slab's memory, and the thread bringing its pages in.
  void* ahead_ = nullptr;
  std::thread populating_;
};

}  // namespace brevic
