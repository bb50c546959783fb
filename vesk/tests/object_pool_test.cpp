#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "threads/narrowed_cpus.h"
#include "vesk/model/items/HugePageBlock.h"
#include "vesk/model/items/ObjectPool.h"
#include "vesk/model/items/ArenaArray.h"
#include "vesk/model/items/HugePageArena.h"
#include "vesk/model/items/SlabSupply.h"

namespace vesk::test {
namespace {

// Blocks of every size class stay apart, aligned and writable, and a freed
// block serves the next object of its class only.
TEST(ObjectPoolTest, BlocksAreDistinctAlignedAndReusedWithinTheirClass) {
  ObjectPool pool;
  struct Block {
    void* address;
    std::size_t size;
  };
  std::vector<Block> blocks;
  for (std::size_t size : {1u, 16u, 17u, 344u, 704u, 2048u})
    for (int i = 0; i < 100; ++i) {
      void* address = pool.Allocate(size);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(address) % alignof(std::max_align_t), 0u);
      std::memset(address, 0xAB, size);
      blocks.push_back({address, size});
    }
  std::set<std::uintptr_t> starts;
  for (const Block& block : blocks) starts.insert(reinterpret_cast<std::uintptr_t>(block.address));
  ASSERT_EQ(starts.size(), blocks.size());
  // No block reaches into the next one.
  for (const Block& block : blocks) {
    const auto start = reinterpret_cast<std::uintptr_t>(block.address);
    const auto next = starts.upper_bound(start);
    if (next != starts.end()) {
      EXPECT_LE(start + block.size, *next);
    }
  }

  pool.Release(blocks[150].address, 17);
  EXPECT_NE(pool.Allocate(344), blocks[150].address);
  EXPECT_EQ(pool.Allocate(32), blocks[150].address);
}

// More than a slab's worth of objects takes more slabs, and what is released
// is reused instead of taking new ones.
TEST(ObjectPoolTest, ReleasedBlocksServeBeforeNewSlabs) {
  ObjectPool pool;
  const std::size_t count = 3 * ObjectPool::slabSize / 704;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < count; ++i) blocks.push_back(pool.Allocate(704));
  const std::size_t slabs = pool.SlabCount();
  EXPECT_GE(slabs, 3u);
  for (void* block : blocks) pool.Release(block, 704);
  for (std::size_t i = 0; i < count; ++i) pool.Allocate(700);
  EXPECT_EQ(pool.SlabCount(), slabs);
}

// Requests past the largest class go to the heap and come back there.
TEST(ObjectPoolTest, LargeRequestsUseTheHeap) {
  ObjectPool pool;
  void* block = pool.Allocate(ObjectPool::largest + 1);
  std::memset(block, 0, ObjectPool::largest + 1);
  EXPECT_EQ(pool.SlabCount(), 0u);
  pool.Release(block, ObjectPool::largest + 1);
}

// Whether slabs come ready from threads or are mapped as they are taken, each
// is a distinct, zeroed, writable block of its size, also once the threads
// have ended.
TEST(SlabSupplyTest, SlabsAreFreshAndDistinctWithAndWithoutThreads) {
  for (const int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    SlabSupply supply(hugePageSize, threads);
    std::vector<HugePageBlock> taken;
    for (int round = 0; round < 2; ++round) {
      supply.KeepReady(4);
      for (int i = 0; i < 6; ++i) taken.push_back(supply.Take());
      supply.Finish();
    }
    std::set<std::byte*> starts;
    for (const HugePageBlock& slab : taken) {
      ASSERT_EQ(slab.Size(), hugePageSize);
      starts.insert(slab.Data());
      for (std::size_t at = 0; at < slab.Size(); at += 4096) ASSERT_EQ(slab.Data()[at], std::byte{0}) << at;
      std::memset(slab.Data(), 0x3C, slab.Size());
    }
    EXPECT_EQ(starts.size(), taken.size());
  }
}

// Faulting memory in, by one thread or several at once, leaves what it holds
// as it was: fresh pages read zero, written ones keep their bytes.
TEST(SlabSupplyTest, FaultingInKeepsTheContents) {
  const auto alone = [](std::byte* data, std::size_t size) { FaultIn(data, size); };
  const auto together = [](std::byte* data, std::size_t size) { FaultInTogether(data, size); };
  const auto onOneCpu = [](std::byte* data, std::size_t size) {
    threads_testing::OnThreadAllowed(1, [&] { FaultInTogether(data, size); });
  };
  for (void (*faultIn)(std::byte*, std::size_t) : {+alone, +together, +onOneCpu}) {
    HugePageBlock block(5 * hugePageSize);
    std::byte* data = block.Data();
    std::memset(data + 3 * hugePageSize - 100, 0x5A, 5000);
    faultIn(data, block.Size());
    for (std::size_t at = 0; at < block.Size(); at += 4096) {
      const bool written = at >= 3 * hugePageSize - 100 && at < 3 * hugePageSize + 4900;
      ASSERT_EQ(data[at], written ? std::byte{0x5A} : std::byte{0}) << at;
    }
    for (std::size_t at = 0; at < 5000; ++at) ASSERT_EQ(data[3 * hugePageSize - 100 + at], std::byte{0x5A}) << at;
    EXPECT_EQ(data[3 * hugePageSize + 4900], std::byte{0});
  }
}

