#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "vesk/model/items/ObjectPool.h"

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

}  // namespace
}  // namespace vesk::test
