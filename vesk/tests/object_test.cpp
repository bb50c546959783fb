/*
 * Checks what stations, points and scale bars start with, and how names, component states, symbol
 * rectangles, copies and exchange records follow from their fields. New items take default
 * coordinates from the current document's frame, so the fixture prepares the frame before a test
 * makes its first item. Flags, states and state names share one component index: 0 to 2 are the
 * coordinates, and 3 to 5 are a station's rotations.
 */
#include <numbers>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"

namespace vesk::test {
namespace {

// A current document whose new items start at (7, 8, 9), True Names off.
class ObjectTest : public ModelTest {
 protected:
  ObjectTest() {
    PlayGround& frame = *current.document.GetPlayGround();
    // A different value on each axis lets a mix-up of axes show.
    for (int axis = 0; axis < 3; ++axis) frame.boundary[axis].axisDefault = 7.0 + axis;
    frame.trueNames = 0;
  }
  void SetTrueNames(bool on) { current.document.GetPlayGround()->trueNames = on; }
  DocumentInMode current{CVeskDoc::modeNormal};
};

TEST_F(ObjectTest, NewStationHasTheClassDefaults) {
  Station station;
  EXPECT_EQ(station.GetShortName(), "Station0");
  EXPECT_EQ(station.abbreviation.Text(), "S0");
  EXPECT_EQ(station.name, "");
  EXPECT_EQ(station.ComponentCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(station.GetComponentFlag(i), 1) << i;
    EXPECT_EQ(station.FixStateRef(i), Location::stateUnknown) << i;
  }
  // Its position takes the default coordinates, its rotations do not: they
  // are angles, and a new instrument stands level.
  EXPECT_EQ(station.position.x, 7.0);
  EXPECT_EQ(station.position.z, 9.0);
  EXPECT_EQ(station.rotation.x, 0.0);
  EXPECT_EQ(station.rotation.y, 0.0);
  EXPECT_EQ(station.rotation.z, 0.0);
  EXPECT_EQ(station.symbolStyle, 0x80);
  EXPECT_EQ(station.addCursor, 24009);

  const Point point;
  EXPECT_EQ(point.GetShortName(), "Point0");
  EXPECT_EQ(point.abbreviation.Text(), "P0");
  EXPECT_EQ(point.ComponentCount(), 3);
  const ScaleBar bar;
  EXPECT_EQ(bar.GetShortName(), "Scale0");
  EXPECT_EQ(bar.abbreviation.Text(), "Sb0");
}

TEST_F(ObjectTest, NamesFollowTheModeAndTrueNames) {
  Station station;
  // Mode 3 sets both names, and the short one keeps the first eight characters, so these ten
  // letters end at H. With True Names off, mode 0 then reads the short name.
  station.SetName("ABCDEFGHIJ", 3);
  EXPECT_EQ(station.name, "ABCDEFGHIJ");
  EXPECT_EQ(station.GetShortName(), "ABCDEFGH");
  EXPECT_EQ(station.GetName(0), "ABCDEFGH");
  SetTrueNames(true);
  // With True Names on, mode 0 writes and reads the long name and leaves the short one as it was.
  station.SetName("XYZ", 0);
  EXPECT_EQ(station.GetShortName(), "ABCDEFGH");
  EXPECT_EQ(station.GetName(0), "XYZ");
}

// An empty short name is refused where it is set, so no object lacks one.
TEST_F(ObjectTest, AnObjectNeedsAShortName) {
  Point point;
  point.SetName("Kept", 3);
  // The refusal must leave both names untouched, so the check has to come before either of them is
  // stored.
  EXPECT_THROW(point.SetName("", 3), VeskException);
  EXPECT_EQ(point.GetShortName(), "Kept");
  EXPECT_EQ(point.name, "Kept");
  EXPECT_TRUE(point.CheckConsistency());
}

TEST_F(ObjectTest, SymbolRectanglesComeFromTheBitmapSizes) {
  const Point point;
  // The rectangle holds an offset and a size, not corners: 6 left and 4 up from the position, 11
  // wide and 9 high. At (100, 50) and scale 1 the corners are 100 - 6 = 94, 50 - 4 = 46, 94 + 11 =
  // 105 and 46 + 9 = 55. Scale 2 doubles the four numbers first, which gives 88, 42, 110 and 60.
  EXPECT_EQ(point.symbolRect, (Rect{6, 4, 11, 9}));
  EXPECT_EQ(point.GetSymbolRect(100, 50, 1.0), (Rect{94, 46, 105, 55}));
  EXPECT_EQ(point.GetSymbolRect(100, 50, 2.0), (Rect{88, 42, 110, 60}));
  EXPECT_EQ(Station().symbolRect, (Rect{7, 5, 14, 11}));
  EXPECT_EQ(ScaleBar().symbolRect, (Rect{10, 4, 19, 9}));
}

TEST_F(ObjectTest, OnlyAStationWithBothTiltsFixedAtZeroIsLevel) {
  struct Case {
    int x1rot;
    int x2rot;
    double x1rotValue;
    double x2rotValue;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0.0, 0.0, "level"},
                                         {0, 1, 0.0, 0.0, ""},
                                         {2, 0, 0.0, 0.0, ""},
                                         {2, 2, 0.0, 0.0, ""},
                                         {0, 0, 100.0, 0.0, ""},
                                         {0, 0, 0.0, 0.003, ""}}) {
    Station station;
    station.FixStateRef(3) = c.x1rot;
    station.FixStateRef(4) = c.x2rot;
    station.rotation.x = c.x1rotValue;
    station.rotation.y = c.x2rotValue;
    // The third rotation turns the station without tilting it, so a value far from zero must not
    // keep the first case from being level.
    station.rotation.z = 250.0;
    EXPECT_EQ(station.GetLevelText(), c.text)
        << c.x1rot << " " << c.x2rot << " " << c.x1rotValue << " " << c.x2rotValue;
  }
  Point point;
  point.FixStateRef(0) = point.FixStateRef(1) = 0;
  EXPECT_EQ(point.GetLevelText(), "");
}

