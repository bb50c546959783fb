#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/events.h"
#include "data_util/BrevicObjects.h"
#include "data_util/MetaFields.h"
#include "shared/ItemTypes.h"
#include "shared/util_safearray.h"
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/NetworkBuilder.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;
using ItemIntake = ostrel::testing::WithProject;

using ostrel::testing::Fields;
using ostrel::testing::item;
ComPtr<IBrevic> object(const char* name, double x1 = 0.0) {
  return item({{"name", ComVariant(name)}, {"X1", ComVariant(x1)}});
}
ComPtr<IBrevic> link(const char* source, const char* target, Fields more = {}) {
  const auto record = item(more);
  setField(record.get(), "source", ComVariant(source));
  setField(record.get(), "target", ComVariant(target));
  return record;
}

TEST_F(ItemIntake, ItemsGoToTheirCollectionAndObjectsAreRegistered) {
  const auto station = object("P1");
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Station"), station.get()));
  EXPECT_EQ(1, count(0));
  EXPECT_TRUE(sameObject(station.get(), itemAt(items(0).get(), 0).get()));
  EXPECT_TRUE(sameObject(station.get(), subItem(objects().get(), "P1").get()));

  // A type name that is no item type files nothing but still registers the
  // object; it is a success that says nothing was filed.
  EXPECT_EQ(S_FALSE, project->AddItem(ComBSTR("station"), object("P2").get()));
  EXPECT_EQ(1, count(0));
  EXPECT_TRUE(subItem(objects().get(), "P2"));

  // A group without name or ends files each record it holds.
  const auto group = CreateBrevic();
  for (const char* key : {"a", "b", "c"})
    ASSERT_EQ(S_OK, group->putref_subItem(ComBSTR(key), link("P1", "P2").get()));
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Distance"), group.get()));
  EXPECT_EQ(3, count(2));
  EXPECT_TRUE(sameObject(subItem(objects().get(), "P1").get(),
                         SourceObject(project.get(), IDS_DISTANCE, 1).get()));
  EXPECT_TRUE(sameObject(subItem(objects().get(), "P2").get(),
                         TargetObject(project.get(), 2, 2).get()));

  EXPECT_EQ(E_POINTER, project->AddItem(ComBSTR("Station"), nullptr));
  ASSERT_EQ(S_OK, project->RemoveAll());
  for (long type = 0; type < 8; ++type) EXPECT_EQ(0, count(type)) << type;
  EXPECT_EQ(0, sizeOf(objects().get()));
}

TEST_F(ItemIntake, DirectionsAreSplitIntoTheirAngles) {
  const auto direction = CreateBrevic();
  ASSERT_EQ(S_OK, direction->putref_subItem(ComBSTR("Horizontal Angle"), link("A", "B").get()));
  ASSERT_EQ(S_OK, direction->putref_subItem(ComBSTR("Vertical Angle"), link("A", "B").get()));
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Direction"), direction.get()));
  const std::array<long, 8> expected = {0, 0, 0, 1, 1, 0, 0, 0};
  for (long type = 0; type < 8; ++type) EXPECT_EQ(expected[type], count(type)) << type;
}

TEST_F(ItemIntake, GroupsHoldingThemselvesAreRefused) {
  const auto group = CreateBrevic();
  ASSERT_EQ(S_OK, group->putref_subItem(ComBSTR("self"), group.get()));
  EXPECT_EQ(E_INVALIDARG, project->AddItem(ComBSTR("Distance"), group.get()));
  group->RemoveAll();
  ASSERT_EQ(S_OK, group->putref_subItem(ComBSTR("Direction"), group.get()));
  EXPECT_EQ(E_INVALIDARG, project->AddItem(ComBSTR("Triplet"), group.get()));
  group->RemoveAll();
  EXPECT_EQ(0, count(2));
}

