/*
 * Checks the helpers that read and convert the fields of item records: fixed-width names, the kind
 * of an item, coordinates, status values and text. A record is told apart by the fields it holds,
 * not by a stored type. The fixture registers the module that the records come from before a test
 * creates any. Bad arguments and missing coordinates are expected to throw com::ComError, whereas
 * a missing field turned into text gives an empty string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DataLayerTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "test_support.h"
#include "vornserver_util/ItemFields.h"

namespace {

using namespace data_util::testing;
using com::ComVariant;

class ItemFields : public WithTestResources {
protected:
  void SetUp() override {
    WithTestResources::SetUp();
    registerBrevicModule();
  }
  // Adds a child record under the given name with only X1 set, so reading any other coordinate of
  // it must fail.
  com::ComPtr<IBrevic> objectAt(IBrevic* objects, const std::string& name, double x1) {
    const auto object = NewChildItem(objects, name);
    setField(object.get(), "X1", ComVariant(x1));
    return object;
  }
};

// Widths count bytes, not characters. One name fills 9; two names take 9 + 1 + 9 = 19, with a
// blank between the fields. Four two-byte characters use 8 bytes and a fifth would need 10, so one
// blank fills the ninth.
TEST(FixedNames, NamesAreCutAndPaddedToTheirFields) {
  struct Case {
    std::string first;
    std::optional<std::string> second;
    std::string expected;
  } cases[] = {
      {"A", "B", "A" + std::string(9, ' ') + "B" + std::string(8, ' ')},
      {"STATION001X", std::nullopt, "STATION00"},
      {"P7", std::nullopt, "P7" + std::string(7, ' ')},
      // Five two-byte characters: the cut keeps four whole ones.
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", std::nullopt,
       "\xC3\x84\xC3\x84\xC3\x84\xC3\x84 "},
  };
  for (const Case& c : cases) {
    CStdString text;
    if (c.second)
      FixedName(text, c.first, std::string_view(*c.second));
    else
      FixedName(text, c.first);
    EXPECT_EQ(c.expected, text) << c.first;
  }
}

// The fields are added one by one to show the precedence: a link needs both source and target, and
// a name makes the item an object even when both ends are present.
TEST_F(ItemFields, KindTellsObjectsFromLinks) {
  const auto item = CreateBrevic();
  EXPECT_EQ(ITEM_KIND_NONE, ItemKind(item.get()));
  setField(item.get(), "source", ComVariant("A"));
  EXPECT_EQ(ITEM_KIND_NONE, ItemKind(item.get()));
  setField(item.get(), "target", ComVariant("B"));
  EXPECT_EQ(ITEM_KIND_LINK, ItemKind(item.get()));
  setField(item.get(), "name", ComVariant("C"));
  EXPECT_EQ(ITEM_KIND_OBJECT, ItemKind(item.get()));
  // End 1 is the source, 2 the target and 0 the item's own name.
  EXPECT_EQ("A", ItemEndName(item.get(), 1));
  EXPECT_EQ("B", ItemEndName(item.get(), 2));
  EXPECT_EQ("C", ItemEndName(item.get(), 0));
  EXPECT_THROW(ItemKind(nullptr), com::ComError);
}

TEST_F(ItemFields, ExtremeCoordinateFoldsOverTheObjects) {
  const auto objects = CreateBrevic();
  // With no objects there is nothing to fold, and both extremes are 0.
  EXPECT_EQ(0.0, ExtremeCoordinate(1, objects.get(), false));
  EXPECT_EQ(0.0, ExtremeCoordinate(1, objects.get(), true));
  objectAt(objects.get(), "P1", 5.0);
  objectAt(objects.get(), "P2", -3.0);
  EXPECT_EQ(-3.0, ExtremeCoordinate(1, objects.get(), false));
  EXPECT_EQ(5.0, ExtremeCoordinate(1, objects.get(), true));
  // A missing coordinate, a plain value among the objects and a component
  // outside 1 to 6 are errors, not a silent 0.
  EXPECT_THROW(ExtremeCoordinate(2, objects.get(), false), com::ComError);
  EXPECT_THROW(CoordinateValue(7, objects.get()), com::ComError);
  // The same call returned 5.0 before this plain value joined the objects.
  setField(objects.get(), "plain", ComVariant(1.0));
  EXPECT_THROW(ExtremeCoordinate(1, objects.get(), true), com::ComError);
}

// These indexes start at 0, unlike the component numbers 1 to 6 above. The rotations come after
// the plain coordinates, and case matters.
TEST(CoordinateKeys, IndexesAreExact) {
  EXPECT_EQ(0, CoordinateIndex("X1"));
  EXPECT_EQ(4, CoordinateIndex("X2rot"));
  EXPECT_EQ(-1, CoordinateIndex("x1"));
  EXPECT_EQ(5, StatusIndex("statX3rot"));
  EXPECT_EQ(-1, StatusIndex("X1"));
}

// The text FIX becomes the 16-bit integer 0. UNK and the number 2.0 remove their fields, and an
// integer 1 keeps its value. The lower-case fix is not recognised and stays as text, and kind is
// left alone because its key is not a status key.
TEST_F(ItemFields, StatusTextsBecomeNumbersAndUnknownLeaves) {
  const auto item = CreateBrevic();
  setField(item.get(), "statX1", ComVariant("FIX"));
  setField(item.get(), "statX2", ComVariant("UNK"));
  setField(item.get(), "statX3", ComVariant(int32_t{1}));
  setField(item.get(), "statX1rot", ComVariant(2.0));
  setField(item.get(), "statX2rot", ComVariant("fix"));
  setField(item.get(), "kind", ComVariant("FIX"));
  ConvertStatusFields(item.get());
  EXPECT_EQ(VT_I2, field(item.get(), "statX1").vt);
  EXPECT_EQ(0, field(item.get(), "statX1").iVal);
  EXPECT_FALSE(hasField(item.get(), "statX2"));
  EXPECT_EQ(1, field(item.get(), "statX3").toInt32());
  EXPECT_FALSE(hasField(item.get(), "statX1rot"));
  EXPECT_EQ("fix", field(item.get(), "statX2rot").toString());
  EXPECT_EQ("FIX", field(item.get(), "kind").toString());
}

TEST_F(ItemFields, TextOfStringsAndValues) {
  // A null BSTR is a valid empty string in COM, so it must be read as one.
  EXPECT_EQ("", toCString(static_cast<BSTR>(nullptr)));
  EXPECT_EQ("P\xC3\x84", toCString(com::ComBSTR("P\xC3\x84").get()));
  // A missing field reads as an error value: no text, not the error's code.
  const auto item = CreateBrevic();
  EXPECT_EQ("", toCString(field(item.get(), "absent")));
  EXPECT_EQ("", toCString(ComVariant()));
  EXPECT_EQ("12", toCString(ComVariant(int32_t{12})));
  EXPECT_EQ("2.5", toCString(ComVariant(2.5)));
  EXPECT_EQ("A", toCString(ComVariant("A")));
  // An object has no text form, so it raises an error instead of giving an empty string.
  EXPECT_THROW(toCString(ComVariant(item.as<IUnknown>().get())), com::ComError);
}

}  // namespace
