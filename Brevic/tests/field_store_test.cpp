#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FieldKey.h"
#include "OrderedFieldStore.h"

namespace brevic {
namespace {

FieldKeyView key(std::u16string_view text) { return {false, text}; }

template <class Value>
std::vector<std::u16string> keysInOrder(const OrderedFieldStore<Value>& store) {
  std::vector<std::u16string> keys;
  store.forEach([&keys](FieldKeyView k, const Value&) {
    keys.push_back(k.null ? u"<null>" : std::u16string(k.text));
  });
  return keys;
}

TEST(FieldKeyOrder, ComparesUtf16CodeUnitsWithNullFirst) {
  struct Case {
    FieldKeyView a, b;
    bool aBeforeB;
  };
  const FieldKeyView null{};
  const Case cases[] = {
      {key(u"Z"), key(u"a"), true},           // capitals before small letters
      {key(u"ab"), key(u"abc"), true},         // a proper prefix first
      {key(u"~Key"), key(u"zebra"), false},    // tilde after every ASCII letter
      {key(u"\uFFFF"), key(u"\U0001F600"), false},  // unsigned units, not code points
      {null, key(u""), true},                  // null and empty are distinct, null first
      {key(u""), null, false},
      {null, null, false},
      {key(u"a"), key(u"a"), false},
      // Long keys: the first differing unit decides wherever it lies, by its
      // whole value, not by its low byte.
      {key(u"P000123 -> P000456"), key(u"P000123 -> P000457"), true},
      {key(u"abcd\u00FFxyz"), key(u"abcd\u0100xyz"), true},
      {key(u"abcdefgh\u0100"), key(u"abcdefgh\u00FF"), false},
      {key(u"abcdefgh"), key(u"abcdefghi"), true},
      {key(u"abcdefghi"), key(u"abcdefgh"), false},
      {key(u"abcdefghijkl"), key(u"abcdefghijkl"), false},
      {key(u"abcdefXhij"), key(u"abcdefYhij"), true},
  };
  FieldKeyLess less;
  for (const auto& c : cases) {
    EXPECT_EQ(c.aBeforeB, less(c.a, c.b)) << std::string(c.a.text.begin(), c.a.text.end());
    if (c.aBeforeB) {
      EXPECT_FALSE(less(c.b, c.a)) << std::string(c.a.text.begin(), c.a.text.end());
    }
    // The search of a small record asks for equality alone: it must agree.
    EXPECT_EQ(compareKeys(c.a, c.b) == 0, sameKeys(c.a, c.b)) << std::string(c.a.text.begin(), c.a.text.end());
  }
}

// Both sizes of key, around the length where the text moves to the heap.
template <class Key>
void checkCopiesAndMoves() {
  const std::u16string inlineLimit(Key::inlineUnits, u'k'), pastIt(Key::inlineUnits + 1, u'k');
  const FieldKeyView views[] = {FieldKeyView{}, key(u""), key(u"std"), key(inlineLimit), key(pastIt),
                                key(u"a key far longer than any record's usual names")};
  for (const FieldKeyView& view : views) {
    SCOPED_TRACE(std::string(view.text.begin(), view.text.end()));
    const Key original(view);
    Key copy(original);
    Key assigned(key(u"something else entirely"));
    assigned = original;
    Key moved(std::move(copy));
    Key moveAssigned(key(u"x"));
    moveAssigned = std::move(assigned);
    for (const Key& k : {std::cref(original), std::cref(moved), std::cref(moveAssigned)}) {
      EXPECT_EQ(view.null, k.isNull());
      EXPECT_EQ(view.text, k.text());
      EXPECT_TRUE(compareKeys(view, k.view()) == 0);
    }
    // What a key was moved from is the null key, and takes a new one.
    EXPECT_TRUE(copy.isNull());
    copy = moved;
    EXPECT_EQ(view.text, copy.text());
  }
}

TEST(FieldKey, CopiesAndMovesKeepTextAndNullness) {
  checkCopiesAndMoves<FieldKey>();
  checkCopiesAndMoves<TreeFieldKey>();
}

TEST(OrderedFieldStore, KeepsKeyOrderAndReplacesValues) {
  OrderedFieldStore<int> store;
  for (auto k : {u"b", u"A", u"a", u"B", u"~x"}) store.put(key(k), 1);
  store.put(FieldKeyView{}, 7);
  store.put(key(u""), 8);
  store.put(key(u"a"), 42);
  EXPECT_EQ((std::vector<std::u16string>{u"<null>", u"", u"A", u"B", u"a", u"b", u"~x"}),
            keysInOrder(store));
  EXPECT_EQ(42, *store.value(key(u"a")));
  EXPECT_EQ(7, *store.value(FieldKeyView{}));
  EXPECT_EQ(nullptr, store.value(key(u"c")));
}

TEST(OrderedFieldStore, EraseAtCursorRemovesOnlyTheFoundField) {
  OrderedFieldStore<int> store;
  for (auto k : {u"a", u"b", u"c"}) store.put(key(k), 0);
  EXPECT_FALSE(store.find(key(u"x")));
  EXPECT_FALSE(store.eraseAtCursor());
  EXPECT_TRUE(store.find(key(u"b")));
  EXPECT_TRUE(store.eraseAtCursor());
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"c"}), keysInOrder(store));
  // Any change of the fields moves the cursor off them.
  EXPECT_TRUE(store.find(key(u"a")));
  store.put(key(u"d"), 0);
  EXPECT_FALSE(store.eraseAtCursor());
  EXPECT_EQ(3u, store.size());
}

