#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FieldKey.h"
#include "FieldTree.h"

namespace brevic {
namespace {

FieldKeyView key(const std::u16string& text) { return {false, text}; }

std::u16string utf16(const std::string& text) { return {text.begin(), text.end()}; }

// Values that own heap memory, so that a field lost, kept twice or left
// behind by a move between nodes shows under the address sanitizer.
std::string valueOf(int n) { return "value " + std::to_string(n) + std::string(40, '.'); }

using Tree = FieldTree<std::string>;
using Expected = std::map<std::u16string, std::string>;

void expectSame(const Tree& tree, const Expected& expected, std::mt19937& random) {
  ASSERT_EQ(expected.size(), tree.size());
  std::vector<std::pair<std::u16string, std::string>> walked;
  tree.forEach([&walked](FieldKeyView k, const std::string& v) { walked.emplace_back(std::u16string(k.text), v); });
  const std::vector<std::pair<std::u16string, std::string>> wanted(expected.begin(), expected.end());
  ASSERT_EQ(wanted, walked);
  std::vector<std::u16string> stepped;
  for (auto it = tree.begin(); it != tree.end(); ++it) stepped.emplace_back(it.key().text);
  ASSERT_EQ(wanted.size(), stepped.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) ASSERT_EQ(wanted[i].first, stepped[i]);
  for (const auto& [k, v] : expected) {
    const auto found = tree.find(key(k));
    ASSERT_NE(tree.end(), found);
    EXPECT_EQ(v, found.value());
  }
  if (expected.empty()) return;
  // Positions reached forwards from the first field and backwards from the
  // end, and jumps between them, land on the field of that rank.
  const auto count = static_cast<std::ptrdiff_t>(expected.size());
  std::uniform_int_distribution<std::ptrdiff_t> position(0, count - 1);
  for (int i = 0; i < 20; ++i) {
    const std::ptrdiff_t a = position(random), b = position(random);
    const auto atA = tree.advance(tree.begin(), a);
    EXPECT_EQ(wanted[static_cast<std::size_t>(a)].first, atA.key().text);
    EXPECT_EQ(wanted[static_cast<std::size_t>(b)].first, tree.advance(atA, b - a).key().text);
    EXPECT_EQ(wanted[static_cast<std::size_t>(a)].first, tree.advance(tree.end(), a - count).key().text);
  }
  EXPECT_EQ(wanted.back().first, tree.last().key().text);
  EXPECT_EQ(tree.end(), tree.advance(tree.last(), 1));
}

// Random insertions, replacements and removals, checked against a plain
// ordered map: the keys of every shape a record is filed under (short ones,
// relation names, keys too long for a node), in random order and in order.
TEST(FieldTree, AgreesWithAnOrderedMapUnderRandomChanges) {
  struct Case {
    const char* name;
    std::function<std::u16string(int)> keyOf;
    int keys;
    bool inOrder;
  };
  const auto relation = [](int n) {
    char text[32];
    std::snprintf(text, sizeof text, "P%06d -> P%06d", n / 7, (n * 7919) % 100000);
    return utf16(text);
  };
  const Case cases[] = {
      {"short", [](int n) { return utf16(std::to_string(n)); }, 3000, false},
      {"relations", relation, 5000, false},
      {"relations in order", [](int n) { return utf16("R" + std::to_string(1000000 + n)); }, 5000, true},
      {"long", [](int n) { return utf16("a key longer than a node keeps inside " + std::to_string(n)); }, 2000, false},
      {"few", [](int n) { return utf16(std::to_string(n % 40)); }, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    Tree tree;
    Expected expected;
    std::uniform_int_distribution<int> pick(0, c.keys - 1);
    int next = 0;
    // Grow, then remove most, then grow again: the tree splits, merges and
    // drops levels on the way.
    for (const auto& [adds, removes] : {std::pair{c.keys, c.keys / 4}, std::pair{0, c.keys}, std::pair{c.keys, 0}}) {
      for (int i = 0; i < adds; ++i) {
        const int n = c.inOrder ? next++ : pick(random);
        const std::u16string k = c.keyOf(n);
        EXPECT_EQ(!expected.count(k), tree.put(key(k), valueOf(n)));
        expected[k] = valueOf(n);
      }
      expectSame(tree, expected, random);
      for (int i = 0; i < removes && !expected.empty(); ++i) {
        auto gone = expected.begin();
        std::advance(gone, std::uniform_int_distribution<std::size_t>(0, expected.size() - 1)(random));
        const auto found = tree.find(key(gone->first));
        ASSERT_NE(tree.end(), found);
        tree.erase(found);
        EXPECT_EQ(tree.end(), tree.find(key(gone->first)));
        expected.erase(gone);
        if (i % 499 == 0) expectSame(tree, expected, random);
      }
      expectSame(tree, expected, random);
    }
  }
}

// A caller walking by position that removes fields as it goes, as a filing
// that takes entries out of a group does, meets every other field once.
TEST(FieldTree, RemovalDuringAWalkByPositionKeepsTheRest) {
  Tree tree;
  Expected expected;
  for (int n = 0; n < 3000; ++n) {
    const auto k = utf16("P" + std::to_string(100000 + n));
    tree.put(key(k), valueOf(n));
    expected[k] = valueOf(n);
  }
  std::ptrdiff_t position = 0;
  int met = 0;
  for (auto it = tree.begin(); it != tree.end(); it = tree.advance(tree.begin(), position)) {
    ++met;
    const std::u16string k(it.key().text);
    if ((k.back() - u'0') % 2 == 0) {
      tree.erase(it);
      expected.erase(k);
    } else {
      ++position;
    }
  }
  EXPECT_EQ(3000, met);
  std::mt19937 random(3);
  expectSame(tree, expected, random);
  EXPECT_EQ(1500u, tree.size());
}

}  // namespace
}  // namespace brevic