// A record filed before the refused one in the same call is taken out again.
TEST_F(ItemIntake, AGroupRefusedPartWayFilesNothing) {
  const auto group = CreateBrevic();
  ASSERT_EQ(S_OK, group->putref_subItem(ComBSTR("a"), link("P1", "P2").get()));
  setField(group.get(), "b", ComVariant(5.0));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, project->AddItem(ComBSTR("Distance"), group.get()));
  EXPECT_EQ("field 'b' holds no record", ostrel::testing::errorText());
  EXPECT_EQ(0, count(2));
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Distance"), link("P1", "P2").get()));
  EXPECT_EQ(1, count(2));
}

TEST_F(ItemIntake, CollectionsAnswerByIndexOrStringId) {
  EXPECT_TRUE(sameObject(items(133).get(), items(0).get()));
  EXPECT_TRUE(sameObject(items(IDS_RELATION).get(), items(7).get()));
  EXPECT_FALSE(sameObject(items(1).get(), items(0).get()));
  for (LONG type : {8, -1, IDS_DIRECTION}) {
    ComPtr<IBrevics> none;
    EXPECT_EQ(S_FALSE, project->Items(type, none.put())) << type;
    EXPECT_FALSE(none);
  }
}

TEST_F(ItemIntake, BoundsSpanTheRegisteredObjects) {
  double bound = -1.0;
  ASSERT_EQ(S_OK, project->get_LBound(1, &bound));
  EXPECT_EQ(0.0, bound);
  project->AddItem(ComBSTR("Station"), object("S1", 5.0).get());
  project->AddItem(ComBSTR("Point"), object("P1", -3.0).get());
  ASSERT_EQ(S_OK, project->get_LBound(1, &bound));
  EXPECT_EQ(-3.0, bound);
  ASSERT_EQ(S_OK, project->get_UBound(1, &bound));
  EXPECT_EQ(5.0, bound);
  bound = 7.0;
  EXPECT_EQ(E_INVALIDARG, project->get_UBound(4, &bound));
  EXPECT_EQ(7.0, bound);
}

// Loose items as a file reader hands them over, filed by the network builder
// and handed to the Project whole.
TEST_F(ItemIntake, NetworkBuiltFromLooseItemsReachesEveryCollection) {
  ComPtr<IBrevic> network;
  NetworkBuilder builder(network);
  const auto add = [&](const char* type, const ComPtr<IBrevic>& record) {
    ASSERT_TRUE(builder.AddItem(type, record.get())) << type;
  };
  for (const char* station : {"S1", "S2"}) add("Station", object(station));
  for (const char* point : {"P1", "P2", "P3"}) add("Point", object(point));
  for (const auto& [source, target] : {std::pair{"S1", "P1"}, {"S1", "P2"}, {"S2", "P1"}})
    add("Direction", link(source, target, {{"realH", ComVariant(50.0)}, {"realV", ComVariant(100.0)}}));
  add("Distance", link("S1", "P1", {{"real", ComVariant(10.0)}}));
  add("Distance", link("S1", "P1", {{"real", ComVariant(10.001)}}));
  add("Distance", link("S2", "P2", {{"real", ComVariant(7.0)}}));
  add("Distance", link("S2", "P2", {{"real", ComVariant(7.002)}}));
  add("Distance", link("S2", "X9", {{"real", ComVariant(3.0)}}));
  add("Height Difference", link("S1", "P3", {{"real", ComVariant(0.5)}}));

  // Angles outside a Direction or Triplet group are no network group.
  ASSERT_EQ(S_OK, NewChildItem(network.get(), "Horizontal Angle")
                      ->putref_subItem(ComBSTR("S1 -> P3"), link("S1", "P3").get()));

  // The distance to X9, which no station or point is, is left out, and the
  // answer says so.
  ASSERT_EQ(S_FALSE, project->AddNetwork(network.get()));
  EXPECT_EQ("AddNetwork: S2 -> X9 is not filed: no station or point 'X9' (1 entries were not filed)",
            ostrel::testing::errorText());
  const std::array<long, 8> expected = {2, 3, 4, 3, 3, 1, 0, 0};
  for (long type = 0; type < 8; ++type) EXPECT_EQ(expected[type], count(type)) << type;
  ComVariant reals;
  ASSERT_EQ(S_OK, items(2)->Values(ComBSTR("real"), reals.put()));
  CSafeArrayAccess distances(reals);
  double sum = 0.0;
  for (long i = 0; i < distances.GetCount(); ++i) sum += distances.GetAt(i).toDouble();
  EXPECT_DOUBLE_EQ(10.0 + 10.001 + 7.0 + 7.002, sum);
}

