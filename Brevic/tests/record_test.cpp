/*
 * Checks a record through its COM interfaces: a set of fields kept in key order, each holding a
 * variant. Fields go in one at a time through put_Field or many at once through TakeFields, and
 * come out as copies, by position, or in place through ViewFields. The tests also cover edits to
 * single tokens of a text field, nested records and collections, and the dump that diag writes.
 * Results are often preset to a value the call should not give, so that one left unwritten shows.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

ComPtr<IBrevic> newRecord() { return com::makeObject<CBrevic>(); }

// A missing field is reported in the value, not in the call's result: the getter returns S_OK and
// the variant holds the error code E_INVALIDARG.
void expectNotFound(const VARIANT& value) {
  EXPECT_EQ(VT_ERROR, value.vt);
  EXPECT_EQ(E_INVALIDARG, value.scode);
}

// Checks the type before touching bstrVal, which shares its storage with the other value members.
// A value of another type then shows up as a plain mismatch.
std::string text(const VARIANT& value) { return value.vt == VT_BSTR ? com::toUtf8(value.bstrVal) : "<not text>"; }

// Order follows the code units, so capitals come before small letters: A is 0x41, B 0x42, a 0x61,
// b 0x62 and ~ 0x7E. Each field holds its own key as text, which lets the loop check that keys and
// values stay paired.
TEST(Record, WalksKeysByUtf16CodeUnit) {
  const auto record = recordWithKeys({"b", "A", "a", "B", "~x"});
  const char* expected[] = {"A", "B", "a", "b", "~x"};
  for (LONG i = 0; i < 5; ++i) {
    ComBSTR key;
    ASSERT_EQ(S_OK, record->get_KeyAt(i, key.put()));
    EXPECT_EQ(expected[i], key.str());
    ComVariant value;
    ASSERT_EQ(S_OK, record->get_ValueAt(i, value.put()));
    EXPECT_EQ(expected[i], text(value));
  }
  ComBSTR key;
  // Outside the range the two accessors differ: get_KeyAt fails, while get_ValueAt succeeds with
  // the not-found value.
  EXPECT_EQ(E_INVALIDARG, record->get_KeyAt(5, key.put()));
  EXPECT_EQ(E_INVALIDARG, record->get_KeyAt(-1, key.put()));
  for (LONG outside : {5, -1}) {
    ComVariant value;
    EXPECT_EQ(S_OK, record->get_ValueAt(outside, value.put()));
    expectNotFound(value);
  }
  ComVariant keys;
  ASSERT_EQ(S_OK, record->Keys(keys.put()));
  EXPECT_EQ((std::vector<std::string>{"A", "B", "a", "b", "~x"}), arrayTexts(keys));
  EXPECT_EQ(E_INVALIDARG, record->Keys(nullptr));
}

TEST(Record, RefusesKeyPathCharactersAndReadsMissingKeysAsNotFound) {
  const auto record = newRecord();
  // The characters |, [ and ] are refused in a key when storing. Reading such a key is no error;
  // it is simply not found.
  for (const char* key : {"a|b", "[x", "x]"}) {
    EXPECT_EQ(E_INVALIDARG, record->put_Field(ComBSTR(key), ComVariant(1)));
    ComVariant value;
    EXPECT_EQ(S_OK, record->get_Field(ComBSTR(key), value.put()));
    expectNotFound(value);
  }
  LONG size = -1;
  record->get_Size(&size);
  EXPECT_EQ(0, size);
  IBrevic* nested = nullptr;
  EXPECT_EQ(E_INVALIDARG, record->newSubItem(ComBSTR("a|b"), &nested));
  EXPECT_EQ(nullptr, nested);
  // Asking for a missing nested record fails and does not create one, as the size after it shows.
  EXPECT_EQ(E_INVALIDARG, record->get_subItem(ComBSTR("missing"), &nested));
  record->get_Size(&size);
  EXPECT_EQ(0, size);
}

// COM code usually treats a null BSTR as an empty string. Here they are two keys, and the null one
// sorts first.
TEST(Record, NullAndEmptyKeysAreDifferentFields) {
  const auto record = newRecord();
  ASSERT_EQ(S_OK, record->put_Field(nullptr, ComVariant(1)));
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR(""), ComVariant(2)));
  LONG size = 0;
  record->get_Size(&size);
  EXPECT_EQ(2, size);
  ComVariant value;
  record->get_Field(nullptr, value.put());
  EXPECT_EQ(1, value.lVal);
  ComBSTR first;
  ASSERT_EQ(S_OK, record->get_KeyAt(0, first.put()));
  EXPECT_TRUE(first.isNull());
  ComBSTR second;
  ASSERT_EQ(S_OK, record->get_KeyAt(1, second.put()));
  EXPECT_FALSE(second.isNull());
}

TEST(Record, StoresDeepCopiesAndResolvesReferences) {
  const auto record = newRecord();
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
  ComVariant array;
  array.vt = VT_ARRAY | VT_UI1;
  array.parray = bytes;
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR("bytes"), array));
  // The caller's array is changed after the put. A new vector is filled with zeros, so the stored
  // copy must still read 0 at index 1, not 9.
  LONG at = 1;
  uint8_t changed = 9;
  SafeArrayPutElement(bytes, &at, &changed);

  int32_t callerValue = 5;
  VARIANT reference;
  reference.vt = VT_I4 | VT_BYREF;
  reference.plVal = &callerValue;
  // A by-reference value is read at the time of the put and stored as a plain VT_I4, so the later
  // change to 6 does not reach the record.
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR("number"), reference));
  callerValue = 6;

  ComVariant stored;
  record->get_Field(ComBSTR("bytes"), stored.put());
  ASSERT_EQ(VT_ARRAY | VT_UI1, stored.vt);
  EXPECT_NE(bytes, stored.parray);
  uint8_t element = 1;
  SafeArrayGetElement(stored.parray, &at, &element);
  EXPECT_EQ(0, element);

  ComVariant number;
  record->get_Field(ComBSTR("number"), number.put());
  EXPECT_EQ(VT_I4, number.vt);
  EXPECT_EQ(5, number.lVal);
}

TEST(Record, FailedCopyKeepsTheOldValueAndReportsTheFailure) {
  const auto record = newRecord();
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR("k"), ComVariant("old")));
  VARIANT broken{};
  broken.vt = 0x0FFF;  // no type the copy knows
  // The value has to be copied before the field is touched: a failed copy neither loses the old
  // value nor leaves an empty field under a new key.
  EXPECT_TRUE(FAILED(record->put_Field(ComBSTR("k"), broken)));
  EXPECT_TRUE(FAILED(record->put_Field(ComBSTR("new"), broken)));
  ComVariant value;
  record->get_Field(ComBSTR("k"), value.put());
  EXPECT_EQ("old", text(value));
  LONG exists = 1;
  record->ExistsField(ComBSTR("new"), &exists);
  EXPECT_EQ(0, exists);
}

// The values of a call that takes many fields: the caller's until taken.
template <std::size_t N>
std::array<VARIANT, N> heldValues(std::array<ComVariant, N> values) {
  // detach hands each value over to the raw array, which frees nothing by itself. Whatever the
  // callee does not take must be released with clearAll.
  std::array<VARIANT, N> held;
  for (std::size_t i = 0; i < N; ++i) held[i] = values[i].detach();
  return held;
}

template <std::size_t N>
void clearAll(std::array<VARIANT, N>& values) {
  // Values already taken are VT_EMPTY, and clearing a by-reference value does not touch what it
  // points to, so the whole array can be cleared whatever was taken.
  for (VARIANT& value : values) VariantClear(&value);
}

TEST(Record, TakesManyFieldsAtOnceAsPutFieldInTurnStoresThem) {
  const auto record = newRecord();
  const auto fields = record.as<IBrevicFields>();
  ASSERT_TRUE(fields);
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR("b"), ComVariant("old")));
  int32_t callerValue = 5;
  // The key c appears twice, with 1 and then 3. As with puts in turn the later value wins, so five
  // entries give four fields, and b replaces its old text.
  const std::array<ComBSTR, 5> keys{ComBSTR("c"), ComBSTR("b"), ComBSTR("a"), ComBSTR("ref"), ComBSTR("c")};
  auto values = heldValues<5>({ComVariant(1), ComVariant("new"), ComVariant(2.5), ComVariant(), ComVariant(3)});
  values[3].vt = VT_I4 | VT_BYREF;
  values[3].plVal = &callerValue;
  std::array<BSTR, 5> keyTexts;
  // These are borrowed pointers; keys has to outlive them.
  for (std::size_t i = 0; i < 5; ++i) keyTexts[i] = keys[i].get();

  ASSERT_EQ(S_OK, fields->TakeFields(5, keyTexts.data(), values.data()));
  // A taken value is moved out, leaving VT_EMPTY behind. That holds for the first c as well,
  // although its value was then replaced.
  for (const std::size_t taken : {0, 1, 2, 4}) EXPECT_EQ(VT_EMPTY, values[taken].vt) << taken;
  EXPECT_EQ(VT_I4 | VT_BYREF, values[3].vt);  // copied, still the caller's reference
  callerValue = 6;
  ComVariant keyList;
  ASSERT_EQ(S_OK, record->Keys(keyList.put()));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "ref"}), arrayTexts(keyList));
  const std::pair<const char*, std::string> expected[] = {{"a", "2.5"}, {"b", "new"}, {"c", "3"}, {"ref", "5"}};
  for (const auto& [key, value] : expected) {
    ComVariant stored;
    record->get_Field(ComBSTR(key), stored.put());
    EXPECT_EQ(value, stored.toString()) << key;
  }
  clearAll(values);
}

TEST(Record, TakingManyFieldsRefusesWhatPutFieldRefuses) {
  const auto record = recordWithKeys({"k"});
  const auto fields = record.as<IBrevicFields>();
  const ComBSTR good("good"), bad("x|y"), other("other");
  // A refused key stores nothing and leaves every value with the caller.
  BSTR keys[] = {good.get(), bad.get()};
  auto values = heldValues<2>({ComVariant("one"), ComVariant("two")});
  // The refused key is the second one, yet the first value is still the caller's, so all keys are
  // checked before any value is taken.
  EXPECT_EQ(E_INVALIDARG, fields->TakeFields(2, keys, values.data()));
  EXPECT_EQ(VT_BSTR, values[0].vt);
  EXPECT_EQ(VT_BSTR, values[1].vt);
  LONG size = 0;
  record->get_Size(&size);
  EXPECT_EQ(1, size);
  // A value that does not copy fails the call there.
  VariantClear(&values[1]);
  // The string was released first, since overwriting the type would otherwise lose the only way to
  // free it.
  values[1].vt = 0x0FFF;
  BSTR valueKeys[] = {good.get(), other.get()};
  // Unlike a bad key, a bad value stops the call midway: the field before it stays stored and the
  // failing one is not created.
  EXPECT_TRUE(FAILED(fields->TakeFields(2, valueKeys, values.data())));
  LONG exists = 0;
  record->ExistsField(other, &exists);
  EXPECT_EQ(0, exists);
  ComVariant stored;
  record->get_Field(good, stored.put());
  EXPECT_EQ("one", text(stored));
  // Gives the broken variant a known type again, so that clearAll has nothing to free there.
  values[1].vt = VT_EMPTY;
  clearAll(values);

  // A negative count is invalid and a null array is refused when there is something to read, but a
  // count of 0 succeeds even with null arrays.
  EXPECT_EQ(E_INVALIDARG, fields->TakeFields(-1, keys, values.data()));
  EXPECT_EQ(E_POINTER, fields->TakeFields(1, nullptr, values.data()));
  EXPECT_EQ(E_POINTER, fields->TakeFields(1, keys, nullptr));
  EXPECT_EQ(S_OK, fields->TakeFields(0, nullptr, nullptr));
}

TEST(Record, TakingMoreFieldsThanASmallRecordHoldsKeepsThemInKeyOrder) {
  const auto record = newRecord();
  std::vector<ComBSTR> keys;
  std::vector<BSTR> keyTexts;
  std::vector<VARIANT> values;
  // Keys go in backwards, from f169 down to f100, so the record has to sort them itself. They all
  // have three digits, which makes text order the same as number order.
  for (int i = 69; i >= 0; --i) {
    keys.emplace_back("f" + std::to_string(100 + i));
    values.push_back(ComVariant(i).detach());
  }
  // Collected only once the vector has stopped growing, so that no pointer is left over from
  // strings moved or copied during growth.
  for (const ComBSTR& key : keys) keyTexts.push_back(key.get());
  ASSERT_EQ(S_OK, record.as<IBrevicFields>()->TakeFields(70, keyTexts.data(), values.data()));
  LONG size = 0;
  record->get_Size(&size);
  ASSERT_EQ(70, size);
  for (LONG i = 0; i < size; ++i) {
    ComBSTR key;
    record->get_KeyAt(i, key.put());
    EXPECT_EQ("f" + std::to_string(100 + i), key.str());
  }
}

TEST(Record, ViewsFieldsInPlace) {
  const auto record = newRecord();
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR("a"), ComVariant("x")));
  ASSERT_EQ(S_OK, record->put_Field(ComBSTR(""), ComVariant(1)));
  const auto fields = record.as<IBrevicFields>();
  const ComBSTR a("a"), missing("z"), empty("");
  BSTR keys[] = {a.get(), missing.get(), nullptr, empty.get()};
  // The views point at values the record owns, so they must not be cleared here. Both calls have
  // to give the same addresses, which copies would not. A missing key gives a null pointer while
  // the call still returns S_OK.
  const VARIANT* first[4] = {};
  const VARIANT* second[4] = {};
  ASSERT_EQ(S_OK, fields->ViewFields(4, keys, first));
  ASSERT_EQ(S_OK, fields->ViewFields(4, keys, second));
  ASSERT_NE(nullptr, first[0]);
  EXPECT_EQ("x", text(*first[0]));
  EXPECT_EQ(nullptr, first[1]);
  EXPECT_EQ(nullptr, first[2]);  // the null key is not the empty one
  ASSERT_NE(nullptr, first[3]);
  EXPECT_EQ(1, first[3]->lVal);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i], second[i]) << i;  // the record's own values
  EXPECT_EQ(E_POINTER, fields->ViewFields(1, keys, nullptr));
  EXPECT_EQ(E_INVALIDARG, fields->ViewFields(-1, keys, first));
}

TEST(Record, ExistsAndRemoveWorkOnExactlyOneKey) {
  const auto record = recordWithKeys({"a", "b", "c"});
  LONG exists = -7;
  record->ExistsField(ComBSTR("b"), &exists);
  EXPECT_EQ(1, exists);
  // Keys are case-sensitive, so B matches nothing. Removing a missing key gives S_FALSE, which is
  // not a failure.
  EXPECT_EQ(S_FALSE, record->Remove(ComBSTR("B")));
  EXPECT_EQ(S_OK, record->Remove(ComBSTR("b")));
  ComVariant keys;
  record->Keys(keys.put());
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), arrayTexts(keys));
  // Info is kept apart from the fields, so RemoveAll leaves it in place.
  ASSERT_EQ(S_OK, record->put_Info(ComVariant("kept")));
  EXPECT_EQ(S_OK, record->RemoveAll());
  LONG size = -1;
  record->get_Size(&size);
  EXPECT_EQ(0, size);
  ComVariant info;
  record->get_Info(info.put());
  EXPECT_EQ("kept", text(info));
}

TEST(Record, TokenAccessReadsAndEditsTheTextInPlace) {
  const auto record = newRecord();
  const ComBSTR key("line");
  // Two spaces and a tab: a run of blanks counts as one separator, so this is three tokens.
  record->put_Field(key, ComVariant("one  two\tthree"));
  SHORT count = 0;
  ASSERT_EQ(S_OK, record->tokens(key, &count));
  EXPECT_EQ(3, count);

  struct Case {
    SHORT index;
    ComVariant endIndex;
    std::string expected;
  };
  // Tokens count from 1. A range returns the text between its ends with the original blanks, -1
  // stands for the last token, and an end index that is not a number is treated like one left out.
  const Case cases[] = {
      {2, ComVariant::missing(), "two"},
      {1, ComVariant(int32_t{3}), "one  two\tthree"},
      {2, ComVariant(int32_t{-1}), "two\tthree"},
      {2, ComVariant("not a number"), "two"},
  };
  for (const auto& c : cases) {
    ComBSTR token;
    ASSERT_EQ(S_OK, record->get_Token(c.index, key, c.endIndex, token.put()));
    EXPECT_EQ(c.expected, token.str());
  }

  // Only the token's own characters are replaced; the double space and the tab around it stay.
  ASSERT_EQ(S_OK, record->put_Token(2, key, com::missingArgument(), ComBSTR("2")));
  ComVariant edited;
  record->get_Field(key, edited.put());
  EXPECT_EQ("one  2\tthree", text(edited));

  // A missing key is created, with missing tokens padded.
  ASSERT_EQ(S_OK, record->put_Token(3, ComBSTR("new"), com::missingArgument(), ComBSTR("x")));
  ComBSTR third;
  record->get_Token(3, ComBSTR("new"), com::missingArgument(), third.put());
  EXPECT_EQ("x", third.str());
  // Only token 3 was given, so token 1 reads back as the filler text.
  ComBSTR padded;
  record->get_Token(1, ComBSTR("new"), com::missingArgument(), padded.put());
  EXPECT_EQ("#N/A", padded.str());
}

TEST(Record, TokenMembersLeaveResultsAloneForMissingKeysAndRefuseOtherValues) {
  const auto record = newRecord();
  // The call succeeds without writing its result, so 42 survives. A caller that needs to notice a
  // missing key has to preset the variable.
  SHORT count = 42;
  EXPECT_EQ(S_OK, record->tokens(ComBSTR("missing"), &count));
  EXPECT_EQ(42, count);
  BSTR untouched = nullptr;
  EXPECT_EQ(S_OK, record->get_Token(1, ComBSTR("missing"), com::missingArgument(), &untouched));
  EXPECT_EQ(nullptr, untouched);

  record->put_Field(ComBSTR("number"), ComVariant(12.5));
  // Numbers are not converted to text for token access. The calls fail, and the failed edit leaves
  // the field a VT_R8.
  EXPECT_TRUE(FAILED(record->tokens(ComBSTR("number"), &count)));
  EXPECT_TRUE(FAILED(record->put_Token(1, ComBSTR("number"), com::missingArgument(), ComBSTR("x"))));
  ComVariant number;
  record->get_Field(ComBSTR("number"), number.put());
  EXPECT_EQ(VT_R8, number.vt);
  EXPECT_EQ(E_INVALIDARG, record->put_Token(0, ComBSTR("new"), com::missingArgument(), ComBSTR("x")));
  EXPECT_EQ(E_INVALIDARG, record->get_Token(0, ComBSTR("number"), com::missingArgument(), &untouched));
}

TEST(Record, NestedRecordsAndCollectionsAreTheStoredObjects) {
  const auto record = newRecord();
  record->put_Field(ComBSTR("n"), ComVariant(1));
  ComPtr<IBrevic> child;
  ASSERT_EQ(S_OK, record->newSubItem(ComBSTR("child"), child.put()));
  ComPtr<IBrevics> list;
  ASSERT_EQ(S_OK, record->newSubCollection(ComBSTR("list"), list.put()));
  const ComPtr<IBrevic> dispatched = newRecord();
  record->put_Field(ComBSTR("asDispatch"), ComVariant(static_cast<IDispatch*>(dispatched.get())));

  ComPtr<IBrevic> again;
  // Nested objects are held by reference: the getter returns the very object newSubItem created,
  // so changes made through either pointer are seen by both.
  ASSERT_EQ(S_OK, record->get_subItem(ComBSTR("child"), again.put()));
  EXPECT_EQ(child.get(), again.get());
  ComPtr<IBrevics> notACollection;
  // A nested record is no collection. The getter reports the missing interface and gives back no
  // pointer.
  EXPECT_EQ(E_NOINTERFACE, record->get_subCollection(ComBSTR("child"), notACollection.put()));
  EXPECT_EQ(nullptr, notACollection.get());
  ComPtr<IBrevics> listAgain;
  ASSERT_EQ(S_OK, record->get_subCollection(ComBSTR("list"), listAgain.put()));
  EXPECT_EQ(list.get(), listAgain.get());
  EXPECT_TRUE(FAILED(record->get_subItem(ComBSTR("n"), again.put())));
  EXPECT_EQ(E_POINTER, record->putref_subItem(ComBSTR("x"), nullptr));

  ComVariant nestedKeys;
  ASSERT_EQ(S_OK, record->SubItemKeys(nestedKeys.put()));
  // The record stored through its IDispatch pointer is not listed, and neither is the plain number
  // n.
  EXPECT_EQ((std::vector<std::string>{"child", "list"}), arrayTexts(nestedKeys));
  ComVariant none;
  ASSERT_EQ(S_OK, newRecord()->SubItemKeys(none.put()));
  // Without nested objects the result is still an array, with no elements, so callers can loop
  // over it without a special case.
  EXPECT_TRUE(arrayTexts(none).empty());
  EXPECT_EQ(VT_ARRAY | VT_VARIANT, none.vt);
}

TEST(Record, VariantHoldsTheIdentityPointer) {
  const auto record = newRecord();
  ComVariant self;
  ASSERT_EQ(S_OK, record->Variant(self.put()));
  ASSERT_EQ(VT_UNKNOWN, self.vt);
  // COM requires that asking an object for IUnknown gives the same pointer each time, so comparing
  // these pointers tells whether two references mean one object.
  EXPECT_EQ(record.as<IUnknown>().get(), self.punkVal);
}

TEST(Record, DiagWritesInfoThenFieldsWithNestedRecordsIndented) {
  const auto record = newRecord();
  record->put_Info(ComVariant("Station"));
  record->put_Field(ComBSTR("X1"), ComVariant(2.5));
  ComPtr<IBrevic> child;
  record->newSubItem(ComBSTR("child"), child.put());
  child->put_Field(ComBSTR("name"), ComVariant("P1"));
  // A record that holds itself is dumped once.
  record->putref_subItem(ComBSTR("self"), record.get());

  // The capture has to exist before diag runs, since it collects what is written.
  testing::TraceCapture trace;
  EXPECT_EQ(S_OK, record->diag(1));
  // The argument 1 indents the dump by one tab, and a nested record adds another. X1 comes before
  // child because capitals sort first. The child has no Info and so no Type line, and self shows
  // just its key.
  EXPECT_EQ("\tType  Station\n\tX1  2.5\n\tchild\n\t\tname  P1\n\tself\n", trace.text());
  record->Remove(ComBSTR("self"));  // breaks the reference cycle
}

}  // namespace
}  // namespace brevic
