/*
 * Checks how trees of records, collections and XML nodes are copied, moved, renamed, pruned and
 * cleared. A test builds a small tree, runs the operation, and then asks two questions: whether
 * the values arrived, and whether an object in the result is the original or a new one. Object
 * identity matters as much as content here, because a wrongly shared child would let a change in
 * the copy reach the source. The rename test also needs a scripted user interface, since bad key
 * names are reported in a message box.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "com/errorinfo.h"
#include "data_util/BrevicObjects.h"
#include "data_util/KeyPaths.h"
#include "data_util/TreeCopy.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

using TreeCopy = data_util::testing::WithBrevicModule;

TEST_F(TreeCopy, DeepCopyIsIndependentAndKeepsInfoAndOrder) {
  const auto root = CreateBrevic();
  root->put_Info(ComVariant("Point"));
  setField(root.get(), "n", ComVariant(3));
  const auto child = NewChildItem(root.get(), "child");
  setField(child.get(), "x", ComVariant(1.0));
  const auto list = NewSubCollection(root.get(), "list");
  list->put_Info(ComVariant("Points"));
  // Gives the list one element, so that the path "list[0]" below has something to find.
  AppendNewItem(list.get());

  const auto copy = CopyObject(root.get()).as<IBrevic>();
  ASSERT_TRUE(copy);
  ComVariant info;
  copy->get_Info(info.put());
  EXPECT_EQ("Point", info.toString());
  const auto copiedChild = subItem(copy.get(), "child");
  ASSERT_TRUE(copiedChild);
  EXPECT_FALSE(sameObject(child.get(), copiedChild.get()));
  // Writes 2.0 through the copy; the original must still read 1.0, which a shared child would
  // fail.
  setField(copiedChild.get(), "x", ComVariant(2.0));
  EXPECT_EQ(1.0, field(child.get(), "x").dblVal);
  const ComVariant copiedList = GetValueByPath(copy.get(), "list[0]");
  EXPECT_EQ(VT_UNKNOWN, copiedList.vt);
  EXPECT_FALSE(sameObject(itemAt(list.get(), 0).get(), copiedList.punkVal));
  EXPECT_FALSE(CopyObject(nullptr));
}

// The key decides how a node travels: under "~image" the copy refers to the same node, under
// "data" it gets a clone. An object that is neither record, collection nor node is dropped
// together with its key.
TEST_F(TreeCopy, NodesAreSharedUnderMetaKeysAndClonedOtherwiseOtherObjectsLeftOut) {
  const auto record = CreateBrevic();
  const auto image = elementOf("<image/>");
  const auto data = elementOf("<data/>");
  // An error info object stands for a COM object that the copier has no way to duplicate.
  ComPtr<ICreateErrorInfo> plain;
  ASSERT_EQ(S_OK, CreateErrorInfo(plain.put()));
  setField(record.get(), "~image", VariantFromObject(image.get()));
  setField(record.get(), "data", VariantFromObject(data.get()));
  setField(record.get(), "plain", VariantFromObject(plain.get()));
  const auto copy = CopyObject(record.get()).as<IBrevic>();
  const auto node = [&](const char* key) {
    return ObjectFromVariant<IUnknown>(field(copy.get(), key)).as<IXMLDOMNode>();
  };
  // Both writes go through the copy. The first shows up in the original image because the node is
  // shared, the second leaves the original data element empty.
  node("~image")->put_text(com::ComBSTR("shared"));
  node("data")->put_text(com::ComBSTR("own"));
  EXPECT_EQ("<image>shared</image>", xmlOf(image.get()));
  EXPECT_EQ("<data/>", xmlOf(data.get()));
  EXPECT_EQ("<data>own</data>", xmlOf(node("data").get()));
  EXPECT_FALSE(hasField(copy.get(), "plain"));
}

// The record is reachable from itself by three routes: "self" and both list elements. The copy has
// to lead all three back to the new root, neither recursing without end nor pointing into the
// source.
TEST_F(TreeCopy, RecordHoldingItselfCopiesAndClearsToTheEnd) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("loop"));
  record->putref_subItem(com::ComBSTR("self"), record.get());
  const auto list = NewSubCollection(record.get(), "list");
  list->Add(record.get());
  list->Add(record.get());

  const auto copy = CopyObject(record.get()).as<IBrevic>();
  ASSERT_TRUE(copy);
  EXPECT_FALSE(sameObject(record.get(), copy.get()));
  EXPECT_TRUE(sameObject(copy.get(), subItem(copy.get(), "self").get()));
  ComPtr<IBrevics> copiedList;
  ASSERT_EQ(S_OK, copy->get_subCollection(com::ComBSTR("list"), copiedList.put()));
  EXPECT_TRUE(sameObject(copy.get(), itemAt(copiedList.get(), 0).get()));
  EXPECT_TRUE(sameObject(copy.get(), itemAt(copiedList.get(), 1).get()));

  // Both trees hold themselves; clearing breaks the cycles, so nothing leaks.
  ClearItemTree(record.get());
  ClearItemTree(copy.get());
  EXPECT_EQ(0, sizeOf(record.get()));
  EXPECT_EQ(0, sizeOf(copy.get()));
  EXPECT_EQ(2, countOf(list.get()));  // elements stay in their collection, emptied
}

TEST_F(TreeCopy, BudgetSharesTheObjectsBeyondIt) {
  const auto root = CreateBrevic();
  const auto first = NewChildItem(root.get(), "a");
  const auto second = NewChildItem(root.get(), "b");
  // The root counts towards the budget of 2: root and "a" use it up, so "b" enters the copy as the
  // original object.
  const auto copy = CopyObject(root.get(), 2).as<IBrevic>();
  EXPECT_FALSE(sameObject(first.get(), subItem(copy.get(), "a").get()));
  EXPECT_TRUE(sameObject(second.get(), subItem(copy.get(), "b").get()));
  // A later copy starts afresh.
  const auto full = CopyObject(root.get()).as<IBrevic>();
  EXPECT_FALSE(sameObject(second.get(), subItem(full.get(), "b").get()));
}

// The last argument chooses between copying (false) and moving (true). The steps build on one
// another, so their order matters: the first copy fills the target, and the later move empties the
// source.
TEST_F(TreeCopy, CopyAndMoveKeys) {
  const auto from = CreateBrevic();
  const auto to = CreateBrevic();
  setField(from.get(), "x", ComVariant(1));
  const auto nested = NewChildItem(from.get(), "sub");
  EXPECT_TRUE(CopyKeys(from.get(), to.get(), false));
  EXPECT_EQ(2, sizeOf(from.get()));
  EXPECT_EQ(1, field(to.get(), "x").lVal);
  EXPECT_FALSE(sameObject(nested.get(), subItem(to.get(), "sub").get()));
  // A missing source key must not leave an empty entry in the target.
  CopyKey("missing", from.get(), to.get(), true);
  EXPECT_FALSE(hasField(to.get(), "missing"));
  EXPECT_TRUE(CopyKeys(from.get(), from.get(), true));  // onto itself: nothing lost
  EXPECT_EQ(2, sizeOf(from.get()));
  // The target already holds "x" and "sub" from the first copy, so this move also covers keys that
  // exist on both sides.
  EXPECT_TRUE(CopyKeys(from.get(), to.get(), true));
  EXPECT_EQ(0, sizeOf(from.get()));
  EXPECT_FALSE(CopyKeys(nullptr, to.get(), false));
  EXPECT_EQ(VT_UNKNOWN, CopyValue(VariantFromObject(to.get())).vt);
  // The temporary variant lives until the end of the full expression, which keeps punkVal usable
  // during the comparison.
  EXPECT_FALSE(sameObject(to.get(), CopyValue(VariantFromObject(to.get())).punkVal));
  EXPECT_EQ(7, CopyValue(ComVariant(7)).lVal);
}

TEST_F(TreeCopy, MoveKeysByPathMovesIntoCreatedRecordsAndRefusesItsOwnInside) {
  const auto root = CreateBrevic();
  const auto source = NewChildItem(NewChildItem(root.get(), "a").get(), "b");
  setField(source.get(), "x", ComVariant(1));

  // Neither "c" nor "d" exists yet, so both records are created on the way. With false the source
  // keeps its value, hence "x" is found under both paths.
  MoveKeysByPath(root.get(), "a|b", "c|d", false);
  EXPECT_EQ(1, GetValueByPath(root.get(), "c|d|x").lVal);
  EXPECT_EQ(1, GetValueByPath(root.get(), "a|b|x").lVal);

  // The target would lie inside the record being moved, so removing the source would take the
  // result with it.
  MoveKeysByPath(root.get(), "a|b", "a|b|inner", true);  // into itself: refused
  MoveKeysByPath(root.get(), "a|b", "a|b", true);        // onto itself: refused
  EXPECT_EQ(1, GetValueByPath(root.get(), "a|b|x").lVal);

  // A move takes the record "b" itself out of its parent, not just the keys in it.
  MoveKeysByPath(root.get(), "a|b", "e", true);
  EXPECT_EQ(1, GetValueByPath(root.get(), "e|x").lVal);
  EXPECT_FALSE(subItem(subItem(root.get(), "a").get(), "b"));

  MoveKeysByPath(root.get(), "none", "f", true);  // no source: nothing happens
  EXPECT_FALSE(hasField(root.get(), "f"));
}

TEST_F(TreeCopy, RenameKeyRefusesBadNamesMissingAndTakenKeys) {
  ui::ScriptedUiService service;
  // Declared after the service, so it is destroyed first and the service outlives the scope that
  // refers to it.
  const ui::ServiceScope scope(service);
  const auto record = CreateBrevic();
  setField(record.get(), "old", ComVariant(1));
  setField(record.get(), "taken", ComVariant(2));

  // The answer has to be scripted before the call that opens the box.
  service.expectMessageBox(IDOK);
  EXPECT_FALSE(RenameKey(record.get(), "old", "~x", true));
  service.expectMessageBox(IDOK);
  EXPECT_FALSE(RenameKey(record.get(), "old", "", true));
  // Must be an ASSERT, because the lines below index both boxes.
  ASSERT_EQ(2u, service.messageBoxes().size());
  EXPECT_EQ("Characters '~|[]' are forbidden in key names", service.messageBoxes()[0].text);
  EXPECT_EQ("", service.messageBoxes()[0].caption);
  EXPECT_EQ(MB_OK, service.messageBoxes()[0].type);
  EXPECT_EQ("No empty key", service.messageBoxes()[1].text);

  EXPECT_FALSE(RenameKey(record.get(), "missing", "new", true));
  EXPECT_FALSE(hasField(record.get(), "new"));
  EXPECT_FALSE(RenameKey(record.get(), "old", "taken", true));
  EXPECT_EQ(2, field(record.get(), "taken").lVal);
  EXPECT_FALSE(RenameKey(nullptr, "old", "new", true));
  // After all the refusals the record still has its two keys, so no attempt left a half-finished
  // rename behind.
  EXPECT_EQ(2, sizeOf(record.get()));

  // With false as the last argument the name check is skipped, so the "~x" refused above is
  // accepted, and the value 1 moves to the new key.
  EXPECT_TRUE(RenameKey(record.get(), "old", "~x", false));
  EXPECT_EQ(1, field(record.get(), "~x").lVal);
  EXPECT_FALSE(hasField(record.get(), "old"));
}

TEST_F(TreeCopy, RemoveEmptySubItemsKeepsFilledRecordsAndCollections) {
  const auto record = CreateBrevic();
  NewChildItem(record.get(), "empty");
  setField(NewChildItem(record.get(), "full").get(), "x", ComVariant(1));
  // This collection has no elements, yet it must survive: emptiness counts against records, not
  // collections.
  NewSubCollection(record.get(), "list");
  setField(record.get(), "n", ComVariant(1));
  RemoveEmptySubItems(record.get());
  EXPECT_FALSE(hasField(record.get(), "empty"));
  EXPECT_TRUE(hasField(record.get(), "full"));
  EXPECT_TRUE(hasField(record.get(), "list"));
  EXPECT_TRUE(hasField(record.get(), "n"));
}

}  // namespace
