/*
 * Checks how ItemSequence edits its items and moves the cursor that next, skip and reset share.
 * Most checks read the sequence back through drain, which starts at the cursor and leaves it at
 * the end, so a full second reading needs reset first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ItemSequence.h"

namespace brevic {
namespace {

std::vector<int> drain(ItemSequence<int>& items) {
  std::vector<int> seen;
  while (const int* item = items.next()) seen.push_back(*item);
  return seen;
}

ItemSequence<int> sequenceOf(std::initializer_list<int> values) {
  ItemSequence<int> items;
  for (int v : values) items.append(v);
  return items;
}

TEST(ItemSequence, InsertAcceptsFrontToEndAndRefusesBeyond) {
  ItemSequence<int> items = sequenceOf({1, 2});
  EXPECT_TRUE(items.insert(0, 0));
  EXPECT_TRUE(items.insert(3, 3));
  EXPECT_TRUE(items.insert(2, 9));
  EXPECT_FALSE(items.insert(6, 7));
  EXPECT_FALSE(items.insert(-1, 7));
  EXPECT_EQ((std::vector<int>{0, 1, 9, 2, 3}), drain(items));
  EXPECT_FALSE(items.remove(5));
  EXPECT_FALSE(items.remove(-1));
  EXPECT_TRUE(items.remove(2));
  items.reset();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), drain(items));
}

TEST(ItemSequence, SkipToTheEndExactlySucceedsAndPassingItFails) {
  ItemSequence<int> items = sequenceOf({1, 2, 3});
  ASSERT_NE(nullptr, items.next());
  // One item is already read, so skipping 2 of 3 lands exactly on the end, where a skip of 0 still
  // succeeds.
  EXPECT_TRUE(items.skip(2));  // exactly the remaining two
  EXPECT_EQ(nullptr, items.next());
  EXPECT_TRUE(items.skip(0));

  items.reset();
  EXPECT_TRUE(items.skip(1));
  EXPECT_EQ(2, *items.next());
  // A refused skip still moves: with one item left, skip(2) fails and the next read finds nothing.
  EXPECT_FALSE(items.skip(2));  // one more than remains
  EXPECT_EQ(nullptr, items.next());
  items.reset();
  EXPECT_FALSE(items.skip(UINT32_MAX));
  EXPECT_EQ(nullptr, items.next());
  items.reset();
  EXPECT_EQ((std::vector<int>{1, 2, 3}), drain(items));
}

TEST(ItemSequence, CursorNeverStandsPastTheItemsAfterRemoval) {
  ItemSequence<int> items = sequenceOf({1, 2, 3});
  drain(items);
  // Draining left the cursor at 3. With two items removed it stands at 1, so the 4 appended at
  // index 1 is read next.
  EXPECT_TRUE(items.remove(2));
  EXPECT_TRUE(items.remove(1));
  EXPECT_EQ(nullptr, items.next());
  items.append(4);
  EXPECT_EQ(4, *items.next());  // the cursor kept its number, now the new end
  items.clear();
  EXPECT_EQ(nullptr, items.next());
  EXPECT_TRUE(items.skip(0));
  EXPECT_FALSE(items.skip(1));
}

}  // namespace
}  // namespace brevic
