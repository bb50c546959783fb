/*
 * Exercises a network inside a document: its lists by type, the numbering of parallel
 * observations, calculation flags, triplets, extents and the detached copy. The fixture adds three
 * objects whose order the expected lists rely on, and the tests join them with observations.
 * Adding and removing go through the network, which keeps the type lists, the lists by starting
 * object and the parallel numbers in step. The expected values therefore mostly check several of
 * these structures after one change.
 */
#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/ItemLists.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// A document whose network holds the stations A and S1 and the point B.
class NetworkTest : public ModelTest {
 protected:
  NetworkTest() {
    // The order matters: lists keep it, so the stations are expected as A, S1.
    a = Add(std::make_unique<Station>(), "A");
    b = Add(std::make_unique<Point>(), "B");
    s1 = Add(std::make_unique<Station>(), "S1");
  }
  Object* Add(std::unique_ptr<Object> object, const char* name) {
    object->SetName(name, 3);
    return network.AddObject(std::move(object), 1);
  }
  // Hands back what AddObservation gives: the added observation, or null when both ends are the
  // same object. A duplicate makes it throw, so a test expecting one has to catch the exception.
  template <class T>
  Observation* Join(VeskItem* from, VeskItem* to) {
    return network.AddObservation(std::make_unique<T>(from, to), 0);
  }
  ParameterBlock& Block() { return *current.document.GetPlayGround(); }

  // Must stay above the network member, which is a reference into this document; members are
  // initialised in the order they are declared.
  DocumentInMode current{CVeskDoc::modeNormal};
  Network& network = current.document.GetNetwork();
  Object* a = nullptr;
  Object* b = nullptr;
  Object* s1 = nullptr;
};

TEST_F(NetworkTest, ObjectsJoinTheirTypeListsAndAreFoundByName) {
  EXPECT_EQ(network.GetAllObjects().size(), 3u);
  EXPECT_EQ(network.GetPoints(), ItemList{b});
  EXPECT_EQ(network.GetStations(), (ItemList{a, s1}));
  // Type names must match in case, whereas object names need not: below, "s1" finds S1 but
  // "station" finds no type.
  EXPECT_EQ(network.GetListByTypeName("station"), nullptr);
  EXPECT_EQ(network.GetListByTypeName("Station"), &network.GetStations());
  EXPECT_EQ(network.GetListOfType(143), &network.GetTriplets());
  EXPECT_EQ(network.GetListOfType(136), nullptr);
  EXPECT_EQ(network.FindByName("Station", "s1", 0), s1);
  EXPECT_EQ(network.FindByName("Point", "s1", 0), nullptr);
  EXPECT_EQ(network.FindByName("", "b", 0), b);
  EXPECT_EQ(network.FindByName("station", "s1", 0), nullptr);
  EXPECT_EQ(a->name, "A") << "a new name is the long name as well";
}

TEST_F(NetworkTest, ListsAreWalkedFromTheirHead) {
  const ItemList& objects = network.GetAllObjects();
  EXPECT_EQ(ListHead(objects), a);
  // ListNext reads at this position and moves it on. At the end it gives null and leaves the
  // position at the list's size, so a further call is harmless and gives null again.
  std::size_t position = 0;
  ItemList walked;
  while (VeskItem* item = ListNext(objects, position)) walked.push_back(item);
  EXPECT_EQ(walked, objects);
  EXPECT_EQ(ListNext(objects, position), nullptr);
  EXPECT_EQ(position, objects.size());
  EXPECT_EQ(ListHead(network.GetRelations()), nullptr);
}

