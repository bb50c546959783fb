/*
 * Checks both directions of the exchange with a calculation project: ExportToItems hands a
 * network's items to a sink as records, and ImportErrorEllipses brings result records from a
 * scripted project back to the items. The export tests collect what reaches the sink and compare
 * order, counts and standard deviations. The read-back tests first give the ellipses known values,
 * so that afterwards an item shows whether it was updated (the record's value), cleared (0) or
 * left alone (the old value).
 */
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <tuple>
#include <vector>

#include "CalcTesting.h"
#include "com/com_variant.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "shared/ItemTypes.h"
#include "vesk/calc/ProjectExchange.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

constexpr double pi = std::numbers::pi;

// Clears this one bit and leaves the item's other flags as they are.
void Exclude(VeskItem& item) { item.flags &= ~VeskItem::flagInCalculation; }

// Every record handed over, as "<type name> <name or ends> <std>".
struct RecordedSink {
  ItemSink Sink() {
    // The sink keeps a pointer to this object, so the RecordedSink must outlive every use of it.
    return [this](std::string_view typeName, IBrevic* record) {
      std::string name = FieldText(record, "name");
      // Observations carry no name of their own and are listed by their two ends.
      if (name.empty()) name = FieldText(record, "source") + " -> " + FieldText(record, "target");
      lines.push_back(std::string(typeName) + " " + name);
      // One entry per record, even if empty, so stds[i] belongs to lines[i].
      stds.push_back(FieldText(record, "std"));
    };
  }
  std::vector<std::string> lines;
  std::vector<std::string> stds;
};

class ExportTest : public ::testing::Test {
protected:
  ExportTest() {
    Station& s1 = AddStation(network, "S1", 0, 0, 0);
    Station& s2 = AddStation(network, "S2", 10, 0, 0);
    Point& p1 = AddPoint(network, "P1", 5, 8, 1);
    Point& p2 = AddPoint(network, "P2", 5, -8, 0);
    AddTriplet(network, s1, p1);
    // S1 -> P2 must not turn up in the export. P2 itself still does, since other observations in
    // the calculation end there.
    Exclude(AddTriplet(network, s1, p2));
    auto bar = std::make_unique<ScaleBar>();
    bar->SetName("B1", VeskItem::nameLong | VeskItem::nameShort);
    network.AddObject(std::move(bar), 1);
    network.AddObservation(std::make_unique<Distance>(&s2, &p1), 0);
    network.AddObservation(std::make_unique<Direction>(&s2, &p2), 0);
    network.AddObservation(std::make_unique<HeightDifference>(&p1, &p2), 0);
    network.AddObservation(std::make_unique<Relation>(&p1, &p2), 0);
  }

  CVeskDoc document;
  Network& network = document.GetNetwork();
  const ParameterBlock& block = *document.GetPlayGround();
};

TEST_F(ExportTest, ItemsInTheCalculationGoByTypeOneRecordPerComponentAndScaleBarsNever) {
  RecordedSink recorded;
  // Counts items, not records: four objects and five observations make 9. The direction gives two
  // records and the triplet three, so the sink receives twelve.
  EXPECT_EQ(ExportToItems(network, block, 0, recorded.Sink()), 9);
  const std::vector<std::string> expected{
      "Station S1",           "Station S2",          "Point P1",
      "Point P2",             "Height Difference P1 -> P2",
      "Distance S2 -> P1",    "Horizontal Angle S2 -> P2",
      "Vertical Angle S2 -> P2", "Distance S1 -> P1", "Horizontal Angle S1 -> P1",
      "Vertical Angle S1 -> P1", "Relation P1 -> P2"};
  EXPECT_EQ(recorded.lines, expected);

  // A triplet alone counts once for its three records.
  RecordedSink triplets;
  // A type id limits the export to that type, while 0 stands for all of them.
  EXPECT_EQ(ExportToItems(network, block, IDS_DIRDIST, triplets.Sink()), 1);
  EXPECT_EQ(triplets.lines.size(), 3u);
}