TEST_F(ObjectTest, StateNamesOfPresentComponentsWithinTheirRange) {
  Station station;
  const std::vector<std::pair<int, std::string>> cases = {{0, "Fix"}, {1, "Wgt"}, {2, "Unk"},
                                                          {3, ""},    {-1, ""},   {7, ""}};
  for (const auto& [state, name] : cases) {
    // The reference accepts out-of-range numbers, so the name lookup itself has to answer states
    // outside 0 to 2 with an empty text.
    station.FixStateRef(4) = state;
    EXPECT_EQ(station.GetComponentStateName(4), name) << state;
  }
  // State 0 would read Fix, but the next line marks the component as absent, and the flag wins
  // over the state. Index 6 below is one past a station's last component.
  station.FixStateRef(1) = 0;
  station.SetComponentFlag(1, 0);
  EXPECT_EQ(station.GetComponentStateName(1), "");
  EXPECT_EQ(station.GetComponentStateName(6), "");
}

TEST_F(ObjectTest, AnObjectWithoutAllCoordinatesIsNotShown) {
  Point point;
  EXPECT_TRUE(point.IsShown());
  point.SetComponentFlag(2, 0);
  EXPECT_FALSE(point.IsShown());
  EXPECT_EQ(point.GetBoundingRect(0), Rect{});
}

TEST_F(ObjectTest, CopiesTakeEverythingButTheSymbolStyle) {
  Station source;
  source.SetName("LongName1", 3);
  source.abbreviation.Set("AB");
  source.position.SetXYZ(1, 2, 3);
  source.rotation.SetXYZ(4, 5, 6);
  // Component 5 is the third rotation, so the copy shows this state as rotation.state[2].
  source.FixStateRef(5) = 0;
  source.SetComponentFlag(2, 0);
  source.lumpIndex = 3;
  source.ellipses.major[1] = 0.5;
  source.labelColour = Rgb(1, 2, 3);
  source.reserved[2] = 9.5;
  source.flags = 1;
  source.symbolStyle = 0x84;

  const Station copy(source);
  EXPECT_EQ(copy.symbolStyle, 0x80);
  EXPECT_EQ(copy.name, "LongName1");
  EXPECT_EQ(copy.GetShortName(), "LongName");
  EXPECT_EQ(copy.abbreviation.Text(), "AB");
  EXPECT_EQ(copy.position.z, 3.0);
  EXPECT_EQ(copy.rotation.y, 5.0);
  EXPECT_EQ(copy.rotation.state[2], 0);
  EXPECT_EQ(copy.GetComponentFlag(2), 0);
  EXPECT_EQ(copy.lumpIndex, 3);
  EXPECT_EQ(copy.ellipses.major[1], 0.5);
  EXPECT_EQ(copy.labelColour, Rgb(1, 2, 3));
  EXPECT_EQ(copy.reserved[2], 9.5);
  EXPECT_EQ(copy.flags, 1u);
  EXPECT_EQ(copy.CurrentObjectId(), 0u);

  Station target;
  // Differs from both the source's 0x84 and the default 0x80. Assignment must keep the target's
  // own style, whereas copy construction starts from the default.
  target.symbolStyle = 0x04;
  target = source;
  EXPECT_EQ(target.symbolStyle, 0x04);
  EXPECT_EQ(target.name, "LongName1");
}