TEST_F(NetworkTest, SelfLoopsAreDiscardedAndDuplicatesRefused) {
  // The observation is handed over and dropped, so neither the common list nor the list of its
  // type may keep it.
  EXPECT_EQ(Join<Distance>(a, a), nullptr);
  EXPECT_TRUE(network.GetAllObservations().empty());
  EXPECT_TRUE(network.GetDistances().empty());

  Observation* ab = Join<Distance>(a, b);
  ASSERT_NE(ab, nullptr);
  // An observation with no parallel partner has number 0, not "1 of 1".
  EXPECT_EQ(ab->parallelNumber, 0u);
  try {
    Join<Distance>(a, b);
    ADD_FAILURE() << "a second distance A to B was accepted";
  } catch (const VeskException& refused) {
    EXPECT_EQ(refused.Code(), 158);
    EXPECT_EQ(refused.Text(), "An observation of type 'Distance' from 'A' to 'B' already exists");
  }
  EXPECT_EQ(network.GetDistances(), ItemList{ab});
  EXPECT_EQ(ab->parallelNumber, 0u) << "a refused duplicate leaves the numbers";

  Observation* ba = Join<Distance>(b, a);
  ASSERT_NE(ba, nullptr);
  // The high 16 bits hold the size of the group and the low 16 bits the place in it, counted from
  // 1: 0x00020001 is the first of two. A to B and B to A belong to the same group, since both join
  // the same two objects.
  EXPECT_EQ(ab->parallelNumber, 0x00020001u);
  EXPECT_EQ(ba->parallelNumber, 0x00020002u);

  Observation* direction = Join<Direction>(a, b);
  ASSERT_NE(direction, nullptr) << "a direction and a distance are no duplicates";
  // The third of three. The group mixes directions and distances, although they are no duplicates
  // of each other.
  EXPECT_EQ(direction->parallelNumber, 0x00030003u);
  // The complement has the same ends in the same order, so the distance from A to B is found and
  // not the one from B to A.
  EXPECT_EQ(network.FindComplement(*direction), ab);

  Join<Relation>(a, s1);
  EXPECT_EQ(network.GetObservationCount(), 3u) << "relations are not counted";

  // One leaving renumbers the rest of its group.
  EXPECT_TRUE(network.RemoveObservation(ba));
  EXPECT_EQ(ab->parallelNumber, 0x00020001u);
  // With B to A gone the direction moves up from third of three to second of two, while A to B
  // stays first.
  EXPECT_EQ(direction->parallelNumber, 0x00020002u);
  EXPECT_FALSE(network.RemoveObservation(a)) << "an object is no observation";
}

TEST_F(NetworkTest, CreateObservationReportsADuplicateAndGivesNull) {
  // Class number 139 yields a distance, as the size of that list shows at the end.
  ASSERT_NE(network.CreateObservation(139, a, b), nullptr);
  // AddObservation throws for such a duplicate; here the caller gets null and must check for it.
  EXPECT_EQ(network.CreateObservation(139, a, b), nullptr);
  EXPECT_EQ(network.CreateObservation(999, a, b), nullptr);
  EXPECT_EQ(network.GetDistances().size(), 1u);
}

TEST_F(NetworkTest, AnObjectTakesPartWhenAnyIncludedObservationEndsAtIt) {
  Observation* excluded = Join<Distance>(a, b);
  // Clearing the flag leaves the observation in the network and takes it out of the calculation.
  // As it is A's sole observation, A drops out as well.
  excluded->flags &= ~VeskItem::flagInCalculation;
  EXPECT_FALSE(network.IsObjectInCalculation(*a));
  // A is the end point here and the starting point of the excluded distance, so both ends of an
  // observation have to be looked at.
  Observation* included = Join<Direction>(s1, a);
  EXPECT_TRUE(network.IsObjectInCalculation(*a)) << "a later included observation counts";
  EXPECT_TRUE(network.IsInCalculation(*included));

  // The direction's own flag remains set. It falls out because S1 does, and A then has no included
  // observation left, though its own flag was never touched.
  s1->flags &= ~VeskItem::flagInCalculation;
  EXPECT_FALSE(network.IsInCalculation(*included)) << "an observation needs both ends";
  EXPECT_FALSE(network.IsObjectInCalculation(*a));

  auto lone = std::make_unique<Point>();
  lone->SetName("L", 3);
  Object* alone = network.AddObject(std::move(lone), 1);
  // The item reports its own flag, while the network also asks for an observation that takes part.
  // The two answers may differ for the same object.
  EXPECT_TRUE(alone->IsInCalculation());
  EXPECT_FALSE(network.IsInCalculation(*alone)) << "an object without observations is out";
}

