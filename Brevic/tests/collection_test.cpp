/*
 * Exercises a collection of records through its COM methods: positions, enumeration, null items,
 * keys and values across records, appending and the trace dump. numbered builds collections whose
 * records can be told apart by their "name", and enumerated reads those numbers back from the
 * cursor onwards. The collection and its enumerator share that cursor, so the order of Reset, Skip
 * and walks matters within a test.
 */
#include <gtest/gtest.h>

#include "BrevicTesting.h"
#include "CBrevic.h"
#include "CBrevics.h"
#include "com/safearray.h"

namespace brevic {
namespace {

using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;
using testing::arrayTexts;
using testing::recordWithKeys;

ComPtr<IBrevics> newCollection() { return com::makeObject<CBrevics>(); }

// Adds no reference, so the result is good only while something else holds the record.
IDispatch* asDispatch(const ComPtr<IBrevic>& record) { return record.get(); }

// A collection of records whose field "name" is 0, 1, ...
ComPtr<IBrevics> numbered(int count) {
  auto collection = newCollection();
  for (int i = 0; i < count; ++i) {
    ComPtr<IBrevic> record = com::makeObject<CBrevic>();
    record->put_Field(ComBSTR("name"), ComVariant(int32_t{i}));
    collection->Add(asDispatch(record));
  }
  return collection;
}

// The "name" of every element, read through IEnumVARIANT from the cursor on.
std::vector<int> enumerated(IEnumVARIANT* walker, int limit = 100) {
  std::vector<int> names;
  ComVariant item;
  ULONG fetched = 0;
  // The limit is tested before Next, so a limit of 1 leaves the cursor right behind the element
  // read. The default of 100 keeps a walk that never reports its end from hanging the test.
  while (limit-- > 0 && walker->Next(1, item.put(), &fetched) == S_OK) {
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(VT_UNKNOWN, item.vt);
    const auto record = ComPtr<IUnknown>(item.punkVal).as<IBrevic>();
    ComVariant name;
    record->get_Field(ComBSTR("name"), name.put());
    names.push_back(name.lVal);
  }
  return names;
}

LONG countOf(const ComPtr<IBrevics>& collection) {
  // No real count is -1, so a call that fails without setting the value shows up in the
  // comparison.
  LONG count = -1;
  collection->get_Count(&count);
  return count;
}

TEST(Collection, PositionsAreCheckedForItemRemoveAndInsert) {
  const auto collection = numbered(2);
  ComPtr<IDispatch> item;
  // Two elements have positions 0 and 1, which makes 2 the first invalid one.
  EXPECT_EQ(E_INVALIDARG, collection->Item(2, item.put()));
  EXPECT_EQ(E_INVALIDARG, collection->Item(-1, item.put()));
  EXPECT_EQ(E_INVALIDARG, collection->Remove(2));
  EXPECT_EQ(2, countOf(collection));

  const ComPtr<IBrevic> front = recordWithKeys({"front"});
  const ComPtr<IBrevic> back = recordWithKeys({"back"});
  // Insert accepts one position more than Item does: with two elements, 2 adds at the end and 3 is
  // refused.
  EXPECT_EQ(E_INVALIDARG, collection->Insert(asDispatch(back), 3));
  EXPECT_EQ(2, countOf(collection));
  ASSERT_EQ(S_OK, collection->Insert(asDispatch(back), 2));
  ASSERT_EQ(S_OK, collection->Insert(asDispatch(front), 0));
  ASSERT_EQ(S_OK, collection->Item(0, item.put()));
  EXPECT_EQ(asDispatch(front), item.get());
  // The insertion at 0 moved this record from position 2 to 3.
  ASSERT_EQ(S_OK, collection->Item(3, item.put()));
  EXPECT_EQ(asDispatch(back), item.get());

  ASSERT_EQ(S_OK, collection->Remove(0));
  ASSERT_EQ(S_OK, collection->Item(0, item.put()));
  EXPECT_NE(asDispatch(front), item.get());
  EXPECT_EQ(S_OK, collection->RemoveAll());
  EXPECT_EQ(0, countOf(collection));
}

TEST(Collection, EnumeratesInOrderWithOneSharedCursor) {
  const auto collection = numbered(3);
  const auto walker = collection.as<IEnumVARIANT>();
  ASSERT_TRUE(walker);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), enumerated(walker.get()));
  ComVariant end;
  end.vt = VT_I4;
  // Differs from the expected 0, so a count that Next left untouched would show.
  ULONG fetched = 7;
  EXPECT_EQ(S_FALSE, walker->Next(1, end.put(), &fetched));
  EXPECT_EQ(VT_EMPTY, end.vt);
  EXPECT_EQ(0u, fetched);
  VARIANT two[2];
  // Asking for two elements at once is an invalid argument, not S_FALSE, even though the walk is
  // at its end.
  EXPECT_EQ(E_INVALIDARG, walker->Next(2, two, &fetched));
  ComPtr<IEnumVARIANT> clone;
  EXPECT_EQ(E_NOTIMPL, walker->Clone(clone.put()));

