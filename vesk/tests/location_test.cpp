/*
 * Checks how a Location keeps its three coordinates, finds the plan it belongs to, converts to and
 * from device points, and is stored in an archive. Its defaults come from an owner frame, from the
 * current document's plan, or from a global block when there is no document. Tests that need a
 * plan therefore create a DocumentInMode before the Location, and the mapped ones also fix the
 * device resolution so that pixel positions can be worked out by hand.
 */
#include <limits>
#include <memory>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {
namespace {

class LocationTest : public ModelTest {};

TEST_F(LocationTest, SetXYZRoundsHalvesAwayFromZero) {
  Location location;
  // 2.0625 is exact in binary, so it is a true tie at the third decimal; rounding half to even
  // would give 2.062.
  location.SetXYZ(2.0625, -2.0625, 2.0624);
  EXPECT_EQ(location.x, 2.063);
  EXPECT_EQ(location.y, -2.063);
  EXPECT_EQ(location.z, 2.062);
}

TEST_F(LocationTest, CopySelectedCopiesExactlyTheMarkedComponents) {
  Location source;
  source.SetXYZ(1, 2, 3);
  source.state[0] = source.state[1] = source.state[2] = Location::stateFixed;
  Location target;
  target.SetXYZ(7, 8, 9);

  // A new Location has marks set, as selectRow[4] in the next test shows, so they are cleared
  // before the chosen ones are set.
  std::fill(std::begin(source.selectRow), std::end(source.selectRow), 0);
  EXPECT_FALSE(target.CopySelected(source));
  EXPECT_EQ(target.x, 7);
  EXPECT_EQ(target.state[0], Location::stateUnknown);

  // Entry 1 marks y and entry 5 marks state[2]: the coordinates come first, the states after them.
  source.selectRow[1] = 1;
  source.selectRow[5] = 1;
  EXPECT_TRUE(target.CopySelected(source));
  EXPECT_EQ(target.x, 7);
  EXPECT_EQ(target.y, 2);
  EXPECT_EQ(target.z, 9);
  EXPECT_EQ(target.state[0], Location::stateUnknown);
  EXPECT_EQ(target.state[2], Location::stateFixed);
}

TEST_F(LocationTest, NewPositionsTakeTheDefaultsOfTheirBlock) {
  EXPECT_EQ(Location().x, GlobalDefaultParameterBlock().boundary[0].axisDefault);

  DocumentInMode current(CVeskDoc::modeNormal);
  current.document.GetPlayGround()->boundary[1].axisDefault = 42;
  const Location inDocument;
  EXPECT_EQ(inDocument.y, 42);
  EXPECT_EQ(inDocument.state[2], Location::stateUnknown);
  EXPECT_EQ(inDocument.selectRow[4], 1);

  PlayGround frame;
  frame.boundary[2].axisDefault = -5;
  Location owned;
  owned.markRow[0] = 1;
  // Naming an owner takes over that frame's defaults and resets the marks, so a position or mark
  // set earlier is lost.
  owned.SetOwner(&frame);
  EXPECT_EQ(owned.z, -5);
  EXPECT_EQ(owned.markRow[0], 0);
}

// An owner named by id is looked up on each use, so a frame that is gone
// leaves no dangling reference behind.
TEST_F(LocationTest, OwnerFrameIsResolvedThroughItsId) {
  DocumentInMode current(CVeskDoc::modeNormal);
  auto frame = std::make_unique<PlayGround>();
  Location location;
  location.SetOwner(frame.get());
  const Location copy(location);
  EXPECT_EQ(location.GetPlayGround(1), frame.get());
  EXPECT_EQ(copy.GetPlayGround(1), frame.get());
  EXPECT_EQ(location.GetPlayGround(0), current.document.GetPlayGround());
  frame.reset();
  // With argument 1, a frame that is gone yields null; the document's plan comes back once the
  // owner is set to null.
  EXPECT_EQ(location.GetPlayGround(1), nullptr);
  location.SetOwner(nullptr);
  EXPECT_EQ(location.GetPlayGround(1), current.document.GetPlayGround());
}

TEST_F(LocationTest, PlaneComponentsFollowThePlaneTable) {
  struct Case {
    int plane;
    double Location::*horz;
    double Location::*vert;
  };
  const std::vector<Case> cases = {{0, &Location::x, &Location::y},
                                   {1, &Location::x, &Location::z},
                                   {2, &Location::y, &Location::z},
                                   {-1, &Location::z, &Location::x},
                                   {3, &Location::x, &Location::x}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    Location location;
    // Addresses are compared, because equal values would not prove that the reference is to the
    // member itself. Planes -1 and 3 lie outside 0 to 2 and still name a component.
    EXPECT_EQ(&location.HorzComponent(c.plane), &(location.*c.horz));
    EXPECT_EQ(&location.VertComponent(c.plane), &(location.*c.vert));
  }
  Location location;
  location.SetXYZ(0, 0, 0);
  location.SetPlaneComponents(4, 5, 2);
  EXPECT_EQ(location.x, 0);
  EXPECT_EQ(location.y, 4);
  EXPECT_EQ(location.z, 5);
}

TEST_F(LocationTest, ExtendExtentWidensOnlyWhereThePointLiesOutside) {
  // Three minima come first, then three maxima: x = -1 lowers entry 0, z = 12 raises entry 5, and
  // y = 5 lies inside.
  double extent[6] = {0, 0, 0, 10, 10, 10};
  Location location;
  location.SetXYZ(5, 5, 5);
  EXPECT_FALSE(location.ExtendExtent(extent));
  location.SetXYZ(-1, 5, 12);
  EXPECT_TRUE(location.ExtendExtent(extent));
  EXPECT_EQ(extent[0], -1);
  EXPECT_EQ(extent[1], 0);
  EXPECT_EQ(extent[5], 12);
}

// 4 device pixels per millimetre, MM_TEXT, zoom 1: the plan's world range 0..500
// starts one 10 mm margin inside the drawing, so world (0, 500) is at (40, 40).
class MappedLocationTest : public LocationTest {
protected:
  // The resolution is given per inch: 4 * 25.4 = 101.6 dots make 4 per millimetre.
  MappedLocationTest() : dc(nullptr, 4 * 25.4, 4 * 25.4) {
    document.document.GetPlayGround()->SetDeviceResolution(dc);
  }
  DocumentInMode document{CVeskDoc::modeNormal};
  DeviceContext dc;
};

TEST_F(MappedLocationTest, DevicePointsTruncateTowardZeroAndStayInRange) {
  struct Case {
    double x;
    int deviceX;
  };
  // Device x = (x + 10) * 4.
  const std::vector<Case> cases = {{0, 40},
                                   {-7.275, 10},   // 10.9
                                   {-12.725, -10},  // -10.9
                                   {1e300, std::numeric_limits<int>::max()},
                                   {-1e300, std::numeric_limits<int>::min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Location location;
    location.x = c.x;
    location.y = 500;
    // Rounding down would turn -10.9 into -11. The huge values are held at the ends of int,
    // because converting a double beyond them is undefined.
    EXPECT_EQ(location.ToDevice(0, 0), (DevicePoint{c.deviceX, 40}));
  }
}

TEST_F(MappedLocationTest, SetFromDeviceChangesThePlanesComponentsRounded) {
  Location location;
  location.SetXYZ(1, 2, 3);
  // The side view's vertical is z: y stays.
  location.SetFromDevice(41, 40, 1, 0);
  // 41 / 4 - 10 = 0.25, and device y 40 is world 500, which goes to z in this plane.
  EXPECT_EQ(location.x, 0.25);
  EXPECT_EQ(location.y, 2);
  EXPECT_EQ(location.z, 500);
  // Plane 3 has x as both components, so y stays; the move below still starts from x = 0.25.
  location.SetFromDevice(41, 40, 3, 0);
  EXPECT_EQ(location.y, 2);
  // A move scales without the offset: 4 / 4 = 1 to the right, and -8 pixels raise y by 2 because
  // device y grows downwards.
  location.MoveByDevice(4, -8, 0, 0);
  EXPECT_EQ(location.x, 1.25);
  EXPECT_EQ(location.y, 4);
}

TEST_F(LocationTest, RecordsCarryStatesFromVersion13) {
  Location location;
  location.SetXYZ(1.5, -2.25, 3);
  location.state[1] = Location::stateWeighted;
  Archive out;
  location.Serialize(out);
  // Three doubles, two bytes for an empty object reference and three 4-byte states make 38.
  ASSERT_EQ(out.Bytes().size(), 3 * 8 + 2 + 3 * 4u);

  Archive in = Reader(out.Bytes());
  Location read;
  read.Serialize(in);
  EXPECT_EQ(read.x, 1.5);
  EXPECT_EQ(read.y, -2.25);
  EXPECT_EQ(read.state[1], Location::stateWeighted);

  // The first 26 bytes are the coordinates and the reference; reading version 12 must stop there
  // and leave the states as a new Location has them.
  const Bytes version12(out.Bytes().begin(), out.Bytes().begin() + 26);
  Archive old = Reader(version12);
  old.SetObjectSchema(12);
  old.SetFileVersion();
  Location fromOld;
  fromOld.Serialize(old);
  EXPECT_EQ(fromOld.z, 3);
  EXPECT_EQ(fromOld.state[1], Location::stateUnknown);
  EXPECT_EQ(old.Remaining(), 0u);
}

TEST_F(LocationTest, StoredPositionNamingAFrameIsRefused) {
  TestItem item;
  Archive out;
  out.WriteDouble(0);
  out.WriteDouble(0);
  out.WriteDouble(0);
  // An object stands where a Location's own record has its empty reference, and loading must fail
  // rather than accept it.
  out.WriteObject(&item);
  Archive in = Reader(out.Bytes());
  Location location;
  EXPECT_THROW(location.Serialize(in), ArchiveError);
}

}  // namespace
}  // namespace vesk::test