TEST_F(NetworkTest, RemovingATripletKeepsWhatTheFiltersHide) {
  struct Case {
    int showDistances;
    int showDirections;
    std::size_t distances;
    std::size_t directions;
  };
  // Each case gives the two filters and then the distances and directions expected to survive.
  // With {0, 1, 1, 0} distances are hidden and directions shown: removing the triplet deletes the
  // visible direction and leaves the hidden distance as an observation of its own.
  for (const Case& c : {Case{1, 1, 0, 0}, Case{0, 1, 1, 0}, Case{0, 0, 1, 1}}) {
    Block().showDistances = c.showDistances;
    Block().showDirections = c.showDirections;
    auto triplet = std::make_unique<Triplet>(a, b);
    // Component 1 is the length; the surviving distance must carry the same 12.5.
    triplet->GetComponent(1)->SetValue(12.5);
    Observation* added = network.AddObservation(std::move(triplet), 0);
    ASSERT_TRUE(network.RemoveObservation(added));
    EXPECT_TRUE(network.GetTriplets().empty());
    ASSERT_EQ(network.GetDistances().size(), c.distances);
    ASSERT_EQ(network.GetDirections().size(), c.directions);
    if (c.distances) {
      auto* distance = static_cast<Observation*>(network.GetDistances().front());
      EXPECT_EQ(distance->from, a);
      EXPECT_EQ(distance->to, b);
      EXPECT_EQ(distance->GetComponent(1)->GetValue(), 12.5);
    }
    // A copy, because each removal changes the network's list and would upset a loop running over
    // it. The leftovers must go, or the next case would count them and meet a duplicate.
    const ItemList survivors = network.GetAllObservations();
    for (VeskItem* survivor : survivors) network.RemoveObservation(survivor);
  }
}

TEST_F(NetworkTest, RemovingAnObjectTakesItsObservations) {
  Join<Distance>(a, b);
  // Touches B and S1 but not A, so it must outlive A's removal.
  Observation* kept = Join<Distance>(b, s1);
  EXPECT_TRUE(network.RemoveObject(a));
  EXPECT_FALSE(network.RemoveObject(a));
  EXPECT_EQ(network.GetStations(), ItemList{s1});
  EXPECT_EQ(network.GetAllObservations(), ItemList{kept});
  EXPECT_EQ(network.GetDistances(), ItemList{kept});
}