  // _NewEnum restarts the walk that is under way: the collection is its own enumerator.
  ASSERT_EQ(S_OK, collection->Reset());
  // Leaves the cursor between elements 0 and 1, so the complete list further down can only come
  // from get__NewEnum having reset it.
  EXPECT_EQ(std::vector<int>{0}, enumerated(walker.get(), 1));
  ComPtr<IUnknown> fresh;
  ASSERT_EQ(S_OK, collection->get__NewEnum(fresh.put()));
  // COM identity is decided on IUnknown pointers, so the collection is queried for that interface
  // before comparing.
  EXPECT_EQ(collection.as<IUnknown>().get(), fresh.get());
  EXPECT_EQ((std::vector<int>{0, 1, 2}), enumerated(walker.get()));
}

TEST(Collection, SkipToTheEndExactlySucceedsAndPastItFails) {
  const auto collection = numbered(3);
  const auto walker = collection.as<IEnumVARIANT>();
  collection->Reset();
  // One step through the collection and two through the enumerator reach the end of three elements
  // only if both move the same cursor.
  EXPECT_EQ(S_OK, collection->Skip(1));
  EXPECT_EQ(S_OK, walker->Skip(2));  // exactly the two that remain
  EXPECT_TRUE(enumerated(walker.get()).empty());
  collection->Reset();
  EXPECT_EQ(S_OK, collection->Skip(1));
  EXPECT_EQ(std::vector<int>{1}, enumerated(walker.get(), 1));
  // After one skipped and one read element a single one remains, so skipping 2 goes too far. The
  // failed call still leaves the cursor at the end, as the empty walk shows.
  EXPECT_EQ(E_INVALIDARG, collection->Skip(2));
  EXPECT_TRUE(enumerated(walker.get()).empty());
}

TEST(Collection, NullItemsAreStoredButNeverHandedOut) {
  const auto collection = numbered(1);
  ASSERT_EQ(S_OK, collection->Add(nullptr));
  // The order is now null, record, null, so the walk below meets a null both before and after the
  // record.
  ASSERT_EQ(S_OK, collection->Insert(nullptr, 0));
  EXPECT_EQ(3, countOf(collection));
  ComPtr<IDispatch> item;
  EXPECT_EQ(E_INVALIDARG, collection->Item(0, item.put()));
  collection->Reset();
  // Nulls are passed over; a walk that stopped at the first one would give an empty list.
  EXPECT_EQ(std::vector<int>{0}, enumerated(collection.as<IEnumVARIANT>().get()));
  ComVariant names;
  ASSERT_EQ(S_OK, collection->Values(ComBSTR("name"), names.put()));
  ComVariant keys;
  EXPECT_EQ(S_OK, collection->CommonKeys(keys.put()));
  // A null item does not count as a record without keys, which would leave no key in common.
  EXPECT_EQ(std::vector<std::string>{"name"}, arrayTexts(keys));
  testing::TraceCapture trace;
  // The dump's text is not compared here, only that null items do not make it fail.
  EXPECT_EQ(S_OK, collection->diag(0));
}

