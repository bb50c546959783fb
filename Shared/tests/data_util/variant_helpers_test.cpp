/*
 * Checks how variants are converted to plain values with a fallback, and how members of automation
 * objects are called by name or by numeric id. The conversion tests build their variants directly.
 * The container tests run on a fixture that makes the record classes available, and judge each
 * call by both its HRESULT and the result variant it fills.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "com/com_bstr.h"
#include "data_util/BrevicObjects.h"
#include "data_util/VariantHelpers.h"

namespace {

using com::ComVariant;

TEST(VariantToInt, ConvertsOrFallsBackToTheDefault) {
  // No row converts to the default of 7, so an expected 7 can only be the fallback. 1e12 takes it
  // because it lies outside int, 3.5 rounds to 4, and an empty variant counts as 0, unlike a
  // missing one.
  struct Case {
    ComVariant value;
    int expected;
  };
  const Case cases[] = {
      {ComVariant("12"), 12},           {ComVariant("abc"), 7},
      {MissingVariant(), 7},            {ComVariant(3.5), 4},     {ComVariant(1e12), 7},
      {ComVariant(int16_t{-3}), -3},    {ComVariant(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, VariantToInt(c.value, 7)) << c.value.vt;
}

TEST(VariantToString, ConvertsOrFallsBackToTheDefault) {
  EXPECT_EQ("2.5", VariantToString(ComVariant(2.5), "d"));
  EXPECT_EQ("d", VariantToString(MissingVariant(), "d"));
  // The element has text of its own, yet as an object pointer it must give the default.
  const auto element = data_util::testing::elementOf("<a>text</a>");
  EXPECT_EQ("d", VariantToString(ComVariant(static_cast<IUnknown*>(element.get())), "d"));
}

TEST(VariantOrDefault, TakesTheDefaultOnlyForAMissingArgument) {
  EXPECT_EQ(5, VariantOrDefault(MissingVariant(), ComVariant(5)).lVal);
  const ComVariant empty = VariantOrDefault(ComVariant(), ComVariant(5));
  EXPECT_EQ(VT_EMPTY, empty.vt);
}

TEST(IsStringVariant, AcceptsTextAndItsReferenceOnly) {
  com::ComBSTR text("x");
  // pbstrVal needs the address of a BSTR variable; text keeps ownership of the string.
  BSTR raw = text.get();
  VARIANT reference{};
  reference.vt = VT_BSTR | VT_BYREF;
  reference.pbstrVal = &raw;
  // Carries the VT_BSTR bits without being a string, so a check that ignored the array flag would
  // accept it.
  VARIANT array{};
  array.vt = VT_BSTR | VT_ARRAY;
  EXPECT_TRUE(IsStringVariant(ComVariant("x")));
  EXPECT_TRUE(IsStringVariant(reference));
  EXPECT_FALSE(IsStringVariant(ComVariant()));
  EXPECT_FALSE(IsStringVariant(array));
  EXPECT_FALSE(IsStringVariant(ComVariant(1)));
}

using InvokeMemberOnContainers = data_util::testing::WithBrevicModule;

TEST_F(InvokeMemberOnContainers, PassesArgumentsInParameterOrderByNameOrId) {
  const auto collection = CreateBrevics();
  const auto first = CreateBrevic();
  const auto second = CreateBrevic();
  ComVariant result;
  const ComVariant append[] = {ComVariant(static_cast<IDispatch*>(first.get()))};
  ASSERT_EQ(S_OK, InvokeMember(result, collection.get(), ComVariant("Add"), append));
  // Insert (item, index): the index must reach the second parameter.
  const ComVariant insert[] = {ComVariant(static_cast<IDispatch*>(second.get())), ComVariant(0)};
  ASSERT_EQ(S_OK, InvokeMember(result, collection.get(), ComVariant("Insert"), insert));
  EXPECT_TRUE(data_util::testing::sameObject(second.get(),
                                             data_util::testing::itemAt(collection.get(), 0).get()));
  ASSERT_EQ(S_OK, InvokeMember(result, collection.get(),
                               ComVariant(brevic::dispid::collection::Count), {}));
  EXPECT_EQ(2, VariantToInt(result, -1));
}

TEST_F(InvokeMemberOnContainers, FailureLeavesTheResultEmpty) {
  const auto record = CreateBrevic();
  // Starts at 5 so that VT_EMPTY afterwards proves the failing call cleared the old value.
  ComVariant result(5);
  EXPECT_EQ(DISP_E_UNKNOWNNAME, InvokeMember(result, record.get(), ComVariant("NoSuchMember"), {}));
  EXPECT_EQ(VT_EMPTY, result.vt);
}

}  // namespace