// Records of another implementation are read through IBrevic alone: their
// names and ends decide the filing as the module's records' do.
TEST_F(ItemIntake, NetworkOfAnotherImplementationsRecordsChecksTheirEnds) {
  const auto foreign = [](Fields fields) {
    const auto record = foreignRecord();
    for (const auto& [key, value] : fields) setField(record.get(), key, value);
    return record;
  };
  const auto network = CreateBrevic();
  const auto put = [](const ComPtr<IBrevic>& group, const char* key, const ComPtr<IBrevic>& record) {
    ASSERT_EQ(S_OK, group->putref_subItem(ComBSTR(key), record.get()));
  };
  put(NewChildItem(network.get(), "Station"), "S1", foreign({{"name", ComVariant("S1")}}));
  put(NewChildItem(network.get(), "Point"), "P1", foreign({{"name", ComVariant("P1")}}));
  const auto distances = NewChildItem(network.get(), "Distance");
  for (const char* target : {"P1", "X9"})
    put(distances, target,
        foreign({{"source", ComVariant("S1")}, {"target", ComVariant(target)}, {"real", ComVariant(4.0)}}));

  ASSERT_EQ(S_FALSE, project->AddNetwork(network.get()));
  EXPECT_EQ("AddNetwork: S1 -> X9 is not filed: no station or point 'X9' (1 entries were not filed)",
            ostrel::testing::errorText());
  const std::array<long, 8> expected = {1, 1, 1, 0, 0, 0, 0, 0};
  for (long type = 0; type < 8; ++type) EXPECT_EQ(expected[type], count(type)) << type;
  EXPECT_TRUE(subItem(objects().get(), "P1"));
}

// The angles and distances inside Direction and Triplet entries are checked
// as plain observations are: one to an unknown point is not filed, and each
// is named in a feedback line.
TEST_F(ItemIntake, NetworkEntriesToUnknownPointsAreRefusedWithAMessage) {
  std::vector<std::string> lines;
  const auto sink = ostrel::testing::lineSink(lines);
  const com::EventConnection heard(project.get(), DIID__IProjectEvents, sink.get());
  ComPtr<IBrevic> network;
  NetworkBuilder builder(network);
  for (const char* name : {"S1", "P1"}) ASSERT_TRUE(builder.AddItem(name[0] == 'S' ? "Station" : "Point", object(name).get()));
  const Fields angles = {{"realH", ComVariant(50.0)}, {"realV", ComVariant(100.0)}};
  for (const char* target : {"P1", "P7"}) ASSERT_TRUE(builder.AddItem("Direction", link("S1", target, angles).get()));
  for (const char* target : {"P1", "P8"}) {
    ASSERT_TRUE(builder.AddItem("Direction", link("S1", target, angles).get()));
    ASSERT_TRUE(builder.AddItem("Distance", link("S1", target, {{"real", ComVariant(5.0)}}).get()));
  }
  ASSERT_TRUE(subItem(network.get(), "Triplet"));

  EXPECT_EQ(S_FALSE, project->AddNetwork(network.get()));
  // S1 -> P1 twice (once as a direction, once as a triplet); nothing to P7 or P8.
  const std::array<long, 8> expected = {1, 1, 1, 2, 2, 0, 0, 0};
  for (long type = 0; type < 8; ++type) EXPECT_EQ(expected[type], count(type)) << type;
  for (const std::string refused : {"S1 -> P7 is not filed: no station or point 'P7'",
                                     "S1 -> P8 is not filed: no station or point 'P8'"})
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(refused) != std::string::npos;
              })) << refused;
}

