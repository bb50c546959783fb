/*
 * Checks how a measurement picks its standard deviation and how observations exchange it with
 * records. A measurement can follow the parameter block's default for its kind, a model set by
 * hand or an imported one, and the imported one stays stored while another is in use. The first
 * tests drive a single measurement through these states. The later ones export and import
 * observations of a small network, where a number passed with the record selects the component and
 * the current data file decides whether an imported deviation counts as import or manual.
 */
#include <memory>
#include <string>

#include "ModelTesting.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

class StdDevTest : public ModelTest {
 protected:
  StdDevTest() { current.document.GetPlayGround()->trueNames = 0; }
  ParameterBlock& Block() { return *current.document.GetPlayGround(); }
  DocumentInMode current{CVeskDoc::modeNormal};
};

TEST_F(StdDevTest, TheDefaultValueLeavesNoOwnModel) {
  Measurement distance(Measurement::kindDistance);
  EXPECT_TRUE(distance.UsesDefaultModel());
  EXPECT_EQ(distance.GetStdDevSource(&current.document), "fixed");
  EXPECT_EQ(distance.GetStdDev(nullptr, &current.document), 0.000001);

  distance.SetStdDev(0.002);
  EXPECT_TRUE(distance.IsManual());
  EXPECT_EQ(distance.GetStdDevSource(&current.document), "manual");
  EXPECT_EQ(distance.GetStdDev(nullptr, &current.document), 0.002);

  // Setting exactly the default value drops the manual model instead of storing an equal one. The
  // measurement then follows the block again, which the change to 0.004 proves: a stored model
  // would still give 0.000001.
  distance.SetStdDev(0.000001);
  EXPECT_TRUE(distance.UsesDefaultModel());
  Block().stdDevDistance.SetFixed(0.004);
  EXPECT_EQ(distance.GetStdDev(nullptr, &current.document), 0.004);
}

TEST_F(StdDevTest, TheDefaultModelOfEachKindComesFromTheBlock) {
  Block().stdDevHorzAngle.SetFixed(0.1);
  Block().stdDevVertAngle.SetFixed(0.2);
  Block().stdDevDistance.SetFixed(0.3);
  Block().stdDevHeightDiff.SetFixed(0.4);
  for (int kind = 1; kind <= 4; ++kind) {
    const Measurement component(kind);
    // Indexed by kind - 1: distance 0.3, horizontal angle 0.1, vertical angle 0.2, height
    // difference 0.4. The block was filled in another order, so a mix-up of kinds shows.
    const double expected[] = {0.3, 0.1, 0.2, 0.4};
    EXPECT_EQ(component.GetDefaultStdDev(nullptr, &current.document), expected[kind - 1]) << kind;
  }
  // Without a document the global default block answers, not the current document's block with its
  // 0.3.
  EXPECT_EQ(Measurement(1).GetDefaultStdDev(nullptr, nullptr),
            GlobalDefaultParameterBlock().stdDevDistance.value);
}

TEST_F(StdDevTest, AnImportModelIsKeptWhenAModelIsSetByHand) {
  Measurement angle(Measurement::kindHorizontalAngle);
  angle.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.0007)), false);
  // Puts the stored import model to use; the same call further down returns to it from a manual
  // model.
  angle.RestoreImportModel();
  EXPECT_TRUE(angle.UsesImportModel());
  EXPECT_EQ(angle.GetStdDevSource(&current.document), "import");
  EXPECT_EQ(angle.GetStdDev(nullptr, &current.document), 0.0007);

  StdDevModel ramp;
  ramp.kind = StdDevModel::kindRamp;
  ramp.value = 0.001;
  ramp.highValue = 0.003;
  ramp.SetBounds(10, 100);
  // The manual model takes precedence, but the import model stays beside it unchanged, so that it
  // can be restored later.
  angle.SetStdDevModel(ramp);
  EXPECT_EQ(angle.GetStdDevSource(&current.document), "manual");
  EXPECT_TRUE(angle.HasImportModel());
  EXPECT_FALSE(angle.UsesImportModel());
  EXPECT_EQ(angle.GetImportModel()->value, 0.0007);

  angle.SetStdDev(0.0009);
  EXPECT_EQ(angle.GetImportModel()->value, 0.0007);
  angle.RestoreImportModel();
  EXPECT_EQ(angle.GetStdDev(nullptr, &current.document), 0.0007);
  // Going back to the default also leaves the import model in place; it is merely not in use.
  angle.UseDefaultStdDev();
  EXPECT_TRUE(angle.UsesDefaultModel());
  EXPECT_TRUE(angle.HasImportModel());

  // Given no model, this call leaves an import model equal to the block's one for horizontal
  // angles, the kind of this measurement.
  angle.SetImportModel(nullptr, true);
  EXPECT_FALSE(angle.GetImportModel()->Differs(Block().stdDevHorzAngle));
}

