/*
 * Checks how typed values become XML text and come back, and how records, collections and elements
 * carry a type. The value tests write a variant into an element, where the type name goes into the
 * dt:dt attribute, and then read it back from reparsed text. Others pin down the lookup tables
 * behind this: data types, compound value kinds with their members, and the element role names,
 * which are shared state that a test has to restore. The last tests cover type marks and selecting
 * nodes by XPath.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "DataLayerTesting.h"
#include "com/safearray.h"
#include "data_util/BrevicObjects.h"
#include "data_util/TypeMarks.h"
#include "data_util/TypedValues.h"
#include "data_util/ValueExchange.h"
#include "data_util/XmlDocuments.h"

namespace {

using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

ComVariant byteVector(std::initializer_list<uint8_t> bytes) {
  ComVariant value;
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  std::memcpy(value.parray->pvData, std::data(bytes), bytes.size());
  return value;
}

// Multiplies the element counts of all dimensions; as the elements are single bytes, the product
// is also the length in bytes.
std::string bytesOf(const VARIANT& value) {
  EXPECT_EQ(VT_ARRAY | VT_UI1, value.vt);
  const SAFEARRAY* array = value.parray;
  std::size_t length = 1;
  for (USHORT i = 0; i < array->cDims; ++i) length *= array->rgsabound[i].cElements;
  return std::string(static_cast<const char*>(array->pvData), length);
}

// Declares the dt prefix so that dt:dt can be set on the element. It is spelled as the serializer
// prints it, because a later test compares this text with the XML of an untouched element.
constexpr const char* kValueElement = "<Value xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" Key=\"k\"/>";
ComPtr<IXMLDOMElement> valueElement() { return elementOf(kValueElement); }

struct TypedCase {
  ComVariant value;
  const char* typeName;
  const char* text;
};

TEST(TypedValues, EachTypeIsWrittenInItsTextFormAndReadsBackEqual) {
  // Currency is scaled by 10000, so 125000 is written as 12.5. Dates count days with the time as a
  // fraction: 36892 is 2001-01-01 and the extra .5 is noon.
  const TypedCase cases[] = {
      {ComVariant(true), "Boolean", "1"},
      {ComVariant(false), "Boolean", "0"},
      {ComVariant(1.5), "r8", "1.5"},
      {ComVariant(0.1), "r8", "0.1"},
      {ComVariant(1e-20), "r8", "1E-20"},
      {ComVariant(-2.5e300), "r8", "-2.5E+300"},
      {ComVariant(0.25f), "r4", "0.25"},
      {ComVariant(int32_t{-70000}), "i4", "-70000"},
      {ComVariant(int16_t{-12}), "i2", "-12"},
      {ComVariant(uint8_t{255}), "ui1", "255"},
      {ComVariant::fromCurrency(125000), "fixed.14.4", "12.5"},
      {ComVariant::fromDate(36892.5), "datetime", "2001-01-01T12:00:00"},
      {ComVariant::fromDate(36892.0), "datetime", "2001-01-01T00:00:00"},
      {ComVariant("a < b & c"), "string", "a < b & c"},
      {ComVariant::null(), "struct", ""},
      {byteVector({0x00, 0xAB, 0xFF}), "bin.hex", "00abff"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.typeName + std::string(" ") + c.text);
    const auto element = valueElement();
    // The exchange can alter the variant it is given even when writing, so it gets a copy and the
    // table keeps the value to compare with.
    ComVariant written = c.value;
    EXPECT_EQ(c.text, ExchangeValueNode(written, element.get(), EXCHANGE_WRITE));
    EXPECT_EQ(c.typeName, GetNodeAttributeText(element.get(), "dt:dt"));
    // Through text, as a file carries it.
    const auto reparsed = elementOf(xmlOf(element.get()).c_str());
    ComVariant read;
    ExchangeValueNode(read, reparsed.get(), EXCHANGE_READ);
    // Stops on a wrong type, since the branches below pick the variant member to read by vt.
    ASSERT_EQ(c.value.vt, read.vt);
    if (read.vt & VT_ARRAY) {
      EXPECT_EQ(bytesOf(c.value), bytesOf(read));
    } else if (read.vt == VT_R8) {
      // Compares the doubles exactly, so the written text must carry enough digits to restore 0.1
      // bit for bit.
      EXPECT_EQ(c.value.dblVal, read.dblVal);
    } else if (read.vt != VT_NULL) {
      EXPECT_EQ(c.value.toString(), read.toString());
    }
  }
}

TEST(TypedValues, EmptyIsWrittenAsEmptyTextAndAnElementWithoutTypeReadsAsText) {
  const auto element = valueElement();
  ComVariant empty;
  EXPECT_EQ("", ExchangeValueNode(empty, element.get(), EXCHANGE_WRITE));
  // Writing turned the caller's empty variant into a string, in step with the "string" type on the
  // element.
  EXPECT_EQ(VT_BSTR, empty.vt);
  EXPECT_EQ("string", GetNodeAttributeText(element.get(), "dt:dt"));

  ComVariant read;
  // Without a type the digits stay text and are not guessed to be a number.
  EXPECT_EQ("12", ExchangeValueNode(read, elementOf("<Value>12</Value>").get(), EXCHANGE_READ));
  EXPECT_EQ(VT_BSTR, read.vt);
}

TEST(TypedValues, TextThatIsNoValueOfItsTypeIsRefused) {
  // Some texts are well formed but out of range: 70000 exceeds the 32767 of i2, and 256 the 255 of
  // ui1. The hex text "abc" has valid digits but leaves half a byte, and "int" is no known type
  // name.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "i4"},  {"70000", "i2"}, {"256", "ui1"},    {"2", "Boolean"},   {"true", "Boolean"},
      {"1.5x", "r8"}, {"", "r8"},      {"0g", "bin.hex"}, {"abc", "bin.hex"}, {"1", "int"},
  };
  for (const auto& [text, type] : cases) {
    SCOPED_TRACE(std::string(type) + " " + text);
    EXPECT_THROW(TypedValueOfText(text, type), com::ComError);
  }
}

TEST(TypedValues, ValuesWithoutTextFormAreRefusedAndTheElementStaysUntouched) {
  ComVariant multi;
  multi.vt = VT_ARRAY | VT_UI1;
  // Three dimensions of 2 make 8 bytes; the element type is the one accepted for a plain vector,
  // so it is the shape that is refused.
  const SAFEARRAYBOUND bounds[3] = {{2, 0}, {2, 0}, {2, 0}};
  multi.parray = SafeArrayCreate(VT_UI1, 3, bounds);
  for (ComVariant value : {ComVariant::missing(), ComVariant(int64_t{5}), multi}) {
    const auto element = valueElement();
    EXPECT_THROW(ExchangeValueNode(value, element.get(), EXCHANGE_WRITE), com::ComError);
    // Refusal has to come before the first change to the element, or a failed write would leave a
    // type without a value.
    EXPECT_EQ(kValueElement, xmlOf(element.get()));
  }
}

TEST(TypedValues, TableLooksUpTheFirstRowAndNodesDeclareTheirTypeByDtType) {
  EXPECT_EQ(0, DataTypeIndex(VT_NULL));
  EXPECT_EQ(11, DataTypeIndex(VT_ARRAY | VT_UI1));
  EXPECT_EQ(-1, DataTypeIndex(VT_DISPATCH));
  // Row 1 also stands for VT_NULL, as the node lookup below shows, but a search by VT_NULL stops
  // at row 0. The name is needed to reach it.
  EXPECT_EQ(1, DataTypeIndexOfName("list"));
  EXPECT_EQ(-1, DataTypeIndexOfName("boolean"));

  int row = 0;
  EXPECT_EQ(VT_BSTR, GetNodeDataType(elementOf("<a/>").get(), row));
  EXPECT_EQ(9, row);
  EXPECT_EQ(VT_NULL, GetNodeDataType(elementOf("<a dt:type='list' xmlns:dt='u'/>").get(), row));
  EXPECT_EQ(1, row);
  // An unknown type name gives VT_NULL just as "list" does; the row of -1 is what tells the two
  // apart.
  EXPECT_EQ(VT_NULL, GetNodeDataType(elementOf("<a dt:type='float' xmlns:dt='u'/>").get(), row));
  EXPECT_EQ(-1, row);
}

TEST(CompoundValues, KindsAndMembersFollowTheTypeText) {
  EXPECT_EQ("right", MemberName(3, 2));
  // An index past the last member gives an empty name instead of failing.
  EXPECT_EQ("", MemberName(3, 4));
  EXPECT_EQ("bottom_right", MemberName(VALUE_KIND_CORNERS, 1));
  EXPECT_EQ(1, MemberIndex("Size", "height"));
  EXPECT_EQ(-1, MemberIndex("Bitmap", "X"));
  EXPECT_EQ(0, ValueKindOf("point"));
  EXPECT_EQ(5, ValueKindOf("Center"));
  EXPECT_EQ(4, CountOfMembers("Rect"));
  EXPECT_EQ(0, CountOfMembers(VALUE_KIND_BITMAP));
  EXPECT_EQ("Y", PointMemberName(1));
}

TEST(ElementRoles, NamesCanBeReplacedAndRestored) {
  EXPECT_EQ(ROLE_VALUE, ElementRoleOf("Value"));
  EXPECT_EQ(-1, ElementRoleOf("value"));
  // Two names replace the first two roles; roles beyond the list keep theirs, as "Key" shows.
  SetElementRoleNames({"R", "C"});
  EXPECT_EQ(ROLE_RECORD, ElementRoleOf("R"));
  EXPECT_EQ(-1, ElementRoleOf("Brevic"));
  EXPECT_EQ(ROLE_KEY, ElementRoleOf("Key"));
  // The names outlive the test, so they must be put back for later ones. The checks above are
  // EXPECTs, which let a failing run still get here.
  ResetElementRoleNames();
  EXPECT_EQ(ROLE_RECORD, ElementRoleOf("Brevic"));
}

using TypeMarks = data_util::testing::WithBrevicModule;

TEST_F(TypeMarks, RecordsCollectionsAndElementsCarryTheirType) {
  const auto record = CreateBrevic();
  const auto element = elementOf("<a/>");
  SetTypeOf(record.get(), ComVariant("Point"));
  // The record keeps its type as its info, the element in a "Type" attribute; copying translates
  // between the two.
  CopyType(record.get(), element.get());
  EXPECT_EQ("Point", GetNodeAttributeText(element.get(), "Type"));
  EXPECT_TRUE(IsOfType(element.get(), "Point"));
  EXPECT_EQ(VALUE_KIND_POINT, ValueKind(element.get()));
  SetTypeOf(record.get(), ComVariant::null());  // changes nothing
  EXPECT_TRUE(IsInfoEqual(record.get(), "Point"));
  EXPECT_EQ(VALUE_KIND_NONE, ValueKind(CreateBrevics().get()));
  // A null object gives VT_EMPTY, whereas an absent attribute on a real element gives VT_NULL.
  EXPECT_EQ(VT_EMPTY, GetTypeOf(nullptr).vt);
  RemoveNodeAttribute(element.get(), "Type");
  EXPECT_EQ(VT_NULL, GetNodeAttribute(element.get(), "Type").vt);
}

TEST(NodeSets, CountAndRemoveSelectedNodes) {
  const auto root = elementOf("<r><a/><b/><a><a/></a></r>");
  EXPECT_EQ(0, CountSelected(nullptr, "//a"));
  EXPECT_EQ(3, CountSelected(root.get(), "//a"));
  // "a" selects the two direct children, unlike "//a", which counted 3; the nested one disappears
  // along with its parent.
  RemoveSelected(root.get(), "a");
  EXPECT_EQ("<r><b/></r>", xmlOf(root.get()));
}

}  // namespace