TEST_F(ObjectTest, APointExportsExactlyItsNameCoordinatesAndStates) {
  Point point;
  point.SetName("P12", 3);
  point.position.SetXYZ(1.5, -2.25, 3);
  point.FixStateRef(1) = 1;
  const com::ComPtr<IBrevic> item = NewRecord();
  EXPECT_EQ(point.ExportToItem(item.get(), GlobalDefaultParameterBlock(), 134), 3);
  // One name, three coordinates and three states make 7; the station below has 1 + 6 + 6 = 13.
  // Field numbers start at 1, so X2 is component 1.
  EXPECT_EQ(FieldCount(item.get()), 7);
  EXPECT_EQ(VariantToString(Field(item.get(), "name"), ""), "P12");
  EXPECT_EQ(Field(item.get(), "X2").dblVal, -2.25);
  EXPECT_EQ(Field(item.get(), "X3").vt, VT_R8);
  EXPECT_EQ(Field(item.get(), "statX2").vt, VT_I2);
  EXPECT_EQ(Field(item.get(), "statX2").iVal, 1);

  Station station;
  // Half a turn is 200 gon, so 250 gon leave as 250 / 200 = 1.25 times pi.
  station.rotation.SetXYZ(0, 0, 250);
  const com::ComPtr<IBrevic> stationItem = NewRecord();
  EXPECT_EQ(station.ExportToItem(stationItem.get(), GlobalDefaultParameterBlock(), 133), 6);
  EXPECT_EQ(FieldCount(stationItem.get()), 13);
  // Rotations leave in radians.
  EXPECT_DOUBLE_EQ(Field(stationItem.get(), "X3rot").dblVal, 1.25 * std::numbers::pi);
  EXPECT_TRUE(HasField(stationItem.get(), "statX1rot"));
  // ... and come back in gon.
  Station back;
  ASSERT_TRUE(back.ImportFromItem(stationItem.get(), nullptr, 133));
  EXPECT_DOUBLE_EQ(back.rotation.z, 250.0);
}

TEST_F(ObjectTest, ImportTakesWhatTheItemHoldsAndMarksWhatIsMissing) {
  Point point;
  point.position.SetXYZ(10, 20, 30);
  // Fixed beforehand to give the import something to reset: without a state field in the record,
  // the component goes back to unknown.
  point.FixStateRef(0) = 0;
  const com::ComPtr<IBrevic> item = NewRecord();
  SetField(item.get(), "name", com::ComVariant("P12"));
  SetField(item.get(), "X1", com::ComVariant(1.25));
  SetField(item.get(), "X3", com::ComVariant(3.0));
  ASSERT_TRUE(point.ImportFromItem(item.get(), nullptr, 134));
  EXPECT_EQ(point.GetShortName(), "P12");
  EXPECT_EQ(point.name, "P12");
  EXPECT_EQ(point.position.x, 1.25);
  EXPECT_EQ(point.position.y, 20.0);
  EXPECT_EQ(point.position.z, 3.0);
  EXPECT_EQ(point.GetComponentFlag(0), 1);
  // The record has no X2. The old value 20 stays in place, but the component is marked absent.
  EXPECT_EQ(point.GetComponentFlag(1), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(point.FixStateRef(i), Location::stateUnknown);

  SetField(item.get(), "statX2", com::ComVariant(int16_t{1}));
  ASSERT_TRUE(point.ImportFromItem(item.get(), nullptr, 134));
  EXPECT_EQ(point.FixStateRef(1), 1);

  // A field that is no number changes nothing.
  SetField(item.get(), "name", com::ComVariant("P13"));
  // The new name would be acceptable by itself, so P12 surviving shows that a failing import keeps
  // none of the record, not even its good fields.
  SetField(item.get(), "X2", com::ComVariant("north"));
  EXPECT_THROW(point.ImportFromItem(item.get(), nullptr, 134), com::ComError);
  EXPECT_EQ(point.GetShortName(), "P12");
  EXPECT_EQ(point.position.x, 1.25);
  EXPECT_EQ(point.GetComponentFlag(1), 0);

  Point untouched;
  const com::ComPtr<IBrevic> nameless = NewRecord();
  SetField(nameless.get(), "X1", com::ComVariant(5.0));
  // A record without a name is turned down by the return value, not by an exception, and its X1 is
  // not taken either.
  EXPECT_FALSE(untouched.ImportFromItem(nameless.get(), nullptr, 134));
  EXPECT_EQ(untouched.GetShortName(), "Point0");
  EXPECT_EQ(untouched.position.x, 7.0);
}

}  // namespace
}  // namespace vesk::test
