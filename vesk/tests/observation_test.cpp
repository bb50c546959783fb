/*
 * Checks how observations between two objects are built, computed, drawn, compared and copied. An
 * observation points to its ends without owning them but owns its components, and each component's
 * kind is the key for GetComponent and ComputeValue. Values come from the positions of the ends
 * and the station's rotation, so the tests place the objects before they compute. Combining and
 * splitting observations moves components from one owner to another, and the last test exercises
 * the list that holds them.
 */
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {
namespace {

std::vector<int> KindsOf(const Observation& observation) {
  std::vector<int> kinds;
  for (const auto& component : observation.GetComponentList()) kinds.push_back(component->kind);
  return kinds;
}

// A station S1 and points P1, P2 in a current document, True Names off.
class ObservationTest : public ModelTest {
 protected:
  ObservationTest() {
    current.document.GetPlayGround()->trueNames = 0;
    station.SetName("S1", 3);
    p1.SetName("P1", 3);
    p2.SetName("P2", 3);
    for (Object* object : std::initializer_list<Object*>{&station, &p1, &p2})
      object->position.SetXYZ(0, 0, 0);
  }
  DocumentInMode current{CVeskDoc::modeNormal};
  Station station;
  Point p1;
  Point p2;
};

TEST_F(ObservationTest, ClassesStartWithTheirComponents) {
  const Triplet triplet;
  EXPECT_EQ(KindsOf(triplet), (std::vector<int>{1, 2, 3}));
  // The argument is a kind, not a position. 0 asks for the first component, and a kind that the
  // observation lacks gives null, as does 0 on an empty list.
  EXPECT_EQ(triplet.GetComponent(0), triplet.GetComponentList()[0].get());
  EXPECT_EQ(triplet.GetComponent(0)->kind, 1);
  EXPECT_EQ(triplet.GetComponent(4), nullptr);
  EXPECT_EQ(KindsOf(Direction()), (std::vector<int>{2, 3}));
  EXPECT_EQ(KindsOf(Distance()), (std::vector<int>{1}));
  EXPECT_EQ(KindsOf(HeightDifference()), (std::vector<int>{4}));
  EXPECT_TRUE(KindsOf(Relation()).empty());
  EXPECT_EQ(Relation().GetComponent(0), nullptr);
}

TEST_F(ObservationTest, TypeIdsAndKindPredicates) {
  EXPECT_EQ(DirectionScaleBar().GetTypeId(), 138);
  EXPECT_TRUE(DirectionScaleBar().IsDirection());
  EXPECT_EQ(Direction().GetTypeId(), 138);
  EXPECT_EQ(Distance().GetTypeId(), 139);
  EXPECT_EQ(HeightDifference().GetTypeId(), 140);
  EXPECT_EQ(Triplet().GetTypeId(), 143);
  EXPECT_EQ(Relation().GetTypeId(), 0);
  // It binds a direction and a distance but counts as neither, so code that asks for those kinds
  // passes it by.
  const DirectionDistance bound;
  EXPECT_EQ(bound.GetTypeId(), 0);
  EXPECT_FALSE(bound.IsDirection());
  EXPECT_FALSE(bound.IsDistance());
}

TEST_F(ObservationTest, DirectionsAndTripletsStartAtTheStation) {
  // The station is given second and still ends up as from, because the constructor swaps the ends.
  // With no station at either end there is nothing to start from, and construction throws.
  const Direction turned(&p1, &station);
  EXPECT_EQ(turned.from, &station);
  EXPECT_EQ(turned.to, &p1);
  const Triplet triplet(&station, &p2);
  EXPECT_EQ(triplet.from, &station);

  for (const bool asTriplet : {false, true}) {
    try {
      if (asTriplet)
        Triplet(&p1, &p2);
      else
        Direction(&p1, &p2);
      ADD_FAILURE() << "no exception";
    } catch (const VeskException& e) {
      EXPECT_EQ(e.Code(), 61284);
      EXPECT_EQ(e.Text(), std::string("An observation of type '") +
                              (asTriplet ? "Triplet" : "Direction") +
                              "' from 'P1' to 'P2' is not possible");
    }
  }
  // Other classes keep their ends as given.
  EXPECT_EQ(Distance(&p1, &station).from, &p1);
}

TEST_F(ObservationTest, ConsistencyChecksEndsAndComponentCounts) {
  Triplet triplet(&station, &p1);
  EXPECT_TRUE(triplet.CheckConsistency());
  // This drops kind 3. A triplet short of a component fails at level 4 as well, while the
  // direction below passes that level even with its list empty.
  triplet.GetComponentList().pop_back();
  EXPECT_FALSE(triplet.CheckConsistency());
  EXPECT_FALSE(triplet.CheckConsistencyAt(4));

  Direction direction;
  EXPECT_FALSE(direction.CheckConsistency());  // no ends
  direction.SetEndItems(&station, &p1);
  EXPECT_TRUE(direction.CheckConsistency());
  direction.GetComponentList().clear();
  EXPECT_FALSE(direction.CheckConsistency());
  EXPECT_TRUE(direction.CheckConsistencyAt(4));

  Relation relation(&p1, &p2);
  EXPECT_TRUE(relation.CheckConsistency());
}

TEST_F(ObservationTest, ValuesComputedFromTheEnds) {
  struct Case {
    const char* what;
    double target[3];
    double kappa;  // X3rot of the station, gon
    double horizontal;
    double vertical;
  };
  // Angles are in gon, 400 to a full turn. The horizontal one matches the station's rotation minus
  // the target's bearing, counted from +X towards +Y and brought into 0 to 400: for +Y, 0 - 100 =
  // -100 becomes 300. The vertical one starts at 0 for straight up, is 100 when level and 150 at
  // 45 degrees down.
  const std::vector<Case> cases = {
      {"along +X", {10, 0, 0}, 0, 0, 100},
      {"along +Y", {0, 10, 0}, 0, 300, 100},
      {"along -X", {-10, 0, 0}, 0, 200, 100},
      {"along -Y", {0, -10, 0}, 0, 100, 100},
      {"straight up", {0, 0, 10}, 0, 0, 0},
      {"down at 45 degrees", {10, 0, -10}, 0, 0, 150},
      {"+X from a station turned by 100 gon", {10, 0, 0}, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    station.rotation.SetXYZ(0, 0, c.kappa);
    p1.position.SetXYZ(c.target[0], c.target[1], c.target[2]);
    const Direction direction(&station, &p1);
    EXPECT_NEAR(direction.ComputeValue(2), c.horizontal, 1e-9);
    EXPECT_NEAR(direction.ComputeValue(3), c.vertical, 1e-9);
    EXPECT_NEAR(direction.ComputeValue(0), c.horizontal, 1e-9);
  }
  // The distance is the square root of 9 + 16 + 144 = 169. Kind 4 gives the height difference 12
  // although a distance has no such component, and kind 5 gives 0.
  p1.position.SetXYZ(3, 4, 12);
  const Distance distance(&station, &p1);
  EXPECT_DOUBLE_EQ(distance.ComputeValue(1), 13.0);
  EXPECT_DOUBLE_EQ(distance.ComputeValue(4), 12.0);
  EXPECT_EQ(distance.ComputeValue(5), 0.0);
}

TEST_F(ObservationTest, ParallelObservationsAreDrawnSideBySide) {
  PlayGround& frame = *current.document.GetPlayGround();
  const DeviceContext dc(nullptr, 4 * 25.4, 4 * 25.4);
  frame.SetDeviceResolution(dc);
  p1.position.SetXYZ(100, 100, 0);
  p2.position.SetXYZ(100, 300, 0);  // straight above in the plan
  Distance first(&p1, &p2);
  Distance second(&p2, &p1);
  const DeviceLine plain = first.GetDeviceLine(0, dc);
  // Both points share their first plan coordinate, so the line is upright on the device and a
  // sideways shift shows in x alone.
  ASSERT_EQ(plain.from.x, plain.to.x);

  struct Case {
    std::uint32_t number;
    int dx;
  };
  // The high 16 bits count the parallel observations, and the low 16 bits number this one from 1.
  // Two of them lie 4 units apart around the true line: (1 - 1.5) * 4 = -2 and (2 - 1.5) * 4 = 2.
  for (const Case& c : {Case{0x00020001, -2}, Case{0x00020002, 2}}) {
    first.parallelNumber = c.number;
    const DeviceLine moved = first.GetDeviceLine(0, dc);
    EXPECT_EQ(moved.from.x - plain.from.x, c.dx);
    EXPECT_EQ(moved.to.x - plain.to.x, c.dx);
    EXPECT_EQ(moved.from.y, plain.from.y);
  }
  second.parallelNumber = 0x00030002;  // the middle one of three stays on the line
  // This observation runs from p2 to p1, so its start is the plain line's end.
  const DeviceLine middle = second.GetDeviceLine(0, dc);
  EXPECT_EQ(middle.from, plain.to);
}

TEST_F(ObservationTest, DuplicatesComplementsAndEnds) {
  const Distance distance(&station, &p1);
  const Distance sameDistance(&station, &p1);
  const Distance reversed(&p1, &station);
  const Direction direction(&station, &p1);
  const Direction otherTarget(&station, &p2);
  EXPECT_TRUE(distance.IsDuplicateOf(sameDistance));
  // The order of the ends counts for duplicates and complements, but not for HasSameEnds.
  EXPECT_FALSE(distance.IsDuplicateOf(reversed));
  EXPECT_FALSE(distance.IsDuplicateOf(direction));
  EXPECT_TRUE(distance.HasSameEnds(reversed));
  EXPECT_FALSE(distance.HasSameEnds(otherTarget));
  EXPECT_TRUE(distance.IsComplementOf(direction));
  EXPECT_TRUE(direction.IsComplementOf(distance));
  EXPECT_FALSE(reversed.IsComplementOf(direction));
  EXPECT_FALSE(direction.IsComplementOf(otherTarget));

  const DirectionDistance bound(std::make_unique<Direction>(&station, &p1),
                                std::make_unique<Distance>(&station, &p1));
  // A bound pair stands for both of its parts, so it duplicates a single distance or direction
  // with the same ends, whichever side is asked.
  EXPECT_TRUE(bound.IsDuplicateOf(distance));
  EXPECT_TRUE(direction.IsDuplicateOf(bound));
  EXPECT_FALSE(otherTarget.IsDuplicateOf(bound));
  const DirectionDistance boundToo(*static_cast<const DirectionDistance*>(&bound));
  EXPECT_TRUE(bound.IsDuplicateOf(boundToo));
}

TEST_F(ObservationTest, ACopiedDirectionDistanceOwnsItsOwnBoundObservations) {
  auto original = std::make_unique<DirectionDistance>(std::make_unique<Direction>(&station, &p1),
                                                      std::make_unique<Distance>(&station, &p1));
  original->GetDistance()->GetComponent(1)->SetValue(12.5);
  auto copy = std::make_unique<DirectionDistance>(*original);
  ASSERT_NE(copy->GetDistance(), nullptr);
  EXPECT_NE(copy->GetDistance(), original->GetDistance());
  EXPECT_NE(copy->GetDirection(), original->GetDirection());
  EXPECT_EQ(copy->GetDistance()->GetComponent(1)->GetValue(), 12.5);
  EXPECT_TRUE(copy->Contains(copy->GetDirection()));
  EXPECT_FALSE(copy->Contains(original->GetDirection()));
  EXPECT_EQ(copy->from, &station);
  // If the two shared their bound observations, the copy would now read freed memory, and
  // destroying it afterwards would free them a second time.
  original.reset();
  EXPECT_EQ(copy->GetDistance()->GetComponent(1)->GetValue(), 12.5);
  copy.reset();
}

TEST_F(ObservationTest, ATripletTakesTheComponentsOfADirectionDistance) {
  DirectionDistance bound(std::make_unique<Direction>(&station, &p1),
                          std::make_unique<Distance>(&station, &p1));
  // A value to trace: finding it in the triplet shows that the component was handed over, not made
  // afresh.
  bound.GetDirection()->GetComponent(3)->SetValue(99.5);
  const Triplet triplet(bound);
  EXPECT_EQ(KindsOf(triplet), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(triplet.GetComponent(3)->GetValue(), 99.5);
  EXPECT_TRUE(bound.GetDirection()->GetComponentList().empty());
  EXPECT_EQ(triplet.from, &station);
  EXPECT_TRUE(triplet.CheckConsistency());

  Triplet split(&station, &p2);
  // The reverse step: kinds 2 and 3 leave, and kind 1 stays in the triplet.
  const auto angles = Direction::TakingComponentsOf(split);
  EXPECT_EQ(KindsOf(*angles), (std::vector<int>{2, 3}));
  EXPECT_EQ(KindsOf(split), (std::vector<int>{1}));
  EXPECT_EQ(angles->to, &p2);
}

TEST_F(ObservationTest, CopiesTakeModelsAndItemFieldsButNoRelativeEllipse) {
  Relation relation(&station, &p1);
  relation.name = "rel";
  relation.flags = 1;
  relation.parallelNumber = 0x00020001;
  relation.relativeEllipse.major[0] = 0.25;
  const Relation copy(relation);
  EXPECT_EQ(copy.name, "rel");
  EXPECT_EQ(copy.flags, 1u);
  EXPECT_EQ(copy.to, &p1);
  EXPECT_EQ(copy.parallelNumber, 0x00020001u);
  EXPECT_EQ(copy.relativeEllipse.major[0], 0.0);

  Direction direction(&station, &p1);
  direction.GetComponent(2)->SetValue(123.4);
  direction.GetComponent(2)->SetStdDev(0.002);
  const Direction directionCopy(direction);
  EXPECT_EQ(directionCopy.GetComponent(2)->GetValue(), 123.4);
  EXPECT_TRUE(directionCopy.GetComponent(2)->IsManual());
  // Changed after copying. The copy still answers 0.002, so its components are its own.
  direction.GetComponent(2)->SetStdDev(0.003);
  EXPECT_DOUBLE_EQ(directionCopy.GetComponent(2)->GetStdDev(nullptr, nullptr), 0.002);
}

TEST_F(ObservationTest, DisplayNameAndVisibilityFollowTheEnds) {
  Distance distance(&station, &p1);
  EXPECT_EQ(distance.GetDisplayName(0), "S1 -> P1");
  EXPECT_TRUE(distance.IsShown());
  // A point that lacks a coordinate is hidden, and an observation needs both ends shown. One
  // without ends counts as hidden too.
  p1.SetComponentFlag(0, 0);
  EXPECT_FALSE(distance.IsShown());
  EXPECT_FALSE(distance.HitTest(0, 0, 0, nullptr));
  EXPECT_FALSE(Distance().IsShown());
}

// The same edits on a component list and a plain vector, through the list's
// inline form and past it onto the heap and back.
TEST(ComponentListTest, EditsMatchAPlainVectorInlineAndOnTheHeap) {
  ComponentList list;
  std::vector<int> expected;
  const auto kinds = [&list] {
    std::vector<int> read;
    for (const auto& component : list) read.push_back(component->kind);
    return read;
  };
  const auto add = [&](int kind) {
    list.push_back(std::make_unique<Measurement>(kind));
    expected.push_back(kind);
  };
  const auto insertAt = [&](std::size_t at, int kind) {
    // Iterators are taken anew for each call, because growing past three components moves the
    // elements to the heap. The result must point into the new place.
    const auto placed = list.insert(list.begin() + at, std::make_unique<Measurement>(kind));
    EXPECT_EQ((*placed)->kind, kind);
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), kind);
  };
  const auto eraseRange = [&](std::size_t first, std::size_t last) {
    list.erase(list.begin() + first, list.begin() + last);
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(first),
                   expected.begin() + static_cast<std::ptrdiff_t>(last));
  };
  add(1);
  add(2);
  insertAt(0, 3);
  EXPECT_EQ(kinds(), expected);
  insertAt(1, 4);  // a fourth goes to the heap
  add(5);
  insertAt(5, 6);
  add(7);
  EXPECT_EQ(kinds(), expected);
  // Ranges are half open. The kinds are now 3, 4, 1, 2, 5, 6, 7; removing places 1 and 2 leaves 3,
  // 2, 5, 6, 7, and the next call cuts the tail to 3, 2, 5.
  eraseRange(1, 3);
  eraseRange(3, 5);
  EXPECT_EQ(kinds(), expected);
  list.pop_back();
  expected.pop_back();
  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(kinds(), expected);
  list.clear();
  expected.clear();
  EXPECT_TRUE(list.empty());
  // A cleared list must take components again.
  add(2);
  EXPECT_EQ(kinds(), expected);
}

}  // namespace
}  // namespace vesk::test