TEST_F(NetworkTest, ObjectExtent) {
  // A second network on the same document. Without objects the call answers false and must leave
  // the caller's numbers alone.
  Network empty(&current.document);
  Extent extent{1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(empty.GetObjectExtent(extent, 0));
  EXPECT_EQ(extent, (Extent{1, 2, 3, 4, 5, 6}));

  a->position.SetXYZ(1, -2, 3);
  b->position.SetXYZ(-4, 5, 0);
  s1->position.SetXYZ(0, 0, 9);
  ASSERT_TRUE(network.GetObjectExtent(extent, 0));
  // The three minima come first, then the three maxima. B gives the least x of -4 and A the least
  // y of -2, while S1 gives the greatest z of 9. The earlier numbers take no part: the old maximum
  // x of 4 has become 1.
  EXPECT_EQ(extent, (Extent{-4, -2, 0, 1, 5, 9}));
  // With 2 the passed extent is widened instead of computed afresh, and the answer tells whether
  // it grew.
  EXPECT_FALSE(network.GetObjectExtent(extent, 2)) << "nothing widens an extent that holds all";
  s1->flags &= ~VeskItem::flagShown;
  ASSERT_TRUE(network.GetObjectExtent(extent, 0));
  // Without S1 at height 9 the highest shown object is A at 3.
  EXPECT_EQ(extent[5], 3) << "hidden objects do not count";
}

TEST_F(NetworkTest, FixUpAfterLoadTurnsADirectionDistanceIntoATriplet) {
  auto direction = std::make_unique<Direction>(a, b);
  // Component 2 holds the angle and component 1 the length, in the single observations as in the
  // triplet that replaces them.
  direction->GetComponent(2)->SetValue(101.5);
  auto distance = std::make_unique<Distance>(a, b);
  distance->GetComponent(1)->SetValue(7.25);
  network.AddObservation(
      std::make_unique<DirectionDistance>(std::move(direction), std::move(distance)), 0);
  EXPECT_EQ(network.GetDirections().size(), 1u) << "the bound parts are listed by type";
  EXPECT_EQ(network.GetDistances().size(), 1u);

  network.FixUpAfterLoad();
  // One observation replaces the pair, so the lists of directions and distances must empty along
  // with it. The triplet has to be fetched from the network again, as it is a new item.
  ASSERT_EQ(network.GetAllObservations().size(), 1u);
  auto* triplet = static_cast<Observation*>(network.GetAllObservations().front());
  EXPECT_TRUE(triplet->IsTriplet());
  EXPECT_EQ(network.GetTriplets(), ItemList{triplet});
  EXPECT_TRUE(network.GetDirections().empty());
  EXPECT_TRUE(network.GetDistances().empty());
  EXPECT_EQ(triplet->from, a);
  EXPECT_EQ(triplet->GetComponent(1)->GetValue(), 7.25);
  EXPECT_EQ(triplet->GetComponent(2)->GetValue(), 101.5);
}

TEST_F(NetworkTest, BuildTripletsJoinsDirectionsWithTheirDistances) {
  Observation* direction = Join<Direction>(a, b);
  direction->GetComponent(2)->SetValue(50.0);
  Observation* distance = Join<Distance>(a, b);
  distance->GetComponent(1)->SetValue(3.5);
  // Has the ends of the direction swapped, so it must not be taken as the partner of A to B.
  Observation* reverse = Join<Distance>(b, a);
  Observation* alone = Join<Direction>(s1, b);
  // The two partners are kept apart and out of order, to show that they are matched by their ends
  // and not by their place in the list.
  ItemList imported = {alone, direction, reverse, distance};

  EXPECT_EQ(network.BuildTriplets(imported), 1);
  ASSERT_EQ(network.GetTriplets().size(), 1u);
  auto* triplet = static_cast<Observation*>(network.GetTriplets().front());
  // The caller's list is updated too: the new triplet goes to the front, the two joined items
  // leave, and the rest keep their order. Otherwise the list would still point to the joined
  // items.
  EXPECT_EQ(imported, (ItemList{triplet, alone, reverse}));
  EXPECT_EQ(triplet->from, a);
  EXPECT_EQ(triplet->GetComponent(1)->GetValue(), 3.5);
  EXPECT_EQ(triplet->GetComponent(2)->GetValue(), 50.0);
  EXPECT_EQ(network.GetDirections(), ItemList{alone});
  EXPECT_EQ(network.GetDistances(), ItemList{reverse});
  // The joined pair left its ends' lists; the triplet took no place twice.
  EXPECT_EQ(network.GetObservationsFrom(*a), ItemList{triplet});
  EXPECT_EQ(network.GetObservationsFrom(*b), ItemList{reverse});
  EXPECT_EQ(current.document.GetActionMode(), CVeskDoc::modeNormal);

  // A pair whose ends already have a triplet keeps its components.
  Observation* again = Join<Direction>(a, b);
  Observation* againDistance = Join<Distance>(a, b);
  againDistance->GetComponent(1)->SetValue(4.5);
  // The list passed here holds the triplet and the two leftovers, not the new pair; the call
  // without a list must leave the pair alone as well.
  EXPECT_EQ(network.BuildTriplets(imported), 0);
  EXPECT_EQ(network.BuildTriplets(), 0);
  EXPECT_EQ(againDistance->GetComponent(1)->GetValue(), 4.5);
  EXPECT_NE(again->GetComponent(2), nullptr);
}

TEST_F(NetworkTest, ListsForTheViewsAndComputedLengths) {
  a->position.SetXYZ(0, 0, 0);
  b->position.SetXYZ(3, 4, 0);
  s1->position.SetXYZ(0, 10, 0);
  Observation* ab = Join<Distance>(a, b);
  Observation* as1 = Join<Distance>(a, s1);
  Observation* ba = Join<Direction>(s1, b);
  EXPECT_EQ(network.GetObservationsFrom(*a), (ItemList{ab, as1}));
  // Every object is followed by the observations that start at it. S1 comes before B although it
  // was added later, so the stations go ahead of the points; the direction from S1 to B stands
  // under S1.
  EXPECT_EQ(network.GetAllObjectsList(), (ItemList{a, ab, as1, s1, ba, b}));
  EXPECT_EQ(network.GetObjectsOfType("Station"), (ItemList{a, s1}));
  EXPECT_TRUE(network.GetObjectsOfType("Nothing").empty());

  // From (0, 0) to (3, 4) is 5 and to (0, 10) is 10. The lengths come from positions, not from
  // measured values, and the direction is passed over because its type does not match.
  EXPECT_DOUBLE_EQ(Network::MinComputedDistance(network.GetAllObservations(), "Distance"), 5.0);
  EXPECT_DOUBLE_EQ(Network::MaxComputedDistance(network.GetAllObservations(), "Distance"), 10.0);
  // No match gives 0, which a caller cannot tell from a true length of zero.
  EXPECT_EQ(Network::MinComputedDistance(network.GetAllObservations(), "Triplet"), 0.0);

  Network::RenumberItems(network.GetStations());
  // New names are the type name and the place in the list, counted from 0.
  EXPECT_EQ(a->GetShortName(), "Station0");
  EXPECT_EQ(s1->GetShortName(), "Station1");
}

// The worker's copy: the same lists and indexes, every entry its own item.
TEST_F(NetworkTest, ACopyForAWorkerHoldsItsOwnItemsInTheSameListsAndIndexes) {
  Object* c = Add(std::make_unique<Point>(), "C");
  Join<Triplet>(a, b);
  Join<HeightDifference>(b, c);
  Observation* relation = Join<Relation>(c, b);
  Join<Distance>(s1, c);
  Join<Direction>(s1, b);
  std::vector<Network::CopiedItem> originals;
  // Fills the list with pairs of a copied item and the id of its original, which the end of the
  // test resolves.
  const std::unique_ptr<Network> copy = network.CopyDetached(originals);

  // A class and a name, or an observation's class and its ends' names.
  const auto describe = [](const VeskItem& item) {
    const auto* observation = dynamic_cast<const Observation*>(&item);
    return std::string(item.GetRuntimeClass().name) + " " +
           (observation ? observation->from->name + "-" + observation->to->name : item.name);
  };
  // Items are compared by their texts, since the pointers of a copy and its original must differ.
  const auto describeAll = [&](const ItemList& items) {
    std::vector<std::string> texts;
    for (const VeskItem* item : items) texts.push_back(describe(*item));
    return texts;
  };
  const std::vector<const ItemList& (Network::*)() const> lists = {
      &Network::GetAllObjects, &Network::GetStations,   &Network::GetPoints,
      &Network::GetScaleBars,  &Network::GetAllObservations, &Network::GetDistances,
      &Network::GetDirections, &Network::GetHeightDifferences, &Network::GetTriplets,
      &Network::GetRelations};
  for (const auto list : lists) {
    // Calls the same getter on both networks, so content and order are checked list by list.
    EXPECT_EQ(describeAll(((*copy).*list)()), describeAll((network.*list)()));
    for (const VeskItem* item : ((*copy).*list)()) {
      EXPECT_EQ(item->CurrentObjectId(), 0u) << describe(*item) << ": a copy has no id of its own";
      // Looks for the copied item in the original's list for its type. Reaching the end shows that
      // the two networks do not share it.
      EXPECT_EQ(network.GetListOf(*item)->end(),
                std::find(network.GetListOf(*item)->begin(), network.GetListOf(*item)->end(), item));
    }
  }
  for (const VeskItem* item : copy->GetAllObservations()) {
    const auto& observation = static_cast<const Observation&>(*item);
    // Comparing pointers checks two things at once: the copy finds its objects by name, and its
    // observations end at those copied objects and not at the originals.
    EXPECT_EQ(copy->FindByName("", observation.from->name, 0), observation.from) << describe(*item);
    EXPECT_EQ(copy->FindByName("", observation.to->name, 0), observation.to) << describe(*item);
  }
  VeskItem* copiedB = copy->FindByName("Point", "B", 0);
  ASSERT_NE(copiedB, nullptr);
  EXPECT_NE(copiedB, b);
  EXPECT_EQ(describeAll(copy->GetObservationsFrom(*copiedB)), describeAll(network.GetObservationsFrom(*b)));
  const auto* copiedRelation = static_cast<const Observation*>(copy->GetRelations().at(0));
  // Relation C-B also brings up the height difference from B to C, so the order of the ends does
  // not matter here.
  const std::vector<Observation*> between = copy->GetObservationsBetween(*copiedRelation);
  EXPECT_EQ(describeAll(ItemList(between.begin(), between.end())),
            (std::vector<std::string>{"HeightDifference B-C", "Relation C-B"}));

  // What a calculation gives results for, each with its original's id.
  std::vector<std::string> copied;
  for (const auto& [item, originalId] : originals) {
    // The id leads back to the original without a pointer to it; a null here would mean that the
    // original is no longer registered.
    VeskObject* original = ObjectIdRegistry::Lookup(originalId);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(describe(static_cast<const VeskItem&>(*original)), describe(*item));
    EXPECT_TRUE(original == a || original == b || original == s1 || original == c || original == relation);
    copied.push_back(describe(*item));
  }
  // The objects come first in the order they were added, then the relation. The triplet, height
  // difference, distance and direction are copied too but are not listed here.
  EXPECT_EQ(copied, (std::vector<std::string>{"Station A", "Point B", "Station S1", "Point C", "Relation C-B"}));
}

}  // namespace
}  // namespace vesk::test
