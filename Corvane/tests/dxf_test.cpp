// DXF drawings: entities filed by layer, blocks expanded where INSERTs place
// them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "CorvaneTesting.h"

namespace {

using namespace corvane::testing;

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;

// Writes each pair as two lines, the group code and then its value, as DXF wants them: {"0",
// "LINE"} becomes "0\nLINE\n". The pairs hold plain pointers, so their strings must live until the
// call returns.
std::string dxf(Pairs pairs) {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::string(code) + "\n" + value + "\n";
  return text;
}

// The second 330 lies inside the reactor group between the two 102 codes, the first outside it.
// The array behind this list lives as long as the list itself, so tests can pass kLine around by
// copy.
const Pairs kLine = {{"0", "LINE"}, {"5", "2F"}, {"330", "1F"}, {"100", "AcDbEntity"}, {"102", "{ACAD_REACTORS"},
                     {"330", "1E"}, {"102", "}"}, {"8", "WALLS"}, {"10", "1.5"}, {"20", "2.5"}, {"30", "0"},
                     {"11", "4"}, {"21", "5"}, {"31", "6"}};

std::string section(const char* name, std::initializer_list<Pairs> entities) {
  std::string text = dxf({{"0", "SECTION"}, {"2", name}});
  for (const Pairs& entity : entities) text += dxf(entity);
  return text + dxf({{"0", "ENDSEC"}});
}

class Dxf : public ConnectionTest {
protected:
  // Gives null when the record has no such field or when the field is not an object, so tests can
  // use it to ask whether a layer exists. The collection may come as either kind of interface
  // pointer; both end as IBrevics.
  com::ComPtr<IBrevics> layer(IBrevic* record, const char* name) {
    const com::ComVariant value = field(record, name);
    if (value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) return nullptr;
    return com::ComPtr<IUnknown>(value.vt == VT_DISPATCH ? static_cast<IUnknown*>(value.pdispVal) : value.punkVal)
        .as<IBrevics>();
  }
  com::ComPtr<IBrevic> entityAt(IBrevics* collection, long index) {
    com::ComPtr<IDispatch> item;
    com::check(collection->Item(index, item.put()));
    return item.as<IBrevic>();
  }
  long countOf(IBrevics* collection) {
    LONG count = 0;
    collection->get_Count(&count);
    return count;
  }
};

TEST_F(Dxf, ALineIsFiledUnderItsLayerWithItsKnownCodes) {
  const std::string path = writeFile("one.dxf", section("ENTITIES", {kLine}) + "0\nEOF\n");
  EXPECT_EQ(1, import(path, "DXF File"));
  const auto record = itemAt(0);
  EXPECT_EQ("DXF", [&] { com::ComVariant info; record->get_Info(info.put()); return info.toString(); }());
  EXPECT_EQ(path, field(record.get(), "~importLocation").toString());
  const auto walls = layer(record.get(), "WALLS");
  ASSERT_TRUE(walls);
  ASSERT_EQ(1, countOf(walls.get()));
  const auto line = entityAt(walls.get(), 0);
  // The handle 5, the owner 330 and the marker 100 are not kept, and neither is the layer name,
  // since the entity is filed under it. The reactor group becomes a sub-record named after the
  // text behind its brace.
  EXPECT_EQ((std::vector<std::string>{"0", "10", "11", "20", "21", "30", "31", "ACAD_REACTORS"}), keysOf(line.get()));
  EXPECT_EQ("LINE", field(line.get(), "0").toString());
  const std::pair<const char*, double> numbers[] = {{"10", 1.5}, {"20", 2.5}, {"30", 0}, {"11", 4}, {"21", 5}, {"31", 6}};
  for (const auto& [code, value] : numbers) {
    EXPECT_EQ(VT_R8, field(line.get(), code).vt) << code;
    EXPECT_DOUBLE_EQ(value, field(line.get(), code).dblVal) << code;
  }
  EXPECT_TRUE(subItem(line.get(), "ACAD_REACTORS"));
}

TEST_F(Dxf, NumericLayersGoToDefaultAndEntityNamesAreTheirFirstToken) {
  // The first entity has a numeric layer, the second a layer named like a field the record itself
  // uses. Both go to "Default", so the second cannot overwrite the import location checked at the
  // end.
  const std::string path = writeFile(
      "zero.dxf", section("ENTITIES", {{{"0", "LINE  x"}, {"8", "0"}, {"10", "1"}},
                                       {{"0", "CIRCLE"}, {"8", "~importLocation"}, {"40", "2"}}}) + "0\nEOF\n");
  EXPECT_EQ(1, import(path, "DXF File"));
  const auto standard = layer(itemAt(0).get(), "Default");
  ASSERT_TRUE(standard);
  ASSERT_EQ(2, countOf(standard.get()));
  const auto line = entityAt(standard.get(), 0);
  EXPECT_EQ("LINE", field(line.get(), "0").toString());
  // Here the layer code stays on the entity, as the number 0, because the layer it is filed under
  // does not tell it.
  EXPECT_EQ(VT_R8, field(line.get(), "8").vt);
  EXPECT_EQ(0.0, field(line.get(), "8").dblVal);
  EXPECT_EQ(path, field(itemAt(0).get(), "~importLocation").toString());
}

TEST_F(Dxf, BlocksAreFiledOncePerInsertOnly) {
  // B is inserted twice and holds one circle, which makes two circles. The INSERT of NONE names a
  // block that is not defined; it adds nothing and does not stop the line after it from being
  // filed.
  const std::string text =
      section("BLOCKS", {{{"0", "BLOCK"}, {"2", "B"}}, {{"0", "CIRCLE"}, {"8", "PARTS"}, {"40", "1"}},
                         {{"0", "ENDBLK"}}}) +
      section("ENTITIES", {{{"0", "INSERT"}, {"2", "B"}, {"10", "100"}}, {{"0", "INSERT"}, {"2", "NONE"}},
                           {{"0", "INSERT"}, {"2", "B"}, {"10", "200"}}, kLine}) +
      "0\nEOF\n";
  EXPECT_EQ(1, import(writeFile("blocks.dxf", text), "DXF File"));
  const auto record = itemAt(0);
  const auto parts = layer(record.get(), "PARTS");
  ASSERT_TRUE(parts);
  ASSERT_EQ(2, countOf(parts.get()));
  for (long i = 0; i < 2; ++i) {
    const auto circle = entityAt(parts.get(), i);
    EXPECT_EQ("CIRCLE", field(circle.get(), "0").toString());
    EXPECT_EQ("B", field(circle.get(), "BLOCK").toString());
  }
  // Neither the INSERTs nor the block's own records are filed as entities.
  EXPECT_FALSE(layer(record.get(), "Default"));
  EXPECT_EQ(1, countOf(layer(record.get(), "WALLS").get()));
}

// Each placement files the block's entities where its INSERT puts them:
// insertion + Rz(rotation) · scales · (point − the block's base point);
// nested blocks compose. The expected figures are worked by hand.
TEST_F(Dxf, EachInsertPlacesItsOwnCopyOfTheBlock) {
  // For the first INSERT, the line's end (3, 0) less the base (1, 0) is (2, 0), scaled by 2 it is
  // (4, 0), turned by 90 degrees (0, 4), and moved to (100, 4). The order matters: moving before
  // turning would swing the insertion point round as well.
  const std::string text =
      section("BLOCKS", {{{"0", "BLOCK"}, {"2", "B"}, {"10", "1"}, {"20", "0"}, {"30", "0"}},
                         {{"0", "LINE"}, {"8", "P"}, {"10", "1"}, {"20", "0"}, {"11", "3"}, {"21", "0"}},
                         {{"0", "CIRCLE"}, {"8", "P"}, {"10", "2"}, {"20", "1"}, {"40", "0.5"}},
                         {{"0", "ARC"}, {"8", "P"}, {"10", "1"}, {"20", "0"}, {"40", "1"}, {"50", "0"}, {"51", "90"}},
                         {{"0", "ENDBLK"}},
                         {{"0", "BLOCK"}, {"2", "C"}},
                         {{"0", "INSERT"}, {"2", "B"}, {"10", "10"}, {"20", "0"}, {"30", "0"}},
                         {{"0", "ENDBLK"}}}) +
      section("ENTITIES",
              {{{"0", "INSERT"}, {"2", "B"}, {"10", "100"}, {"20", "0"}, {"30", "0"}, {"41", "2"}, {"42", "2"},
                {"50", "90"}},
               {{"0", "INSERT"}, {"2", "B"}, {"10", "0"}, {"20", "50"}, {"30", "0"}, {"42", "-1"}},
               {{"0", "INSERT"}, {"2", "C"}, {"10", "0"}, {"20", "0"}, {"30", "0"}, {"50", "90"}}}) +
      "0\nEOF\n";
  EXPECT_EQ(1, import(writeFile("placed.dxf", text), "DXF File"));
  const auto placed = layer(itemAt(0).get(), "P");
  ASSERT_TRUE(placed);
  // Three placements of three entities each. They stand in the order of the INSERTs, and within
  // one placement in the order of the block, which the indexes 0 to 8 below rely on.
  ASSERT_EQ(9, countOf(placed.get()));
  struct Expected {
    long index;
    std::vector<std::pair<const char*, double>> fields;
  };
  // In the mirrored copy the arc's angles 0 and 90 become 0 and -90. Arcs run counterclockwise, so
  // the two change places and it goes from -90 to 0. In the nested copy the circle's centre (2, 1)
  // becomes (1, 1), then (11, 1) inside C, and (-1, 11) once C is turned.
  const Expected expected[] = {
      // Rotated by 90 degrees and scaled by 2 about the base point (1, 0).
      {0, {{"10", 100}, {"20", 0}, {"11", 100}, {"21", 4}}},
      {1, {{"10", 98}, {"20", 2}, {"40", 1}}},
      {2, {{"10", 100}, {"20", 0}, {"40", 2}, {"50", 90}, {"51", 180}}},
      // Mirrored in y: the arc runs from the image of its end to that of its start.
      {3, {{"10", 0}, {"20", 50}, {"11", 2}, {"21", 50}}},
      {4, {{"10", 1}, {"20", 49}, {"40", 0.5}}},
      {5, {{"10", 0}, {"20", 50}, {"40", 1}, {"50", -90}, {"51", 0}}},
      // B at (10, 0) inside C, C turned by 90 degrees.
      {6, {{"10", 0}, {"20", 10}, {"11", 0}, {"21", 12}}},
      {7, {{"10", -1}, {"20", 11}, {"40", 0.5}}},
      {8, {{"10", 0}, {"20", 10}, {"50", 90}, {"51", 180}}},
  };
  for (const Expected& e : expected) {
    const auto entity = entityAt(placed.get(), e.index);
    // The comparison has a tolerance because the sine and cosine of a turn by 90 degrees are not
    // exact in doubles.
    for (const auto& [code, value] : e.fields)
      EXPECT_NEAR(value, field(entity.get(), code).dblVal, 1e-12) << "entity " << e.index << " code " << code;
  }
  // An entity from a nested block names the block it stands in, B, and not the outer block C.
  EXPECT_EQ("B", field(entityAt(placed.get(), 6).get(), "BLOCK").toString());
  // Compared through IUnknown, which is what settles identity in COM: each placement has its own
  // object, so changing one copy leaves the others alone.
  EXPECT_NE(entityAt(placed.get(), 0).as<IUnknown>().get(), entityAt(placed.get(), 3).as<IUnknown>().get());
}

TEST_F(Dxf, ABlockThatInsertsItselfFailsTheFileWithAMessage) {
  // A inserts B and B inserts A, so neither block names itself directly; the loop shows up only by
  // following the chain from the INSERT among the entities.
  const std::string text =
      section("BLOCKS", {{{"0", "BLOCK"}, {"2", "A"}}, {{"0", "INSERT"}, {"2", "B"}}, {{"0", "ENDBLK"}},
                         {{"0", "BLOCK"}, {"2", "B"}}, {{"0", "INSERT"}, {"2", "A"}}, {{"0", "ENDBLK"}}}) +
      section("ENTITIES", {{{"0", "INSERT"}, {"2", "A"}}}) + "0\nEOF\n";
  EXPECT_EQ(0, import(writeFile("cycle.dxf", text), "DXF File"));
  EXPECT_TRUE(FAILED(lastHr_));
  EXPECT_NE(std::string::npos, lastErrorText().find("inserts itself")) << lastErrorText();
  LONG count = 0;
  items()->get_Count(&count);
  // The whole file fails, leaving no half-filled record behind.
  EXPECT_EQ(0, count);
}

TEST_F(Dxf, BlocksNestedTooDeeplyFailTheFileWithAMessage) {
  std::string blocks = dxf({{"0", "SECTION"}, {"2", "BLOCKS"}});
  // B0 inserts B1 and so on up to B299, which inserts the undefined B300. No block comes up twice,
  // so it is the depth limit that ends the expansion and not the check for loops.
  for (int i = 0; i < 300; ++i) {
    // These strings are named so that they outlive the call below, which takes pointers to their
    // characters.
    const std::string name = "B" + std::to_string(i), next = "B" + std::to_string(i + 1);
    blocks += dxf({{"0", "BLOCK"}, {"2", name.c_str()}, {"0", "INSERT"}, {"2", next.c_str()}, {"0", "ENDBLK"}});
  }
  const std::string text = blocks + dxf({{"0", "ENDSEC"}}) +
                           section("ENTITIES", {{{"0", "INSERT"}, {"2", "B0"}}}) + "0\nEOF\n";
  EXPECT_EQ(0, import(writeFile("deep.dxf", text), "DXF File"));
  EXPECT_NE(std::string::npos, lastErrorText().find("nested too deeply")) << lastErrorText();
}

TEST_F(Dxf, AFileEndingInsideAnEntityKeepsWhatCameBefore) {
  // The file stops after code 40 without its value. The unfinished circle is dropped, while the
  // complete line before it stays and the import still succeeds.
  const std::string text = dxf({{"0", "SECTION"}, {"2", "ENTITIES"}}) + dxf(kLine) + "0\nCIRCLE\n8\nWALLS\n40\n";
  EXPECT_EQ(1, import(writeFile("cut.dxf", text), "DXF File"));
  EXPECT_EQ(1, countOf(layer(itemAt(0).get(), "WALLS").get()));
}

}  // namespace