// A pool that makes its slabs ready ahead, on several CPUs or one, hands out
// every block once, however many slabs the objects take.
TEST(SlabSupplyTest, PoolBlocksStayApartAcrossSlabsMadeAhead) {
  for (const int cpus : {1, 4}) {
    SCOPED_TRACE(cpus);
    threads_testing::OnThreadAllowed(cpus, [] {
      ObjectPool pool;
      const std::size_t count = 20 * ObjectPool::slabSize / 592;
      std::vector<void*> blocks;
      for (std::size_t i = 0; i < count; ++i) {
        blocks.push_back(pool.Allocate(592));
        std::memset(blocks.back(), static_cast<int>(i & 0xFF), 592);
      }
      EXPECT_GE(pool.SlabCount(), 20u);
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[591], static_cast<unsigned char>(i & 0xFF)) << i;
      std::set<void*> distinct(blocks.begin(), blocks.end());
      EXPECT_EQ(distinct.size(), count);
    });
  }
}

struct Pair {
  std::int64_t key;
  std::int32_t value;
};
using Pairs = ArenaArray<Pair, 1024>;

// Fills `pairs` with `count` values, every seventh call a run of `run`
// values in one piece: keys count up, values are the key modulo 977.
void Fill(Pairs& pairs, std::int64_t count, std::size_t run) {
  for (std::int64_t key = 0; key < count;) {
    if (key % 7 == 0) {
      Pair* piece = pairs.AppendRun(run);
      for (std::size_t i = 0; i < run; ++i, ++key) piece[i] = {key, static_cast<std::int32_t>(key % 977)};
      continue;
    }
    pairs.push_back({key, static_cast<std::int32_t>(key % 977)});
    ++key;
  }
}

// The keys of `pairs` in index order, skipping the places runs left unset
// (a run that does not fit what is left of a chunk starts a new one).
std::vector<std::int64_t> KeysIn(const Pairs& pairs, std::int64_t count) {
  std::vector<std::int64_t> keys;
  for (std::size_t i = 0; i < pairs.size() && static_cast<std::int64_t>(keys.size()) < count; ++i) {
    const Pair& pair = pairs[i];
    if (pair.key == static_cast<std::int64_t>(keys.size()) && pair.value == pair.key % 977) keys.push_back(pair.key);
  }
  return keys;
}

// Values stay what they were through every growth, past the arena's small
// first region and its first huge one; a run lies in one piece, however
// long; arrays filled at once on several threads from one arena keep apart.
TEST(ArenaArrayTest, ValuesAndRunsStayWhatTheyWereOnEveryThread) {
  HugePageArena arena;
  constexpr std::int64_t count = (std::int64_t{24} << 20) / sizeof(Pair);
  // Runs shorter than a chunk, of a chunk and a bit, and of three chunks.
  const std::size_t runs[] = {50, 1100, 3000, 7};
  std::vector<std::unique_ptr<Pairs>> arrays;
  for (std::size_t i = 0; i < std::size(runs); ++i) arrays.push_back(std::make_unique<Pairs>(arena));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(runs); ++i)
    threads.emplace_back([&, i] { Fill(*arrays[i], count, runs[i]); });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    SCOPED_TRACE(runs[i]);
    const std::vector<std::int64_t> keys = KeysIn(*arrays[i], count);
    ASSERT_EQ(static_cast<std::int64_t>(keys.size()), count) << "a value lost or overwritten";
    EXPECT_LT(arrays[i]->size(), static_cast<std::size_t>(count) * 2) << "runs leave no more unused than they use";
  }
}

// After a reset the arena hands out the same memory again, in the same order:
// a recording made again touches no fresh pages.
TEST(ArenaArrayTest, AResetArenaHandsOutTheSameMemoryAgain) {
  HugePageArena arena;
  Pairs pairs(arena);
  std::vector<const Pair*> chunks;
  for (int round = 0; round < 2; ++round) {
    pairs.clear();
    arena.Reset();
    for (std::int64_t key = 0; key < 5000; ++key) pairs.push_back({key, 1});
    std::vector<const Pair*> now;
    for (std::size_t i = 0; i < pairs.size(); i += 1024) now.push_back(&pairs[i]);
    if (round == 1) {
      EXPECT_EQ(now, chunks);
    }
    chunks = now;
  }
  EXPECT_EQ(pairs[4999].key, 4999);
  EXPECT_EQ(pairs.AppendRun(0), nullptr);
  EXPECT_EQ(pairs.size(), 5000u);
}

}  // namespace
}  // namespace vesk::test
