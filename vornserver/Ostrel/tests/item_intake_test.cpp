#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "data_util/BrevicObjects.h"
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

using Fields = std::initializer_list<std::pair<const char*, ComVariant>>;

ComPtr<IBrevic> item(Fields fields) {
  const auto record = CreateBrevic();
  for (const auto& [key, value] : fields) setField(record.get(), key, value);
  return record;
}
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

  ASSERT_EQ(S_OK, project->AddNetwork(network.get()));
  const std::array<long, 8> expected = {2, 3, 4, 3, 3, 1, 0, 0};
  for (long type = 0; type < 8; ++type) EXPECT_EQ(expected[type], count(type)) << type;
  ComVariant reals;
  ASSERT_EQ(S_OK, items(2)->Values(ComBSTR("real"), reals.put()));
  CSafeArrayAccess distances(reals);
  double sum = 0.0;
  for (long i = 0; i < distances.GetCount(); ++i) sum += distances.GetAt(i).toDouble();
  EXPECT_DOUBLE_EQ(10.0 + 10.001 + 7.0 + 7.002, sum);
}

}  // namespace
