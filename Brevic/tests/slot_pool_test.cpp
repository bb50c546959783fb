/*
 * Exercises a slab-based slot pool through its public calls: slots are taken, stamped with a byte
 * pattern and given back, and the slab counts show when slabs are obtained, kept or let go.
 * takeSlots does the taking and stamping for the first three tests; where stamps are read back, a
 * wrong byte means that two slots share memory. The threaded tests join their threads before they
 * read the final counts, so those are exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "SlotPool.h"

namespace brevic {
namespace {

constexpr std::size_t poolObjectBytes = 100;
constexpr std::size_t poolSlabBytes = 4096;

// Stamps the whole object with its index modulo 128, so slot 130 holds the byte 2. Neighbours
// therefore carry different bytes, and an overlap shows in the first or last byte.
std::vector<void*> takeSlots(SlotPool& pool, std::size_t count) {
  std::vector<void*> slots;
  for (std::size_t i = 0; i < count; ++i) {
    slots.push_back(pool.allocate());
    std::memset(slots.back(), static_cast<int>(i & 0x7F), poolObjectBytes);
  }
  return slots;
}

TEST(SlotPool, HandsOutDistinctAlignedSlotsAndReusesGivenBackOnes) {
  // The last argument is the number of bytes of empty slabs the pool may keep; with 0 the slab
  // count must fall back to 0 at the end.
  SlotPool pool(poolObjectBytes, poolSlabBytes, 0);
  const std::size_t perSlab = pool.slotsPerSlab();
  ASSERT_GT(perSlab, 1u);
  // Two full slabs and three slots more, so a third slab is opened and only partly used.
  std::vector<void*> slots = takeSlots(pool, 2 * perSlab + 3);
  EXPECT_EQ(3u, pool.slabCount());
  EXPECT_EQ(slots.size(), std::set<void*>(slots.begin(), slots.end()).size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(slots[i]) % __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // No slot overlaps the next one's object.
    EXPECT_EQ(static_cast<unsigned char>(i & 0x7F), *static_cast<unsigned char*>(slots[i]));
    EXPECT_EQ(static_cast<unsigned char>(i & 0x7F), static_cast<unsigned char*>(slots[i])[poolObjectBytes - 1]);
  }
  // A slot given back in a full slab is the next one handed out.
  void* const middle = slots[perSlab / 2];
  pool.deallocate(middle);
  EXPECT_EQ(middle, pool.allocate());
  // The middle slot was taken again just above, so this loop gives each slot back exactly once.
  for (void* slot : slots) pool.deallocate(slot);
  // Nothing kept: every slab went back.
  EXPECT_EQ(0u, pool.slabCount());
}

TEST(SlotPool, KeepsEmptySlabsUpToItsLimitForTheNextObjects) {
  SlotPool probe(poolObjectBytes, poolSlabBytes, 0);
  const std::size_t perSlab = probe.slotsPerSlab();
  // The limit counts bytes, not slabs: 2 * 4096 lets two of the four emptied slabs stay.
  SlotPool pool(poolObjectBytes, poolSlabBytes, 2 * poolSlabBytes);
  std::vector<void*> first = takeSlots(pool, 4 * perSlab);
  EXPECT_EQ(4u, pool.slabCount());
  for (void* slot : first) pool.deallocate(slot);
  EXPECT_EQ(2u, pool.slabCount());
  EXPECT_EQ(2u, pool.emptySlabCount());
  // The kept slabs serve the next objects before any new one is made.
  const std::set<void*> kept(first.begin(), first.end());
  std::vector<void*> second = takeSlots(pool, 2 * perSlab);
  EXPECT_EQ(2u, pool.slabCount());
  EXPECT_EQ(0u, pool.emptySlabCount());
  // The set holds the addresses of all four first slabs, because the test cannot tell which two of
  // them stayed.
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [&kept](void* slot) { return kept.count(slot) == 1; }));
  for (void* slot : second) pool.deallocate(slot);
}

TEST(SlotPool, SlotsGivenBackOnAnotherThreadGoBackToTheirSlabs) {
  SlotPool pool(poolObjectBytes, poolSlabBytes, poolSlabBytes);
  const std::size_t perSlab = pool.slotsPerSlab();
  std::vector<void*> made;
  std::thread maker([&] { made = takeSlots(pool, 2 * perSlab + 1); });
  // The thread that took the slots has ended before the first one is given back.
  maker.join();
  EXPECT_EQ(3u, pool.slabCount());
  // The filing thread lets them go while another thread makes more.
  std::vector<void*> more;
  // Only this thread writes `more`, and it is read after the join; the pool is the one object both
  // threads use at the same time.
  std::thread other([&] { more = takeSlots(pool, perSlab); });
  for (void* slot : made) pool.deallocate(slot);
  other.join();
  for (std::size_t i = 0; i < more.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(i & 0x7F), *static_cast<unsigned char*>(more[i]));
  for (void* slot : more) pool.deallocate(slot);
  // One empty slab kept for the whole pool, whichever threads emptied them.
  EXPECT_EQ(1u, pool.slabCount());
  EXPECT_EQ(1u, pool.emptySlabCount());
}

TEST(SlotPool, ThreadsTakeAndGiveBackSlotsAtOnce) {
  SlotPool pool(poolObjectBytes, poolSlabBytes, poolSlabBytes);
  constexpr int threads = 4, rounds = 50, held = 40;
  std::vector<std::thread> workers;
  // Each worker counts in its own element, so the counters need no lock, and the comparison waits
  // until all workers have joined.
  std::vector<int> faults(threads, 0);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&pool, &faults, t] {
      for (int round = 0; round < rounds; ++round) {
        std::vector<void*> slots;
        for (int i = 0; i < held; ++i) {
          slots.push_back(pool.allocate());
          std::memset(slots.back(), t, poolObjectBytes);
        }
        // Another thread writing into one of these slots would show here.
        for (void* slot : slots)
          if (static_cast<unsigned char*>(slot)[poolObjectBytes / 2] != t) ++faults[t];
        for (void* slot : slots) pool.deallocate(slot);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(std::vector<int>(threads, 0), faults);
  // Every slot is back and the limit is one slab's bytes, so at most one empty slab may remain.
  EXPECT_LE(pool.slabCount(), 1u);
}

}  // namespace
}  // namespace brevic