TEST(OrderedFieldStore, PositionsMatchKeyOrderInAnyWalkDirection) {
  OrderedFieldStore<int> store;
  const int count = 200;
  for (int i = count - 1; i >= 0; --i) {
    const std::u16string k = {char16_t(u'A' + i / 26), char16_t(u'a' + i % 26)};
    store.put(key(k), i);
  }
  std::vector<int> forward, backward, jumping;
  for (int i = 0; i < count; ++i) forward.push_back(*store.at(i).value);
  for (int i = count - 1; i >= 0; --i) backward.push_back(*store.at(i).value);
  for (int i : {150, 3, 199, 0, 100, 101, 99}) jumping.push_back(*store.at(i).value);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(i, forward[i]);
    EXPECT_EQ(count - 1 - i, backward[i]);
  }
  EXPECT_EQ((std::vector<int>{150, 3, 199, 0, 100, 101, 99}), jumping);
  EXPECT_FALSE(store.at(count));
  EXPECT_FALSE(store.at(-1));
  // Positions follow insertions made after a walk.
  store.put(key(u"0"), -1);
  EXPECT_EQ(-1, *store.at(0).value);
  EXPECT_EQ(100, *store.at(101).value);
}

// A record that loses fields until they fit inside it again keeps the rest,
// in order, with their values (which own memory of their own here).
TEST(OrderedFieldStore, ShrinkingBackInsideKeepsTheRemainingFields) {
  constexpr auto inside = OrderedFieldStore<std::string>::inlineFields;
  OrderedFieldStore<std::string> store;
  std::map<std::u16string, std::string> expected;
  for (std::size_t i = 0; i < inside + 3; ++i) {
    const std::u16string k{char16_t(u'a' + i)};
    const std::string v(40, char('a' + i));  // too long for the string's own room
    store.put(key(k), v);
    expected[k] = v;
  }
  for (const char16_t* gone : {u"b", u"e", u"a", u"g", u"c", u"d", u"f"}) {
    SCOPED_TRACE(store.size());
    ASSERT_TRUE(store.find(key(gone)));
    ASSERT_TRUE(store.eraseAtCursor());
    expected.erase(gone);
    std::vector<std::u16string> keys;
    for (const auto& [k, v] : expected) {
      keys.push_back(k);
      EXPECT_EQ(v, *store.value(key(k)));
    }
    EXPECT_EQ(keys, keysInOrder(store));
  }
  EXPECT_TRUE(store.empty());
  store.put(key(u"x"), "after");
  EXPECT_EQ("after", *store.value(key(u"x")));
}

// A record holds its first fields inside itself, more in a block, and moves them
// into a tree when it grows past the block's limit: around those sizes, every
// operation must agree with a plain ordered map.
TEST(OrderedFieldStore, AgreesWithAnOrderedMapAcrossTheBlockLimits) {
  constexpr auto inside = static_cast<int>(OrderedFieldStore<int>::inlineFields);
  constexpr auto limit = static_cast<int>(OrderedFieldStore<int>::blockLimit);
  for (const int count : {inside - 1, inside, inside + 1, limit - 1, limit, limit + 1, 3 * limit}) {
    SCOPED_TRACE(count);
    OrderedFieldStore<int> store;
    std::map<std::u16string, int> expected;
    // Every third key too long to sit inside the key itself.
    const auto name = [](int i) {
      std::u16string text{char16_t(u'a' + i % 7), char16_t(u'A' + i % 26), char16_t(u'0' + i / 26)};
      return i % 3 == 0 ? text + u"-with-a-tail-longer-than-any-inline-key" : text;
    };
    for (int step = 0; step < count; ++step) {
      const int i = (step * 37) % count;  // scattered, not in key order
      store.put(key(name(i)), i);
      expected[name(i)] = i;
    }
    store.put(key(name(0)), -5);  // replaces, whichever form holds it
    expected[name(0)] = -5;
    ASSERT_EQ(expected.size(), store.size());
    std::vector<std::u16string> keys;
    std::vector<int> byPosition;
    for (const auto& [k, v] : expected) {
      keys.push_back(k);
      byPosition.push_back(v);
    }
    EXPECT_EQ(keys, keysInOrder(store));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i], store.at(static_cast<std::ptrdiff_t>(i)).key.text);
      EXPECT_EQ(byPosition[i], *store.value(key(keys[i])));
    }
    ASSERT_TRUE(store.find(key(name(count / 2))));
    ASSERT_TRUE(store.eraseAtCursor());
    EXPECT_EQ(nullptr, store.value(key(name(count / 2))));
    expected.erase(name(count / 2));
    EXPECT_EQ(expected.size(), store.size());
    for (const auto& [k, v] : expected) EXPECT_EQ(v, *store.value(key(k)));
    store.clear();
    EXPECT_TRUE(store.empty());
    store.put(key(u"x"), 1);
    EXPECT_EQ((std::vector<std::u16string>{u"x"}), keysInOrder(store));
  }
}

}  // namespace
}  // namespace brevic
