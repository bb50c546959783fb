/*
 * Checks the helpers that create records and collections, tell COM objects apart, and read or
 * write typed fields. The tests mostly act through one helper and then look at the record through
 * the plain field calls, so that a helper is not judged by its own counterpart. Missing keys, null
 * parents and values out of range are tested beside the normal cases. The batch test runs the same
 * steps on a module record and on a foreign one, which must end up alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataLayerTesting.h"
#include "com/errorinfo.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/FieldBatch.h"

namespace {

using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

using BrevicObjects = data_util::testing::WithBrevicModule;

TEST_F(BrevicObjects, DispatchKindTellsRecordCollectionNodeAndNone) {
  const auto record = CreateBrevic();
  const auto collection = CreateBrevics();
  const auto node = elementOf("<a/>");
  // An error info object is a real COM object that is neither record, collection nor XML node, so
  // it has to give KIND_NONE just as null does.
  ComPtr<ICreateErrorInfo> other;
  ASSERT_EQ(S_OK, CreateErrorInfo(other.put()));

  ComPtr<IBrevic> asRecord;
  ComPtr<IBrevics> asCollection;
  ComPtr<IXMLDOMNode> asNode;
  EXPECT_EQ(KIND_RECORD, DispatchKind(record.get(), &asRecord, &asCollection, &asNode));
  EXPECT_TRUE(asRecord);
  EXPECT_EQ(KIND_COLLECTION, DispatchKind(collection.get(), &asRecord, &asCollection, &asNode));
  EXPECT_TRUE(asCollection);
  EXPECT_EQ(KIND_NODE, DispatchKind(node.get(), &asRecord, &asCollection, &asNode));
  EXPECT_TRUE(sameObject(node.get(), asNode.get()));
  EXPECT_EQ(KIND_NONE, DispatchKind(other.get()));
  EXPECT_EQ(KIND_NONE, DispatchKind(nullptr));
  EXPECT_TRUE(ElementFromObject(node.get()));
  EXPECT_FALSE(ElementFromObject(record.get()));
}

TEST_F(BrevicObjects, ChildCreationStoresUnderTheKeyAndReplaces) {
  const auto parent = CreateBrevic();
  setField(parent.get(), "x", ComVariant(1.5));
  // The key already holds 1.5; the new child takes its place, so the size checked below is still
  // 1.
  const auto child = NewChildItem(parent.get(), "x");
  EXPECT_TRUE(sameObject(child.get(), subItem(parent.get(), "x").get()));
  // An empty key gives a child that is not stored in the parent.
  const auto loose = NewChildItem(parent.get(), "");
  EXPECT_TRUE(loose);
  EXPECT_EQ(1, sizeOf(parent.get()));
  EXPECT_FALSE(NewChildItem(nullptr, "x"));

  const auto first = NewSubCollection(parent.get(), "list");
  // The item makes the first collection non-empty, so the count of 0 below proves that the second
  // is a new one.
  AppendNewItem(first.get());
  const auto second = NewSubCollection(parent.get(), "list");
  EXPECT_EQ(0, countOf(second.get()));
  EXPECT_FALSE(sameObject(first.get(), second.get()));
  EXPECT_FALSE(AppendNewItem(nullptr));
}

TEST_F(BrevicObjects, HasSubItemReplacesANonRecordOnlyWhenAskedToCreate) {
  const auto record = CreateBrevic();
  setField(record.get(), "x", ComVariant(2.0));
  EXPECT_FALSE(HasSubItem(record.get(), "x", false));
  // Without the create flag the number under the key has to survive the question.
  EXPECT_EQ(2.0, field(record.get(), "x").dblVal);
  EXPECT_TRUE(HasSubItem(record.get(), "x", true));
  EXPECT_TRUE(subItem(record.get(), "x"));
  EXPECT_TRUE(HasSubItem(record.get(), "x", false));
}

TEST_F(BrevicObjects, TypedFieldsConvertAndLeaveMissingValuesAlone) {
  const auto record = CreateBrevic();
  // A number stored as text is converted on reading.
  setField(record.get(), "d", ComVariant("2.5"));
  setField(record.get(), "big", ComVariant(40000.0));
  setField(record.get(), "neg", ComVariant(-7.0));
  double d = -1.0;
  int s = -1;
  EXPECT_TRUE(GetFieldDouble(record.get(), "d", d));
  EXPECT_EQ(2.5, d);
  EXPECT_FALSE(GetFieldDouble(record.get(), "none", d));
  // A missing field returns false and leaves the variable as it was, so callers can set a default
  // beforehand.
  EXPECT_EQ(2.5, d);
  EXPECT_TRUE(GetFieldShort(record.get(), "neg", s));
  EXPECT_EQ(-7, s);
  try {
    // 40000 is above 32767, the largest short. The int target could hold it, but the call still
    // fails with an overflow and leaves -7 in place.
    GetFieldShort(record.get(), "big", s);
    FAIL() << "no overflow";
  } catch (const com::ComError& error) {
    EXPECT_EQ(DISP_E_OVERFLOW, error.hr());
  }
  EXPECT_EQ(-7, s);

  PutFieldShort(record.get(), "s", 12);
  EXPECT_EQ(VT_I2, field(record.get(), "s").vt);
  const double values[] = {1.0, 2.0, 3.0, 4.0};
  const LONG longs[] = {5, 6};
  // The last argument is an index into the array, so 3 picks 4.0.
  PutFieldDoubleAt(record.get(), "at", values, 3);
  PutFieldLongAt(record.get(), "long", longs, 1);
  // A null array stores nothing and is no error, whereas a null record throws.
  PutFieldDoubleAt(record.get(), "none", nullptr, 3);
  EXPECT_EQ(4.0, field(record.get(), "at").dblVal);
  EXPECT_EQ(VT_I4, field(record.get(), "long").vt);
  EXPECT_EQ(6, field(record.get(), "long").lVal);
  EXPECT_FALSE(hasField(record.get(), "none"));
  EXPECT_THROW(PutFieldDouble(nullptr, "x", 1.0), com::ComError);

  EXPECT_FALSE(HasLocation(record.get()));
  // Only the presence of the field counts, so even the number 0 makes a location.
  PutFieldDouble(record.get(), "location", 0.0);
  EXPECT_TRUE(HasLocation(record.get()));
  EXPECT_TRUE(IsMetaKey("~title"));
  EXPECT_FALSE(IsMetaKey("title~"));
}

TEST_F(BrevicObjects, VariantsCarryObjectsByIdentity) {
  const auto record = CreateBrevic();
  const ComVariant wrapped = VariantFromObject(record.get());
  EXPECT_EQ(VT_UNKNOWN, wrapped.vt);
  EXPECT_TRUE(sameObject(record.get(), ObjectFromVariant<IUnknown>(wrapped).get()));
  EXPECT_TRUE(ObjectFromVariant<IDispatch>(wrapped));

  // The reference variant points at this pointer variable and holds no count of its own, so both
  // the variable and the wrapped variant must outlive it.
  IUnknown* raw = wrapped.punkVal;
  VARIANT reference{};
  reference.vt = VT_UNKNOWN | VT_BYREF;
  reference.ppunkVal = &raw;
  EXPECT_TRUE(sameObject(record.get(), ObjectFromVariant<IUnknown>(reference).get()));
  EXPECT_FALSE(ObjectFromVariant<IUnknown>(ComVariant("text")));
  ComPtr<ICreateErrorInfo> plain;
  ASSERT_EQ(S_OK, CreateErrorInfo(plain.put()));
  // This object has no IDispatch, so the query gives null and no exception.
  EXPECT_FALSE(ObjectFromVariant<IDispatch>(ComVariant(static_cast<IUnknown*>(plain.get()))));
}

TEST_F(BrevicObjects, ClassesNobodyServesFailWithTheirCode) {
  try {
    CreateDataConnection();
    FAIL() << "a data connection was created";
  } catch (const com::ComError& error) {
    // The registry of the test run received the Brevic module alone, so no server is found for
    // this class.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, error.hr());
  }
}

TEST_F(BrevicObjects, FieldBatchLeavesWhatPutFieldInTurnWouldForEitherKindOfRecord) {
  std::vector<com::ComBSTR> numbered;
  for (int i = 0; i < 20; ++i) numbered.emplace_back("k" + std::to_string(100 + i));
  const com::ComBSTR a("a"), b("b"), refused("x|y");
  // The module record can take many fields in one call and the foreign one cannot, so both ways of
  // storing are covered.
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "a foreign record" : "a module record");
    const auto record = foreign ? foreignRecord() : CreateBrevic();
    setField(record.get(), "b", ComVariant("old"));
    {
      FieldBatch batch(record.get());
      batch.add(b, ComVariant("new"));
      batch.add(a, ComVariant(1.5));
      // More than a batch holds at once: it stores the first part on its own.
      for (int i = 0; i < 20; ++i) batch.add(numbered[static_cast<std::size_t>(i)], ComVariant(i));
      // "a" was added before with 1.5. The later value has to win although other keys, and a store
      // in between, separate the two.
      batch.add(a, ComVariant(2.5));
      batch.store();
    }
    // 20 numbered keys plus "a" and "b"; the repeated "a" and the existing "b" add nothing. Key
    // k107 holds 7.
    EXPECT_EQ(22, sizeOf(record.get()));
    EXPECT_EQ("new", field(record.get(), "b").toString());
    EXPECT_EQ(2.5, field(record.get(), "a").dblVal);
    EXPECT_EQ(7, field(record.get(), "k107").lVal);

    FieldBatch bad(record.get());
    // Adding the key raises nothing here; the refusal comes from store, which must leave the
    // record's 22 fields as they were.
    bad.add(refused, ComVariant("lost"));
    try {
      bad.store();
      ADD_FAILURE() << "a refused key was stored";
    } catch (const com::ComError& error) {
      EXPECT_EQ(E_INVALIDARG, error.hr());
    }
    EXPECT_FALSE(hasField(record.get(), "x|y"));
    EXPECT_EQ(22, sizeOf(record.get()));
  }
  EXPECT_THROW(FieldBatch(nullptr), com::ComError);
}

}  // namespace