TEST_F(ExportTest, AWorkerExportsWithTheNetworksOwnDefaultModelsWhileAnotherDocumentIsActive) {
  // The distance has no standard deviation set here, so it takes the default of the block passed
  // in. The two documents differ, 0.002 against 0.007, to show which model was used.
  document.GetPlayGround()->stdDevDistance = FixedStdDevModel(0.002);
  CVeskDoc active;
  active.GetPlayGround()->stdDevDistance = FixedStdDevModel(0.007);
  SetCurrentDocument(&active);
  RecordedSink recorded;
  // Off the user-interface thread the current-document accessors assert.
  std::thread worker([&] { ExportToItems(network, block, IDS_DISTANCE, recorded.Sink()); });
  // The worker writes to `recorded`, so it has to be finished before the results are read.
  worker.join();
  // Comes before the ASSERT, which may leave the test at once: `active` is about to be destroyed
  // and must not remain the current document.
  SetCurrentDocument(nullptr);
  // Only the distance observation counts; the distance within the triplet does not go out under
  // this type.
  ASSERT_EQ(recorded.stds.size(), 1u);
  EXPECT_EQ(std::stod(recorded.stds[0]), 0.002);
}

// Three stations of which only the second takes part, a point, and a
// relation outside the calculation.
class ReadBackTest : public ::testing::Test {
protected:
  ReadBackTest()
      : s1(AddStation(network, "S1", 0, 0, 0)),
        s2(AddStation(network, "S2", 10, 0, 0)),
        s3(AddStation(network, "S3", 20, 0, 0)),
        p1(AddPoint(network, "P1", 5, 8, 1)) {
    Exclude(s1);
    Exclude(s3);
    AddTriplet(network, s1, p1);
    AddTriplet(network, s2, p1);
    AddTriplet(network, s3, p1);
    auto outside = std::make_unique<Relation>(&s1, &p1);
    // The network owns the relation; the plain pointer is kept for the checks.
    relation = static_cast<Relation*>(network.AddObservation(std::move(outside), 0));
    // Values other than zero, so that clearing an ellipse can be told from leaving it alone.
    for (Object* object : {static_cast<Object*>(&s1), static_cast<Object*>(&s2),
                           static_cast<Object*>(&s3), static_cast<Object*>(&p1)})
      object->ellipses.major[0] = 9.0;
    relation->relativeEllipse.major[0] = 7.0;
  }

  // A record as the server gives it back: the name and an "ErrorEllipse"
  // with Phi12 = pi/2 and Major12 = `major`.
  com::ComPtr<IBrevic> Result(const char* name, double major) {
    com::ComPtr<IBrevic> record = NewRecord();
    record->put_Field(com::ComBSTR("name"), com::ComVariant(name));
    const com::ComPtr<IBrevic> ellipse = NewChildItem(record.get(), "ErrorEllipse");
    PutFieldDouble(ellipse.get(), "Major12", major);
    PutFieldDouble(ellipse.get(), "Phi12", pi / 2);
    return record;
  }

  CVeskDoc document;
  Network& network = document.GetNetwork();
  Station& s1;
  Station& s2;
  Station& s3;
  Point& p1;
  Relation* relation = nullptr;
  com::ComPtr<ScriptedProject> project = MakeScriptedProject();
};

TEST_F(ReadBackTest, EachIncludedItemTakesItsOwnRecordAndTheOthersAreClearedOrKept) {
  s2.ellipses.phi[1] = 50.0;  // in gon, and no "Phi13" comes back
  project->File(IDS_STATION, Result("S2", 0.25).get());
  project->File(IDS_POINT, Result("P1", 0.5).get());
  // Two items took a record, S2 and P1.
  EXPECT_EQ(ImportErrorEllipses(network, *project, 0), 2);
  EXPECT_EQ(s2.ellipses.major[0], 0.25);
  // Phi12 arrives as pi/2 radians and is kept in gon, hence 100.
  EXPECT_DOUBLE_EQ(s2.ellipses.phi[0], 100.0);
  // A field that the record lacks leaves the old value in place, without any conversion.
  EXPECT_EQ(s2.ellipses.phi[1], 50.0);
  EXPECT_EQ(s2.ellipses.major[1], 0.0);
  EXPECT_EQ(p1.ellipses.major[0], 0.5);
  // Stations outside the calculation have their ellipse reset to 0, whereas the relation outside
  // it keeps its 7.
  EXPECT_EQ(s1.ellipses.major[0], 0.0);
  EXPECT_EQ(s3.ellipses.major[0], 0.0);
  EXPECT_EQ(relation->relativeEllipse.major[0], 7.0);
}

