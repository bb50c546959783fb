/*
 * Checks the lookups between item type indexes, string table ids and type names, with the test
 * string table supplying the names. Collections and the network each have their own id for an
 * index; in the table below they differ for index 3 (136 and 138) and index 4 (137 and 143). An
 * unknown name gives 0, while an unknown number is handed back as it came.
 */
#include <gtest/gtest.h>

#include "com/com_variant.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "test_support.h"

namespace {

using ItemTypes = WithTestResources;

TEST_F(ItemTypes, IndexAndStringIdMapOntoEachOther) {
  struct Row {
    int index, collectionId, networkId;
    const char* name;
  };
  const Row table[] = {
      {0, 133, 133, "Station"},          {1, 134, 134, "Point"},
      {2, 139, 139, "Distance"},         {3, 136, 138, "Horizontal Angle"},
      {4, 137, 143, "Vertical Angle"},   {5, 140, 140, "Height Difference"},
      {7, 132, 132, "Relation"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.collectionId, StringIdFromTypeIndex(row.index));
    EXPECT_EQ(row.networkId, NetworkStringIdFromTypeIndex(row.index));
    // Closes the circle through the collection id: 3 becomes 136 and 136 becomes 3 again. The
    // network id 138 does not lead back.
    EXPECT_EQ(row.index, TypeIndexFromStringId(row.collectionId));
    EXPECT_EQ(row.collectionId, CollectionStringIdFromName(row.name));
  }
  // Values outside the table come back unchanged.
  EXPECT_EQ(0, TypeIndexFromStringId(0));
  // 6 is the gap between indexes 5 and 7, and 138 and 143 are network ids, which the collection
  // lookup does not know. 0 is tested apart because as an index it is valid and gives 133.
  for (int outside : {6, 8, -1, 135, 138, 143}) {
    EXPECT_EQ(outside, TypeIndexFromStringId(outside));
    EXPECT_EQ(outside, StringIdFromTypeIndex(outside));
  }
}

TEST_F(ItemTypes, NameLookups) {
  // The two lookups know different names: "Horizontal Angle" belongs to the collections,
  // "Direction" and "Triplet" to the other set. Case matters, so "station" is unknown to both.
  EXPECT_EQ(0, TypeStringIdFromName("Horizontal Angle"));
  EXPECT_EQ(136, CollectionStringIdFromName("Horizontal Angle"));
  EXPECT_EQ(0, CollectionStringIdFromName("Direction"));
  EXPECT_EQ(138, TypeStringIdFromName("Direction"));
  EXPECT_EQ(143, TypeStringIdFromName("Triplet"));
  EXPECT_EQ(133, TypeStringIdFromName("Station"));
  EXPECT_EQ(0, TypeStringIdFromName("station"));
  EXPECT_EQ(0, CollectionStringIdFromName("station"));
  EXPECT_EQ(0, TypeStringIdFromName("Scale"));
}

TEST_F(ItemTypes, CompositeTypesAcceptTheirParts) {
  struct Case {
    int id;
    const char* name;
    bool isNameOfType;
    bool feedsCollection;  // TypeNameMatches
  };
  // The two flags run in opposite directions. Type 143 accepts "Distance" as a name but is not fed
  // by it, while collection 139 is fed by "Triplet" without that being its name.
  const Case cases[] = {
      {143, "Distance", true, false},          {143, "Horizontal Angle", true, false},
      {143, "Vertical Angle", true, false},    {143, "Triplet", true, true},
      {143, "Direction", false, false},        {139, "Triplet", false, true},
      {138, "Triplet", false, true},           {138, "Direction", true, true},
      {138, "Vertical Angle", true, false},    {136, "Direction", false, true},
      {137, "Triplet", false, true},           {136, "Horizontal Angle", true, false},
      {133, "Station", true, true},            {133, "station", false, false},
      {140, "Height Difference", true, true},  {139, "Distance", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.name);
    EXPECT_EQ(c.isNameOfType, IsNameOfType(c.id, c.name));
    EXPECT_EQ(c.feedsCollection, TypeNameMatches(c.id, c.name));
  }
}

TEST_F(ItemTypes, RelationNames) {
  EXPECT_EQ("A1 -> B2", RelationName("A1", "B2"));
  // The number is converted to text for the name; an error variant has no text, so the last call
  // throws.
  BSTR name = RelationName(com::ComVariant("S1"), com::ComVariant(int32_t{7}));
  EXPECT_EQ(u"S1 -> 7", com::view(name));
  SysFreeString(name);
  EXPECT_THROW(RelationName(com::ComVariant("S1"), com::ComVariant::error(E_FAIL)), com::ComError);
}

}  // namespace
