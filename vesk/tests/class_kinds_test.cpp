// A class's kinds are gathered when first asked, from whichever thread asks.

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "vesk/model/file_format/RuntimeClass.h"
#include "vesk/model/items/VeskItem.h"

namespace vesk::test {
namespace {

// The parts of a picture, each on a thread of its own, test their sightings'
// kinds: the first to ask gathers them, and none may see them half gathered.
TEST(ClassKinds, ThreadsAskingFirstAtOnceEachGetTheKindsOfTheClassAndItsBases) {
  const RuntimeClass observation{"Observation", &VeskItem::classInfo};
  const RuntimeClass direction{"Direction", &observation};
  const RuntimeClass ownKindless{"DirectionScaleBar", &direction};
  const std::uint32_t expected =
      KindBit(ClassKind::veskItem) | KindBit(ClassKind::observation) | KindBit(ClassKind::direction);
  constexpr int threadCount = 8;
  std::vector<std::uint32_t> seen(threadCount);
  std::latch start(threadCount);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < threadCount; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        seen[static_cast<std::size_t>(i)] = ownKindless.Kinds();
      });
  }
  for (const std::uint32_t kinds : seen) EXPECT_EQ(kinds & ~RuntimeClass::kindsKnown, expected);
  EXPECT_TRUE(ownKindless.HasKind(ClassKind::direction));
  EXPECT_FALSE(ownKindless.HasKind(ClassKind::distance));
}

}  // namespace
}  // namespace vesk::test