TEST_F(ReadBackTest, RecordsInAnotherOrderStillReachTheirItems) {
  AddTriplet(network, s2, AddPoint(network, "P2", 5, -8, 0));
  // P2 is filed first although P1 came first into the network, so matching by position alone would
  // swap the two values.
  project->File(IDS_POINT, Result("P2", 0.75).get());
  project->File(IDS_POINT, Result("P1", 0.5).get());
  // Only points are asked for, so it is no mismatch that the project has no record for S2.
  EXPECT_EQ(ImportErrorEllipses(network, *project, IDS_POINT), 2);
  EXPECT_EQ(p1.ellipses.major[0], 0.5);
  EXPECT_EQ(static_cast<Point*>(network.FindByName("", "P2", VeskItem::nameShort))->ellipses.major[0],
            0.75);
}

TEST_F(ReadBackTest, RecordsThatDoNotMatchTheItemsFailTheReadBackAndChangeNothing) {
  // S2 is the only station in the calculation, so exactly one station record named "S2" would
  // match.
  const std::vector<std::pair<const char*, std::vector<const char*>>> cases{
      {"a record missing", {}},
      {"a record more", {"S2", "S2"}},
      {"a record of another name", {"S9"}},
  };
  for (const auto& [what, names] : cases) {
    SCOPED_TRACE(what);
    com::ComPtr<ScriptedProject> server = MakeScriptedProject();
    for (const char* name : names) server->File(IDS_STATION, Result(name, 0.25).get());
    EXPECT_THROW(ImportErrorEllipses(network, *server, IDS_STATION), ResultMismatch);
    // A successful read-back would have reset S1 to 0. That it keeps 9 shows the records are
    // checked before the first ellipse is written.
    EXPECT_EQ(s1.ellipses.major[0], 9.0);
    EXPECT_EQ(s2.ellipses.major[0], 9.0);
  }
}

// Many records are read on several threads: each still reaches its item,
// and of two that do not match, the first in order is the one reported.
TEST_F(ReadBackTest, ManyRecordsReachTheirItemsAndTheFirstMismatchInOrderIsReported) {
  constexpr int many = 2100;
  std::vector<std::string> names{"P1"};
  for (int i = 0; i < many; ++i) {
    names.push_back("P" + std::to_string(100 + i));
    AddTriplet(network, s2, AddPoint(network, names.back(), i, 20, 0));
  }
  // Files the records in reverse, each with its own value: the last name gets 1 and P1, the first,
  // gets 2101. For names[i] this comes to names.size() - i, which the loop below expects.
  for (auto name = names.rbegin(); name != names.rend(); ++name)
    project->File(IDS_POINT, Result(name->c_str(), 1.0 + static_cast<double>(name - names.rbegin())).get());
  EXPECT_EQ(ImportErrorEllipses(network, *project, IDS_POINT), many + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& point = *static_cast<Point*>(network.FindByName("", names[i], VeskItem::nameShort));
    ASSERT_EQ(point.ellipses.major[0], static_cast<double>(names.size() - i)) << names[i];
  }

  // A record renamed to match nothing (none for -1), one given an earlier
  // record's name.
  for (const auto& [renamed, doubled, reported] :
       {std::tuple{1500, 1800, "Q1500"}, std::tuple{-1, 400, "P399"}}) {
    SCOPED_TRACE(reported);
    com::ComPtr<ScriptedProject> server = MakeScriptedProject();
    // Files as many records as there are points, 2101, so the count gives nothing away and only
    // the names can reveal the mismatch.
    for (int i = 0; i <= many; ++i) {
      // names[0] is "P1" and names[1] is "P100", so names[300] is "P399". In the first case record
      // 1500 is wrong before record 1800 repeats a name, so "Q1500" is reported; in the second
      // only the repeated "P399" is wrong.
      const std::string& name = i == doubled ? names[300] : names[static_cast<std::size_t>(i)];
      server->File(IDS_POINT, Result(i == renamed ? "Q1500" : name.c_str(), 0.25).get());
    }
    try {
      ImportErrorEllipses(network, *server, IDS_POINT);
      ADD_FAILURE() << "no mismatch reported";
    } catch (const ResultMismatch& mismatch) {
      EXPECT_NE(std::string(mismatch.what()).find(reported), std::string::npos) << mismatch.what();
    }
    // Still the 2101 from the successful read-back above, not the 0.25 of these records.
    EXPECT_EQ(p1.ellipses.major[0], static_cast<double>(names.size()));
  }
}

}  // namespace
}  // namespace vesk::test
