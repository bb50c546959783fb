#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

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
// Each thread takes its slots from a shard of its own (threads beyond the
// shards' count share them): a load makes records on one thread and files
// them on another, and one lock and one slab for both had the two wait on
// each other at every record and write into each other's cache lines. A slot
// goes back to the shard its slab belongs to; the empty slabs kept are
// counted for the whole pool.
//
// A shard that has grown past its first slab is loading something large: it
// then brings the next slab's pages in on a thread of its own while the
// current slab fills, since a first touch of fresh memory costs as much as
// making the records that fill it.
class SlotPool {
public:
  SlotPool(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes);
  // A pool that lives as long as the process, since an object may be given
  // back while statics are destroyed; its slab made ready ahead is waited
  // for at exit.
  static SlotPool& lasting(std::size_t objectSize, std::size_t slabBytes, std::size_t retainedBytes);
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
  struct Shard;
  // Room for a slab's and a slot's own record, aligned for what follows.
  static const std::size_t slabHeader;
  static const std::size_t slotHeader;
  static constexpr std::size_t kShards = 8;

  Shard& shardOfThisThread();
  std::size_t slabBytes() const { return slabHeader + slotsPerSlab_ * slotBytes_; }
  Slab* newSlab(Shard& shard);
  // Brings the slab's pages in up to `needed` bytes from its start.
  void bringIn(Slab& slab, std::size_t needed);
  void prepareAhead(Shard& shard);
  Slot* slotAt(Slab& slab, std::size_t index) const;
  static void unlink(Slab*& list, Slab& slab);
  static void push(Slab*& list, Slab& slab);

  const std::size_t objectSize_;
  const std::size_t slotBytes_;
  const std::size_t slotsPerSlab_;
  const std::size_t retainedSlabs_;
  std::unique_ptr<Shard[]> shards_;
  // Empty slabs kept, in all shards; changed under the lock of the shard that
  // keeps or takes one.
  std::atomic<std::size_t> emptySlabs_{0};
};

}  // namespace brevic