TEST(Collection, CommonKeysKeepTheFirstRecordsOrder) {
  const auto collection = newCollection();
  // The last record names the shared keys as c, b, so the expected b, c cannot have been taken
  // from its order.
  for (auto keys : {recordWithKeys({"a", "b", "c"}), recordWithKeys({"b", "c", "d"}), recordWithKeys({"c", "b"})})
    collection->Add(asDispatch(keys));
  ComVariant common;
  ASSERT_EQ(S_OK, collection->CommonKeys(common.put()));
  EXPECT_EQ((std::vector<std::string>{"b", "c"}), arrayTexts(common));

  ComVariant none;
  none.vt = VT_I4;
  // Without records the result is S_FALSE and an empty variant, not an array of length 0.
  EXPECT_EQ(S_FALSE, newCollection()->CommonKeys(none.put()));
  EXPECT_EQ(VT_EMPTY, none.vt);
  EXPECT_EQ(E_INVALIDARG, collection->CommonKeys(nullptr));
}

TEST(Collection, ValuesMarkRecordsWithoutTheKey) {
  const auto collection = newCollection();
  for (auto keys : {recordWithKeys({"k"}), recordWithKeys({"other"}), recordWithKeys({"k"})})
    collection->Add(asDispatch(keys));
  ComVariant values;
  ASSERT_EQ(S_OK, collection->Values(ComBSTR("k"), values.put()));
  // The marker only says that the middle element is no string; its exact type and code are checked
  // below.
  EXPECT_EQ((std::vector<std::string>{"k", "<not text>", "k"}), arrayTexts(values));
  LONG middle = 1;
  ComVariant missing;
  SafeArrayGetElement(values.parray, &middle, &missing);
  EXPECT_EQ(VT_ERROR, missing.vt);
  EXPECT_EQ(E_INVALIDARG, missing.scode);

  ComVariant empty;
  // Unlike CommonKeys, an empty collection succeeds here and gives an array without elements.
  ASSERT_EQ(S_OK, newCollection()->Values(ComBSTR("k"), empty.put()));
  EXPECT_EQ(VT_ARRAY | VT_VARIANT, empty.vt);
  EXPECT_TRUE(arrayTexts(empty).empty());
}

TEST(Collection, AppendCopiesTheReferencesOnceEvenFromItself) {
  const auto collection = numbered(2);
  // Only the two elements present at the start may be copied; a loop that followed the growing
  // count would never end.
  ASSERT_EQ(S_OK, collection->Append(collection.get()));
  EXPECT_EQ(4, countOf(collection));
  ComPtr<IDispatch> first, third;
  collection->Item(0, first.put());
  collection->Item(2, third.put());
  // Position 2 holds the copy of position 0, and equal pointers show that the record is shared,
  // not cloned.
  EXPECT_EQ(first.get(), third.get());

  const auto other = numbered(1);
  ASSERT_EQ(S_OK, collection->Append(other.get()));
  EXPECT_EQ(5, countOf(collection));
  EXPECT_EQ(1, countOf(other));
  EXPECT_EQ(E_POINTER, collection->Append(nullptr));
}

TEST(Collection, DiagDumpsEachRecordIndentedWithABlankLineAfter) {
  const auto collection = numbered(2);
  collection->put_Info(ComVariant("Points"));
  // A collection that holds itself through one of its records is dumped once.
  ComPtr<IBrevic> holder = recordWithKeys({});
  holder->putref_subCollection(ComBSTR("loop"), collection.get());
  collection->Add(asDispatch(holder));

  testing::TraceCapture trace;
  EXPECT_EQ(S_OK, collection->diag(0));
  // The "loop" line has nothing nested under it, because its collection is the one already being
  // dumped. The second line end after each record is the blank line.
  EXPECT_EQ("Brevic  Points\n\tname  0\n\n\tname  1\n\n\tloop\n\n", trace.text());
  // The collection and the holder refer to each other; emptying the holder breaks that cycle so
  // that both can be released.
  holder->RemoveAll();
}

}  // namespace
}  // namespace brevic
