// The structures that keep the network's adds and removals cheap, checked
// against the plain list searches they stand for.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/items/PointerTable.h"
#include "vesk/model/network/FlatMap.h"
#include "vesk/model/network/ItemNames.h"
#include "vesk/model/network/ItemSequence.h"
#include "vesk/model/network/NameIndex.h"

namespace vesk::test {
namespace {

// Gives a number from 0 to count - 1. The count must be at least 1, so callers that pick from a
// list have to rule out an empty one first.
int Pick(std::mt19937& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

// Keys close together in memory, a table grown from empty, and as many
// erasures as insertions: the probe chains that erasing must mend.
TEST(PointerTable, AgreesWithAMapUnderRandomChanges) {
  // The numbers stored here are never read; their addresses, 8 bytes apart, serve as keys.
  std::vector<std::uint64_t> storage(4096);
  PointerTable<int> table;
  std::unordered_map<const void*, int> map;
  std::mt19937 random(11);
  for (int step = 0; step < 60000; ++step) {
    const void* key = &storage[static_cast<std::size_t>(Pick(random, static_cast<int>(storage.size())))];
    switch (Pick(random, 3)) {
      case 0:
        // Find answers 0 for a missing key, so the stored value is step + 1 and never 0, which
        // would look like an absent entry at step 0.
        table.Set(key, step + 1);
        map[key] = step + 1;
        break;
      case 1: EXPECT_EQ(table.Erase(key), map.erase(key) == 1); break;
      default: break;
    }
    // Looked up after every step, including the third that change nothing, so a key is checked
    // whether it was just set, just erased or left alone.
    const auto found = map.find(key);
    ASSERT_EQ(table.Find(key), found == map.end() ? 0 : found->second) << "step " << step;
    ASSERT_EQ(table.Size(), map.size());
  }
  // The loop checks the key of its own step. An entry lost while another key was erased may show
  // up only in this full pass.
  for (const auto& [key, value] : map) EXPECT_EQ(table.Find(key), value);
  table.Clear();
  EXPECT_FALSE(table.Contains(&storage[0]));
}

// Few keys with many erasures mend probe chains; a table grown past a few
// megabytes lives in a mapping of its own and must keep every entry across.
TEST(FlatMap, AgreesWithAMapUnderRandomChangesAndGrowth) {
  // Here Find gives a pointer, null for a missing key, and operator[] creates the entry it is
  // asked for. The test therefore looks up with Find, which must not add anything.
  FlatMap<std::string, int> table;
  std::unordered_map<std::string, int> map;
  std::mt19937 random(5);
  for (int step = 0; step < 40000; ++step) {
    const std::string key = "p" + std::to_string(Pick(random, 3000));
    switch (Pick(random, 3)) {
      case 0:
        table[key] = step + 1;
        map[key] = step + 1;
        break;
      case 1: EXPECT_EQ(table.Erase(key), map.erase(key) == 1); break;
      default: break;
    }
    const auto found = map.find(key);
    const int* value = table.Find(key);
    ASSERT_EQ(value ? *value : 0, found == map.end() ? 0 : found->second) << "step " << step;
    ASSERT_EQ(table.Size(), map.size());
  }
  // A key the map lacks makes at() throw, and the count reveals skipped or surplus visits.
  std::size_t visited = 0;
  table.ForEach([&](const std::string& key, int value) {
    ++visited;
    EXPECT_EQ(map.at(key), value);
  });
  EXPECT_EQ(visited, map.size());

  // A pointer and a size_t take 16 bytes on a 64-bit target, so 300000 entries need at least 4.8
  // MB and push the table past the size named above.
  std::vector<std::uint64_t> storage(300000);
  FlatMap<const void*, std::size_t> large;
  for (std::size_t i = 0; i < storage.size(); ++i) large[&storage[i]] = i;
  // Taking out the even indices leaves 150000 entries. Each odd index must still give its own
  // number, although its neighbours in memory were erased.
  for (std::size_t i = 0; i < storage.size(); i += 2) ASSERT_TRUE(large.Erase(&storage[i]));
  for (std::size_t i = 0; i < storage.size(); ++i) {
    const std::size_t* value = large.Find(&storage[i]);
    ASSERT_EQ(value != nullptr, i % 2 == 1) << i;
    if (value) {
      ASSERT_EQ(*value, i);
    }
  }
  large.Clear();
  EXPECT_TRUE(large.Empty());
  EXPECT_EQ(large.Find(&storage[1]), nullptr);
}

TEST(ItemSequence, AgreesWithAPlainListUnderRandomChanges) {
  std::vector<std::unique_ptr<VeskItem>> pool;
  for (int i = 0; i < 3000; ++i) pool.push_back(std::make_unique<VeskItem>());
  ItemSequence sequence;
  std::vector<VeskItem*> plain;
  std::mt19937 random(7);
  // Gives null when the picked item is already listed, and the step then changes nothing. This
  // keeps an item from entering the sequence twice, where PositionOf could not have one answer.
  const auto outside = [&]() -> VeskItem* {
    VeskItem* item = pool[static_cast<std::size_t>(Pick(random, static_cast<int>(pool.size())))].get();
    return std::find(plain.begin(), plain.end(), item) == plain.end() ? item : nullptr;
  };
  for (int step = 0; step < 20000; ++step) {
    // Two of the three operations add, but an add fails when the item is already listed. The list
    // therefore settles near half the pool, about 1500 items, where 2/3 * 1/2 equals the 1/3 that
    // remove.
    const int operation = Pick(random, 3);
    if (operation == 0 || plain.empty()) {
      if (VeskItem* item = outside()) {
        sequence.Append(item);
        plain.push_back(item);
      }
    } else if (operation == 1) {
      const std::size_t at = static_cast<std::size_t>(Pick(random, static_cast<int>(plain.size())));
      // The position is asked before the removal, while both lists still hold the item.
      ASSERT_EQ(sequence.PositionOf(plain[at]), at);
      ASSERT_TRUE(sequence.Remove(plain[at]));
      plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (VeskItem* item = outside()) {
      // Past the end counts as the end.
      const std::size_t at = static_cast<std::size_t>(Pick(random, static_cast<int>(plain.size()) + 3));
      sequence.Insert(item, at);
      plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(std::min(at, plain.size())), item);
    }
    ASSERT_EQ(sequence.Size(), plain.size());
    // Comparing the whole list costs time in proportion to its length, so it is done about 200
    // times in the 20000 steps; sizes are compared at every step.
    if (step % 97 == 0) {
      ASSERT_EQ(sequence.Items(), plain) << "step " << step;
      if (!plain.empty()) {
        const std::size_t at = static_cast<std::size_t>(Pick(random, static_cast<int>(plain.size())));
        EXPECT_EQ(sequence.PositionOf(plain[at]), at);
      }
    }
  }
  EXPECT_FALSE(sequence.Remove(nullptr));
  EXPECT_EQ(sequence.PositionOf(nullptr), ItemSequence::npos);
}

// Names wide enough for numbers past 64 bits.
class WideNamedItem : public VeskItem {
public:
  WideNamedItem() : VeskItem(24) {}
};

TEST(NameIndex, AnswersAsASearchOfTheListDoes) {
  // Eight prefixes and fifteen numbers make at most 120 names, so many items share one. Some
  // prefixes differ in case alone, and one has a digit inside that does not belong to the trailing
  // number.
  static const char* const prefixes[] = {"", "P", "p", "PT", "Pt1x", "Q", "S", "Station"};
  // The last four about 64 bits wide, one with a leading zero.
  static const char* const numbers[] = {"",   "0",  "00", "1",  "01", "2",
                                        "7",  "9",  "10", "12", "99", "18446744073709551616",
                                        "99999999999999999999", "018446744073709551615",
                                        "9999999999999999999"};
  std::mt19937 random(11);
  const auto name = [&] {
    return std::string(prefixes[Pick(random, 8)]) + numbers[Pick(random, static_cast<int>(std::size(numbers)))];
  };
  // Owns the items until the test ends, also those taken off the list, so that no pointer in the
  // list or index dangles.
  std::vector<std::unique_ptr<WideNamedItem>> items;
  std::vector<VeskItem*> list;
  NameIndex index;
  // Built while the list is empty and questioned after later changes, so it has to look at the
  // list itself and not at a copy.
  const ListNames search(list);
  // The list grows to hundreds of items a prefix, then shrinks: what was
  // filed out of order gets merged, what was taken out compacted.
  for (int step = 0; step < 4000; ++step) {
    const bool growing = step < 2400;
    const int choice = Pick(random, 6);
    // While growing, 3 of 6 choices add and 1 removes, a gain of about 2400 / 3 = 800 items.
    // Afterwards 1 adds and 3 remove, which takes off about 1600 / 3 = 533. In both phases one
    // choice renames and one leaves the list as it is.
    const int operation = growing ? (choice < 3 ? 0 : choice - 2) : (choice == 0 ? 0 : choice < 4 ? 1 : choice - 2);
    if (operation == 0 || list.empty()) {
      items.push_back(std::make_unique<WideNamedItem>());
      items.back()->SetShortName(name());
      list.push_back(items.back().get());
      index.Add(*items.back());
    } else if (operation == 1) {
      const auto at = list.begin() + Pick(random, static_cast<int>(list.size()));
      index.Remove(**at);
      list.erase(at);
    } else if (operation == 2) {
      VeskItem* renamed = list[static_cast<std::size_t>(Pick(random, static_cast<int>(list.size())))];
      // The index has the item filed under its old name, so that name must be saved before the
      // item takes the new one.
      const std::string old = renamed->GetShortName();
      renamed->SetShortName(name());
      index.Rename(*renamed, old);
    }
    const std::string probe = name();
    const std::string prefix = NamePrefix(probe);
    // In about half the steps one listed item is left out of the search, so a name or number it
    // alone holds must count as free.
    const VeskItem* except =
        list.empty() || Pick(random, 2) == 0 ? nullptr : list[static_cast<std::size_t>(Pick(random, static_cast<int>(list.size())))];
    SCOPED_TRACE("step " + std::to_string(step) + ", probe " + probe);
    ASSERT_EQ(index.Empty(), search.Empty());
    ASSERT_EQ(index.IsTaken(probe, except), search.IsTaken(probe, except));
    ASSERT_EQ(index.GreatestNumberSharing(prefix, except), search.GreatestNumberSharing(prefix, except));
    ASSERT_EQ(index.LowestFreeNumber(prefix, except), search.LowestFreeNumber(prefix, except));
  }
}

}  // namespace
}  // namespace vesk::test
