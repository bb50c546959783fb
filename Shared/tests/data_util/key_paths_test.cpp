/*
 * Checks how text paths such as "a|b|x" or "list[1]v" are resolved against a small tree of records
 * and collections. A bar steps into a child record and brackets pick an element of a collection;
 * what remains is the key in the object reached. The tests cover the plain walk, the walk that
 * creates what is missing, and reading, writing and removing values, which differ in how they
 * treat an unresolved path.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/KeyPaths.h"
#include "data_util/TreeCopy.h"

namespace {

using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

// root: a|b (records), list[3 records], x = 1.
class KeyPaths : public ::testing::Test {
protected:
  // The module is registered first, as the objects are created right after. The tree is built anew
  // for each test, so changes do not carry over.
  void SetUp() override {
    registerBrevicModule();
    root = CreateBrevic();
    a = NewChildItem(root.get(), "a");
    b = NewChildItem(a.get(), "b");
    list = NewSubCollection(root.get(), "list");
    // The field v of an element equals its index, 0 to 2.
    for (int i = 0; i < 3; ++i) setField(AppendNewItem(list.get()).get(), "v", ComVariant(i));
    setField(root.get(), "x", ComVariant(1));
  }
  ComPtr<IBrevic> root, a, b;
  ComPtr<IBrevics> list;
};

TEST_F(KeyPaths, WalkReturnsTheObjectReachedAndLeavesTheFinalKey) {
  struct Case {
    const char* path;
    IUnknown* expected;
    const char* finalKey;
  };
  const ComPtr<IBrevic> element1 = itemAt(list.get(), 1);
  // An index is cut to a whole number, so 1.9 picks element 1, and text that is no number gives
  // the collection itself. An index past the end, a missing record or a plain value in the middle
  // of the path gives null.
  const Case cases[] = {
      {"a|b|x", b.get(), "x"},          {"x", root.get(), "x"},
      {"list[abc]v", list.get(), "v"},  {"list[7]v", nullptr, ""},
      {"a|nothing|x", nullptr, "x"},    {"x|y", nullptr, "y"},
      {"list[1.9]v", element1.get(), "v"}, {"a|", a.get(), ""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, because the walk shortens the path in place to the final key.
    CStdString path(c.path);
    const ComPtr<IUnknown> reached = GetItemByPath(root.get(), path, false);
    EXPECT_TRUE(c.expected ? sameObject(c.expected, reached.get()) : !reached) << c.path;
    if (c.expected) {
      EXPECT_EQ(c.finalKey, path) << c.path;
    }
  }
  CStdString anyPath("a|b");
  EXPECT_FALSE(GetItemByPath(nullptr, anyPath, true));
}

// With three elements, index 7 does not pad the list: one element is appended at position 3 and
// the count becomes 4.
TEST_F(KeyPaths, CreateAppendsOneElementWhateverTheIndexAndMakesMissingRecords) {
  CStdString path("list[7]v");
  const ComPtr<IUnknown> appended = GetItemByPath(root.get(), path, true);
  EXPECT_EQ("v", path);
  EXPECT_EQ(4, countOf(list.get()));
  EXPECT_TRUE(sameObject(itemAt(list.get(), 3).get(), appended.get()));

  const auto empty = CreateBrevic();
  const ComPtr<IBrevic> made = GetParentByPath(empty.get(), "p|q", true);
  ASSERT_TRUE(made);
  EXPECT_TRUE(sameObject(made.get(), subItem(subItem(empty.get(), "p").get(), "q").get()));
  EXPECT_FALSE(GetParentByPath(empty.get(), "p|r", false));

  CStdString collectionPath("c[0]");
  // Called for its effect: it must create the collection "c" and one element in it.
  GetItemByPath(empty.get(), collectionPath, true);
  ComPtr<IBrevics> made2;
  ASSERT_EQ(S_OK, empty->get_subCollection(com::ComBSTR("c"), made2.put()));
  EXPECT_EQ(1, countOf(made2.get()));
}

TEST_F(KeyPaths, ValuesByPath) {
  EXPECT_EQ(1, GetValueByPath(root.get(), "x").lVal);
  // The closing bracket may be left out. With no key behind the index, the value is the element
  // itself.
  for (const char* elementPath : {"list[2]", "list[2"}) {
    const ComVariant element = GetValueByPath(root.get(), elementPath);
    ASSERT_EQ(VT_UNKNOWN, element.vt) << elementPath;
    EXPECT_TRUE(sameObject(itemAt(list.get(), 2).get(), element.punkVal)) << elementPath;
  }
  // An unresolved path is reported in the value, as VT_ERROR with E_INVALIDARG, and not by an
  // exception.
  for (const char* unresolvable : {"list[x]", "list[9]", "nothing|x", "a|missing"}) {
    const ComVariant value = GetValueByPath(root.get(), unresolvable);
    EXPECT_EQ(VT_ERROR, value.vt) << unresolvable;
    EXPECT_EQ(E_INVALIDARG, value.scode) << unresolvable;
  }

  PutValueByPath(root.get(), "a|b|y", ComVariant("set"));
  EXPECT_EQ("set", field(b.get(), "y").toString());
  // Storing an object in a collection path appends it whatever the index says, which makes 3 + 1 =
  // 4. The number put next is no object, so the count stays at 4.
  PutValueByPath(root.get(), "list[ignored", VariantFromObject(CreateBrevic().get()));
  EXPECT_EQ(4, countOf(list.get()));
  PutValueByPath(root.get(), "list[ignored", ComVariant(3));
  EXPECT_EQ(4, countOf(list.get()));
  // Unlike the creating walk, a put makes no missing records on its way.
  PutValueByPath(root.get(), "none|y", ComVariant(3));
  EXPECT_FALSE(hasField(root.get(), "none"));

  RemoveByPath(root.get(), "a|b|y");
  EXPECT_FALSE(hasField(b.get(), "y"));
  RemoveByPath(root.get(), "a|b|never");  // a missing key is no error
  EXPECT_EQ("a|b", JoinKeyPath("a", "b"));
  EXPECT_EQ("b", JoinKeyPath("", "b"));
  ClearItemTree(root.get());
}

}  // namespace