TEST_F(StdDevTest, AssignmentCopiesTheModelsWithoutSharingThem) {
  Measurement source(Measurement::kindDistance);
  source.SetValue(5.5);
  source.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.01)), false);
  source.RestoreImportModel();
  Measurement copy(Measurement::kindHeightDifference);
  // The target starts with another kind and a manual model, so the assignment has to replace both
  // and not just add to them.
  copy.SetStdDev(0.5);
  copy = source;
  EXPECT_EQ(copy.kind, Measurement::kindDistance);
  EXPECT_EQ(copy.GetValue(), 5.5);
  EXPECT_TRUE(copy.UsesImportModel());
  EXPECT_FALSE(copy.IsManual());
  // Each measurement has its own copy, so changing one later cannot reach the other.
  EXPECT_NE(copy.GetImportModel(), source.GetImportModel());

  source.SetStdDev(0.02);
  // Now the source has a manual model as well as its import model, and both must arrive: 0.02 in
  // use, 0.01 kept.
  copy = source;
  EXPECT_TRUE(copy.IsManual());
  EXPECT_EQ(copy.GetStdDev(nullptr, nullptr), 0.02);
  EXPECT_EQ(copy.GetImportModel()->value, 0.01);
}

// A network of S1 and P1 with a direction between them.
class ObservationExchangeTest : public StdDevTest {
 protected:
  ObservationExchangeTest() {
    auto s1 = std::make_unique<Station>();
    s1->SetName("S1", 3);
    // The network takes over the object; the fixture keeps a plain pointer that is valid as long
    // as the network holds it.
    station = static_cast<Station*>(network.AddObject(std::move(s1), 1));
    auto p1 = std::make_unique<Point>();
    p1->SetName("P1", 3);
    point = static_cast<Point*>(network.AddObject(std::move(p1), 1));
    station->position.SetXYZ(0, 0, 0);
    // With S1 at the origin this makes the distance 50, from 30 and 40 as the sides of a right
    // angle.
    point->position.SetXYZ(30, 40, 0);
    direction = std::make_unique<Direction>(station, point);
  }
  com::ComPtr<IBrevic> ItemFor(const char* source, const char* target) {
    com::ComPtr<IBrevic> item = NewRecord();
    SetField(item.get(), "source", com::ComVariant(source));
    SetField(item.get(), "target", com::ComVariant(target));
    return item;
  }

  // Declared before direction, so the direction is destroyed first, while the objects at its ends
  // still exist.
  Network network;
  Station* station = nullptr;
  Point* point = nullptr;
  std::unique_ptr<Direction> direction;
};

TEST_F(ObservationExchangeTest, ExportWritesTheEndsAndTheAddressedComponent) {
  direction->GetComponent(2)->SetValue(123.25);
  const com::ComPtr<IBrevic> horizontal = NewRecord();
  // 136 addresses the direction's component 2. The four fields are the two ends, the value and the
  // standard deviation.
  EXPECT_EQ(direction->ExportToItem(horizontal.get(), Block(), 136), 1);
  EXPECT_EQ(FieldCount(horizontal.get()), 4);
  EXPECT_EQ(VariantToString(Field(horizontal.get(), "source"), ""), "S1");
  EXPECT_EQ(VariantToString(Field(horizontal.get(), "target"), ""), "P1");
  EXPECT_EQ(Field(horizontal.get(), "real").dblVal, 123.25);
  EXPECT_EQ(Field(horizontal.get(), "std").dblVal, 0.0005);

  const com::ComPtr<IBrevic> distance = NewRecord();
  // 139 addresses a distance, which a direction does not have. The result is 0 and no value is
  // written, yet the ends are.
  EXPECT_EQ(direction->ExportToItem(distance.get(), Block(), 139), 0);
  EXPECT_EQ(FieldCount(distance.get()), 2);
  EXPECT_TRUE(HasField(distance.get(), "source"));
  EXPECT_TRUE(HasField(distance.get(), "target"));
}

TEST_F(ObservationExchangeTest, ExportedStandardDeviationsAreEvaluatedForTheObservation) {
  StdDevModel linear;
  linear.kind = StdDevModel::kindLinear;
  linear.value = 0.001;
  linear.slope = 0.0001;
  Distance distance(station, point);
  distance.GetComponent(1)->SetStdDevModel(linear);
  const com::ComPtr<IBrevic> item = NewRecord();
  distance.ExportToItem(item.get(), Block(), 139);
  // The linear model is evaluated with the observation's length: 0.001 + 50 * 0.0001 = 0.006. A
  // bare measurement without ends could not supply the 50.
  EXPECT_DOUBLE_EQ(Field(item.get(), "std").dblVal, 0.001 + 50 * 0.0001);
}