// A network is filed whole or not at all: a record whose value cannot be read
// refuses the network, names the record and field, and changes nothing.
TEST_F(ItemIntake, ANetworkWithAnUnreadableValueFilesNothing) {
  ASSERT_EQ(S_OK, project->AddItem(ComBSTR("Station"), object("S0").get()));
  struct Case {
    const char* type;
    const char* key;
    ComVariant value;
    const char* refusal;
  };
  const Case cases[] = {
      {"Point", "X2", ComVariant("3.0F"), "Point 'P1': field 'X2' holds '3.0F', which is not a finite number"},
      {"Distance", "std", ComVariant(std::nan("")),
       "Triplet 'S1 -> P1': Distance: field 'std' holds 'NaN', which is not a finite number"},
      {"Direction", "realV", ComVariant("x0.001"),
       "Triplet 'S1 -> P1': Vertical Angle: field 'real' holds 'x0.001', which is not a finite number"},
      {"Station", "sel", ComVariant(70000.0), "Station 'S1': field 'sel' holds '70000', which is not a 16-bit integer"},
      {"Point", "statX1", ComVariant("FIXED"),
       "Point 'P1': field 'statX1' holds 'FIXED', which is no coordinate status (FIX, FLT, UNK or a 16-bit integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    ComPtr<IBrevic> network;
    NetworkBuilder builder(network);
    const auto station = object("S1"), point = object("P1");
    const auto distance = link("S1", "P1", {{"real", ComVariant(5.0)}, {"std", ComVariant(0.001)}});
    const auto direction = link("S1", "P1", {{"realH", ComVariant(50.0)}, {"realV", ComVariant(100.0)}});
    const std::string type = c.type;
    IBrevic* damaged = type == "Station" ? station.get()
                       : type == "Point" ? point.get()
                       : type == "Distance" ? distance.get()
                                            : direction.get();
    setField(damaged, c.key, c.value);
    ASSERT_TRUE(builder.AddItem("Station", station.get()));
    ASSERT_TRUE(builder.AddItem("Point", point.get()));
    ASSERT_TRUE(builder.AddItem("Distance", distance.get()));
    ASSERT_TRUE(builder.AddItem("Height Difference", link("S1", "P1", {{"real", ComVariant(1.0)}}).get()));
    ASSERT_TRUE(builder.AddItem("Direction", direction.get()));

    EXPECT_EQ(E_INVALIDARG, project->AddNetwork(network.get()));
    EXPECT_EQ(c.refusal, ostrel::testing::errorText());
    const std::array<long, 8> before = {1, 0, 0, 0, 0, 0, 0, 0};
    for (long t = 0; t < 8; ++t) EXPECT_EQ(before[t], count(t)) << t;
    EXPECT_EQ(1, sizeOf(objects().get()));
  }
}

// A record the data connection marked (a value it could not read, a line it
// read past) is refused with the mark's text.
TEST_F(ItemIntake, ANetworkWithAMarkedRecordFilesNothing) {
  ComPtr<IBrevic> network;
  NetworkBuilder builder(network);
  ASSERT_TRUE(builder.AddItem("Station", object("S1").get()));
  const auto point = object("P1");
  AddProblem(point.get(), "Problem matching token 'X3'");
  ASSERT_TRUE(builder.AddItem("Point", point.get()));
  EXPECT_EQ(E_INVALIDARG, project->AddNetwork(network.get()));
  EXPECT_EQ("Point 'P1': Problem matching token 'X3'", ostrel::testing::errorText());
  EXPECT_EQ(0, count(0));
  EXPECT_EQ(0, sizeOf(objects().get()));
}

}  // namespace