TEST_F(ObservationExchangeTest, ImportFindsTheEndsByNameAndReadsTheComponent) {
  // The ends are reversed, and the point's name is in lower case, yet it finds P1.
  const com::ComPtr<IBrevic> item = ItemFor("p1", "S1");
  SetField(item.get(), "std", com::ComVariant(0.003));
  SetField(item.get(), "real", com::ComVariant(45.5));
  Distance distance;
  ASSERT_TRUE(distance.ImportFromItem(item.get(), &network, 139));
  EXPECT_EQ(distance.from, point);
  EXPECT_EQ(distance.to, station);
  EXPECT_EQ(distance.GetComponent(1)->GetValue(), 45.5);
  EXPECT_EQ(distance.GetComponent(1)->GetStdDevSource(&current.document), "manual");

  // "std" without "real" changes only the standard deviation.
  const com::ComPtr<IBrevic> stdOnly = ItemFor("S1", "P1");
  SetField(stdOnly.get(), "std", com::ComVariant(0.004));
  ASSERT_TRUE(distance.ImportFromItem(stdOnly.get(), &network, 139));
  EXPECT_EQ(distance.GetComponent(1)->GetValue(), 45.5);
  EXPECT_EQ(distance.GetComponent(1)->GetStdDev(nullptr, nullptr), 0.004);

  // Without "std" the component keeps its model and value.
  const com::ComPtr<IBrevic> realOnly = ItemFor("S1", "P1");
  SetField(realOnly.get(), "real", com::ComVariant(1.0));
  // The item is accepted because its ends are found, although the component itself takes nothing,
  // as its own import reports below.
  EXPECT_TRUE(distance.ImportFromItem(realOnly.get(), &network, 139));
  EXPECT_EQ(distance.GetComponent(1)->GetValue(), 45.5);
  EXPECT_FALSE(distance.GetComponent(1)->ImportFromItem(realOnly.get(), &network));

  // A value that is no number changes nothing, neither component nor ends.
  const com::ComPtr<IBrevic> badReal = ItemFor("P1", "S1");
  SetField(badReal.get(), "std", com::ComVariant(0.007));
  SetField(badReal.get(), "real", com::ComVariant("far"));
  // The record holds a usable deviation of 0.007 and swapped ends, but neither may be stored
  // before the value has been converted. The exception therefore leaves the distance running from
  // S1 with 0.004.
  EXPECT_THROW(distance.ImportFromItem(badReal.get(), &network, 139), com::ComError);
  EXPECT_EQ(distance.from, station);
  EXPECT_EQ(distance.GetComponent(1)->GetStdDev(nullptr, nullptr), 0.004);

  // An end that is not in the network refuses the item and changes nothing.
  const com::ComPtr<IBrevic> unknown = ItemFor("S1", "P9");
  SetField(unknown.get(), "std", com::ComVariant(0.009));
  // Here the deviation of 0.009 is readable too; it is not taken because P9 cannot be found.
  EXPECT_FALSE(distance.ImportFromItem(unknown.get(), &network, 139));
  EXPECT_EQ(distance.from, station);
  EXPECT_EQ(distance.GetComponent(1)->GetStdDev(nullptr, nullptr), 0.004);
}

TEST_F(ObservationExchangeTest, AnEngineInputFileBringsImportModelsAndStatistics) {
  DataFileSpec inputFile{3, "inp", "net.inp"};
  network.SetCurrentDataFile(&inputFile);
  const com::ComPtr<IBrevic> item = ItemFor("S1", "P1");
  SetField(item.get(), "std", com::ComVariant(0.0008));
  // 137 addresses component 3. While an input file is current, its deviation becomes an import
  // model and is entered in the network's statistics for that kind.
  ASSERT_TRUE(direction->ImportFromItem(item.get(), &network, 137));
  const Measurement& vertical = *direction->GetComponent(3);
  EXPECT_TRUE(vertical.UsesImportModel());
  EXPECT_EQ(vertical.GetStdDevSource(&current.document), "import");
  EXPECT_EQ(vertical.GetStdDev(nullptr, nullptr), 0.0008);
  EXPECT_EQ(network.GetImportStatistics(3)->Count(), 1);
  EXPECT_EQ(network.GetImportStatistics(3)->Mean(), 0.0008);
  // The neighbouring component was not addressed and still follows the default.
  EXPECT_TRUE(direction->GetComponent(2)->UsesDefaultModel());

  DataFileSpec outputFile{4, "out", "net.out"};
  network.SetCurrentDataFile(&outputFile);
  // The same record read under an output file, now for component 2, gives a manual model instead;
  // it is counted in the statistics all the same.
  ASSERT_TRUE(direction->ImportFromItem(item.get(), &network, 136));
  EXPECT_TRUE(direction->GetComponent(2)->IsManual());
  EXPECT_EQ(network.GetImportStatistics(2)->Count(), 1);
  // The two file specs are local and the network outlives them, so the current file is cleared
  // before they go.
  network.SetCurrentDataFile(nullptr);
}

}  // namespace
}  // namespace vesk::test
