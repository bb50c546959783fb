/*
 * Files items through NetworkBuilder and checks where they end up in a tree of nested records. An
 * item goes under its type and then its name, or "source -> target" for a link. Angles gather in a
 * Direction entry, and when a relation has both that entry and a Distance, the two move into one
 * Triplet entry. The outcome depends on what is already filed, so the order of AddItem calls
 * matters. Later tests feed two builders the same data in different forms and compare the
 * resulting trees as text.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/KeyPaths.h"
#include "shared/ItemTypes.h"
#include "test_support.h"
#include "vornserver_util/ItemPath.h"
#include "vornserver_util/NetworkBuilder.h"

namespace {

using namespace data_util::testing;

// AddFront and Append put a bar between words only when both sides have text, so an empty word
// leaves no stray bar that would add an empty step to the path.
TEST(ItemPaths, WordsJoinAtEitherEndAndEmptyWordsChangeNothing) {
  EXPECT_EQ("", ItemPath().Text());
  EXPECT_EQ("A -> B", ItemPath().Append("A -> B").Text());
  EXPECT_EQ("A -> B", ItemPath().AddFront("A -> B").Text());
  EXPECT_EQ("Triplet|A -> B|Distance",
            ItemPath("A -> B").AddFront("Triplet").Append("Distance").Text());
  EXPECT_EQ("Station|P1", ItemPath("P1").AddFront("").AddFront("Station").Append("").Text());
}

using com::ComPtr;
using com::ComVariant;

using Fields = std::initializer_list<std::pair<const char*, ComVariant>>;

// Gives each test a fresh, empty network. The module is registered before the first record is
// created. Tests build items with item and link, then look at the result by path with at and
// value.
class NetworkBuilding : public WithTestResources {
protected:
  void SetUp() override {
    WithTestResources::SetUp();
    registerBrevicModule();
    network = CreateBrevic();
  }

  static ComPtr<IBrevic> item(Fields fields) {
    const auto record = CreateBrevic();
    for (const auto& [key, value] : fields) setField(record.get(), key, value);
    return record;
  }
  // Builds a record with both ends, which the builder needs to file a relation; more holds any
  // further fields.
  static ComPtr<IBrevic> link(const char* source, const char* target, Fields more = {}) {
    const auto record = item(more);
    setField(record.get(), "source", ComVariant(source));
    setField(record.get(), "target", ComVariant(target));
    return record;
  }
  // The false means that missing parts are not created, so a lookup cannot change the network it
  // checks and an absent path gives an empty pointer.
  ComPtr<IBrevic> at(const char* path) const { return GetParentByPath(network.get(), path, false); }
  ComVariant value(const char* path) const { return GetValueByPath(network.get(), path); }

  ComPtr<IBrevic> network;
};

TEST_F(NetworkBuilding, ObjectsGoUnderTheirNamesAndFixedItemsMergeIntoThem) {
  NetworkBuilder builder(network);
  // Filing also normalises the record: type is removed because the path already carries it, FLT
  // becomes 1 and UNK removes its field.
  const auto station = item({{"name", ComVariant("P1")}, {"type", ComVariant("ST")},
                             {"statX1", ComVariant("FLT")}, {"statX2", ComVariant("FIX")},
                             {"statX3", ComVariant("UNK")}});
  ASSERT_TRUE(builder.AddItem("Station", station.get()));
  // The network holds this very record, not a copy, so the checks below can follow later changes
  // through station.
  ASSERT_TRUE(sameObject(station.get(), at("Station|P1").get()));
  EXPECT_FALSE(hasField(station.get(), "type"));
  EXPECT_EQ(1, field(station.get(), "statX1").iVal);
  EXPECT_FALSE(hasField(station.get(), "statX3"));

  // Fixed coordinates keep their status on the station (FIX 0, weighted 1),
  // and an unknown status takes the station's field away.
  const auto fixed = item({{"name", ComVariant("P1")}, {"X1", ComVariant(10.0)},
                           {"statX1", ComVariant("FIX")}, {"statX2", ComVariant("UNK")},
                           {"statX3", ComVariant(1.0)}});
  ASSERT_TRUE(builder.AddItem("Fixed", fixed.get()));
  EXPECT_EQ(10.0, field(station.get(), "X1").dblVal);
  EXPECT_EQ(VT_I2, field(station.get(), "statX1").vt);
  EXPECT_EQ(0, field(station.get(), "statX1").iVal);
  EXPECT_FALSE(hasField(station.get(), "statX2"));
  // The 1.0 must have been converted to an integer: the low two bytes of that double are zero, so
  // iVal would read 0 from it.
  EXPECT_EQ(1, field(station.get(), "statX3").iVal);
  EXPECT_EQ("P1", field(station.get(), "name").toString());
  EXPECT_FALSE(at("Fixed"));
  // The fields are moved, not copied, so the fixed item no longer holds X1 after the merge.
  EXPECT_FALSE(hasField(fixed.get(), "X1"));

  // A fixed item naming nothing filed is refused and keeps what it holds.
  const auto stray = item({{"name", ComVariant("Q9")}, {"X1", ComVariant(1.0)}});
  EXPECT_FALSE(builder.AddItem("Fixed", stray.get()));
  EXPECT_EQ("Q9", field(stray.get(), "name").toString());
  EXPECT_EQ(1.0, field(stray.get(), "X1").dblVal);
  // Station is the only entry at the top: neither the merge nor the refusal left an empty Fixed
  // folder behind.
  EXPECT_EQ(1, sizeOf(network.get()));
}

TEST_F(NetworkBuilding, DirectionThenDistanceMakeATriplet) {
  NetworkBuilder builder(network);
  // A direction with both realH and realV is split at once. The last letter of the key picks the
  // angle and is dropped, so realH = 100.0 becomes real under Horizontal Angle and stdV = 0.002
  // becomes std under Vertical Angle.
  ASSERT_TRUE(builder.AddItem(
      "Direction", link("A", "B", {{"realH", ComVariant(100.0)}, {"realV", ComVariant(99.0)},
                                   {"stdH", ComVariant(0.001)}, {"stdV", ComVariant(0.002)}})
                       .get()));
  const auto horizontal = at("Direction|A -> B|Horizontal Angle");
  ASSERT_TRUE(horizontal);
  EXPECT_EQ(100.0, field(horizontal.get(), "real").dblVal);
  EXPECT_EQ(0.001, field(horizontal.get(), "std").dblVal);
  // The horizontal part must not keep the vertical fields, or the same reading would be stored
  // twice.
  EXPECT_FALSE(hasField(horizontal.get(), "realV"));
  EXPECT_FALSE(hasField(horizontal.get(), "stdV"));
  EXPECT_EQ(99.0, value("Direction|A -> B|Vertical Angle|real").dblVal);
  EXPECT_EQ(0.002, value("Direction|A -> B|Vertical Angle|std").dblVal);

  // The distance finds a direction on the same relation, so both angles move with it into a
  // triplet and the old entries disappear.
  ASSERT_TRUE(builder.AddItem("Distance", link("A", "B", {{"real", ComVariant(12.5)}}).get()));
  EXPECT_EQ(100.0, value("Triplet|A -> B|Horizontal Angle|real").dblVal);
  EXPECT_EQ(99.0, value("Triplet|A -> B|Vertical Angle|real").dblVal);
  EXPECT_EQ(12.5, value("Triplet|A -> B|Distance|real").dblVal);
  EXPECT_FALSE(at("Direction|A -> B"));
  EXPECT_FALSE(at("Distance|A -> B"));
}

// Both angles of a split direction keep every other field of it; a record
// held by the direction becomes two records, one for each angle.
TEST_F(NetworkBuilding, BothAnglesOfASplitDirectionHoldItsOtherFields) {
  NetworkBuilder builder(network);
  const auto note = item({{"text", ComVariant("pillar 4")}});
  ASSERT_TRUE(builder.AddItem("Direction", link("A", "B", {{"realH", ComVariant(100.0)}, {"realV", ComVariant(99.0)},
                                                           {"remark", ComVariant("north face")},
                                                           {"note", ComVariant(note.get())}})
                                               .get()));
  for (const char* angle : {"Direction|A -> B|Horizontal Angle", "Direction|A -> B|Vertical Angle"}) {
    SCOPED_TRACE(angle);
    const auto component = at(angle);
    ASSERT_TRUE(component);
    EXPECT_EQ("A", field(component.get(), "source").toString());
    EXPECT_EQ("B", field(component.get(), "target").toString());
    EXPECT_EQ("north face", field(component.get(), "remark").toString());
    EXPECT_EQ("pillar 4", value((std::string(angle) + "|note|text").c_str()).toString());
    EXPECT_EQ(5, sizeOf(component.get()));  // source, target, real, remark, note
  }
  // If both angles shared one note, a change made below one of them would also appear below the
  // other.
  EXPECT_FALSE(sameObject(at("Direction|A -> B|Horizontal Angle|note").get(),
                          at("Direction|A -> B|Vertical Angle|note").get()));
}

TEST_F(NetworkBuilding, AnglesJoiningADistanceAndADirectionMakeATriplet) {
  NetworkBuilder builder(network);
  ASSERT_TRUE(builder.AddItem("Distance", link("C", "D").get()));
  // One angle beside a distance is not yet enough: no Direction entry exists when it arrives, so
  // it only starts one. The next angle finds both entries, and then the triplet is made.
  ASSERT_TRUE(builder.AddItem("Horizontal Angle", link("C", "D").get()));
  EXPECT_TRUE(at("Distance|C -> D"));
  EXPECT_TRUE(at("Direction|C -> D|Horizontal Angle"));
  ASSERT_TRUE(builder.AddItem("Vertical Angle", link("C", "D").get()));
  EXPECT_TRUE(at("Triplet|C -> D|Horizontal Angle"));
  EXPECT_TRUE(at("Triplet|C -> D|Vertical Angle"));
  EXPECT_EQ("C", value("Triplet|C -> D|Distance|source").toString());
  EXPECT_FALSE(at("Direction|C -> D"));
  EXPECT_FALSE(at("Distance|C -> D"));
  // A height difference is not part of a triplet, so it goes under its own type even though the
  // relation already has one.
  ASSERT_TRUE(builder.AddItem("Height Difference", link("C", "D").get()));
  EXPECT_TRUE(at("Height Difference|C -> D"));
}

TEST_F(NetworkBuilding, RepeatedObservationsAreAllKept) {
  NetworkBuilder builder(network);
  const auto first = link("E", "F", {{"real", ComVariant(1.0)}});
  const auto second = link("E", "F", {{"real", ComVariant(2.0)}});
  const auto third = link("E", "F", {{"real", ComVariant(3.0)}});
  // The first observation keeps the plain name; later ones get a counter that starts at 2. Earlier
  // records are neither replaced nor renamed.
  for (const auto& distance : {first, second, third})
    ASSERT_TRUE(builder.AddItem("Distance", distance.get()));
  EXPECT_TRUE(sameObject(first.get(), at("Distance|E -> F").get()));
  EXPECT_TRUE(sameObject(second.get(), at("Distance|E -> F (2)").get()));
  EXPECT_TRUE(sameObject(third.get(), at("Distance|E -> F (3)").get()));

  // A second distance of a triplet starts a triplet entry of its own.
  ASSERT_TRUE(builder.AddItem("Horizontal Angle", link("G", "H").get()));
  // Here a single angle is enough, because its Direction entry already stands when the distance
  // arrives. The distance of 5.0 then finds the Distance place taken and opens "G -> H (2)".
  ASSERT_TRUE(builder.AddItem("Distance", link("G", "H", {{"real", ComVariant(4.0)}}).get()));
  ASSERT_TRUE(builder.AddItem("Distance", link("G", "H", {{"real", ComVariant(5.0)}}).get()));
  EXPECT_EQ(4.0, value("Triplet|G -> H|Distance|real").dblVal);
  EXPECT_EQ(5.0, value("Triplet|G -> H (2)|Distance|real").dblVal);
}

// Builds by hand a network where a triplet, a direction and a distance stand on one relation at
// once, then files one more item to set off the move. An entry whose place in the triplet is free
// moves in as the same record. Where the place is taken, the standing record stays and takes over
// the fields: real goes from 10.0 to 11.0, while std keeps 0.1 because the incoming distance has
// none.
TEST_F(NetworkBuilding, ATripletMadeWhereOneStandsTakesTheFieldsOfTheEntriesMovedIn) {
  const auto kept = item({{"real", ComVariant(10.0)}, {"std", ComVariant(0.1)}});
  // Passing true creates the missing parts of the path. The record itself is put in place, so the
  // test can later check that it is still the same one.
  GetParentByPath(network.get(), "Triplet|A -> B", true)->putref_subItem(com::ComBSTR("Distance"), kept.get());
  const auto horizontal = item({{"real", ComVariant(1.0)}});
  GetParentByPath(network.get(), "Direction|A -> B", true)
      ->putref_subItem(com::ComBSTR("Horizontal Angle"), horizontal.get());
  setField(GetParentByPath(network.get(), "Distance|A -> B", true).get(), "real", ComVariant(11.0));

  NetworkBuilder builder(network);
  // It has real but neither realH nor realV, so there is nothing to split and it is filed in the
  // triplet under its own type.
  const auto direction = link("A", "B", {{"real", ComVariant(2.0)}});
  ASSERT_TRUE(builder.AddItem("Direction", direction.get()));
  EXPECT_TRUE(sameObject(horizontal.get(), at("Triplet|A -> B|Horizontal Angle").get()));
  EXPECT_TRUE(sameObject(direction.get(), at("Triplet|A -> B|Direction").get()));
  EXPECT_TRUE(sameObject(kept.get(), at("Triplet|A -> B|Distance").get()));
  EXPECT_EQ(11.0, field(kept.get(), "real").dblVal);
  EXPECT_EQ(0.1, field(kept.get(), "std").dblVal);
  EXPECT_FALSE(at("Direction|A -> B"));
  EXPECT_FALSE(at("Distance|A -> B"));
}

TEST_F(NetworkBuilding, AValueInAnEntrysPlaceAndANameHoldingABarStillTakeTheItem) {
  // Puts a plain number where the builder needs a record to hold the angle. The number has to give
  // way, or the angle would have nowhere to go.
  setField(GetParentByPath(network.get(), "Direction", true).get(), "C -> D", ComVariant(5.0));
  NetworkBuilder builder(network);
  const auto angle = link("C", "D");
  ASSERT_TRUE(builder.AddItem("Horizontal Angle", angle.get()));
  EXPECT_TRUE(sameObject(angle.get(), at("Direction|C -> D|Horizontal Angle").get()));

  // The bar in this name is also the character that joins path words. The item must still be found
  // under the joined text, and the distance below must find the same direction entry to make the
  // triplet.
  const auto barred = link("E|1", "F");
  ASSERT_TRUE(builder.AddItem("Vertical Angle", barred.get()));
  EXPECT_TRUE(sameObject(barred.get(), at("Direction|E|1 -> F|Vertical Angle").get()));
  ASSERT_TRUE(builder.AddItem("Distance", link("E|1", "F").get()));
  EXPECT_TRUE(sameObject(barred.get(), at("Triplet|E|1 -> F|Vertical Angle").get()));
  EXPECT_TRUE(at("Triplet|E|1 -> F|Distance"));
}

TEST_F(NetworkBuilding, ItemsThatCannotBeFiledAreRefusedUnchanged) {
  NetworkBuilder builder(network);
  // Neither item can be placed: the first has no name and no ends, and the second has only one of
  // its two ends.
  EXPECT_FALSE(builder.AddItem("Distance", item({}).get()));
  EXPECT_FALSE(builder.AddItem("Distance", item({{"source", ComVariant("A")}}).get()));
  // A direction that already holds "real" cannot be split without losing it.
  const auto clash = link("A", "B", {{"realH", ComVariant(1.0)}, {"realV", ComVariant(2.0)},
                                     {"real", ComVariant(3.0)}});
  EXPECT_FALSE(builder.AddItem("Direction", clash.get()));
  // A refusal must come before any change: a split begun and then abandoned would already have
  // taken realV out of the record.
  EXPECT_EQ(2.0, field(clash.get(), "realV").dblVal);
  EXPECT_EQ(3.0, field(clash.get(), "real").dblVal);
  // Add takes an id in place of the type text. This one is refused although the link has both
  // ends.
  EXPECT_FALSE(builder.Add(IDS_VERTICAL, link("A", "B").get()));
  // Not even an empty folder for a type may remain after the refusals.
  EXPECT_EQ(0, sizeOf(network.get()));
}

// UTF-16 units as they are, non-ASCII ones as numbers: a conversion to UTF-8
// would hide a lone surrogate.
std::string units(std::u16string_view text) {
  std::string shown;
  for (const char16_t unit : text)
    shown += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
  return shown;
}

// A record and everything below it as text, in key order: two networks built
// differently must read the same.
std::string dump(IBrevic* record, const std::string& indent = "") {
  std::string text;
  LONG size = 0;
  // A fatal ASSERT can only be used in a function returning void, so failures here are recorded
  // and the dump goes on.
  EXPECT_EQ(S_OK, record->get_Size(&size));
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    ComVariant value;
    EXPECT_EQ(S_OK, record->get_KeyAt(i, key.put()));
    EXPECT_EQ(S_OK, record->get_ValueAt(i, value.put()));
    text += indent + units(com::view(key.get())) + " ";
    // Records are written in braces and one level deeper. Other values except strings get their
    // type number in front, so a 16-bit 1 and a double 1.0 do not look alike.
    const bool object = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH;
    // An IDispatch pointer can be read through punkVal because both pointers share the variant's
    // storage and IDispatch derives from IUnknown.
    const auto below = object ? com::ComPtr<IUnknown>(value.punkVal).as<IBrevic>() : nullptr;
    text += below ? "{\n" + dump(below.get(), indent + "  ") + indent + "}\n"
          : value.vt == VT_BSTR ? units(com::view(value.bstrVal)) + "\n"
                                : std::to_string(value.vt) + " " + value.toString() + "\n";
  }
  return text;
}

// Items given by their fields file as records holding those fields do: plain
// directions (made into their angles at once) among every other kind of item.
TEST_F(NetworkBuilding, ItemsGivenByTheirFieldsFileAsTheirRecordsDo) {
  using FieldList = std::vector<std::pair<std::string, ComVariant>>;
  // Puts the two ends in front of the given fields. It also serves the distances and the single
  // angle below, since any link needs the same start.
  const auto direction = [](const char* source, const char* target, FieldList more) {
    FieldList fields = {{"source", ComVariant(source)}, {"target", ComVariant(target)}};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
  };
  const FieldList angles = {{"realH", ComVariant(100.0)}, {"realV", ComVariant(99.0)},
                            {"stdH", ComVariant(0.001)},  {"stdV", ComVariant(0.002)}};
  const ComVariant one(1.0), two(2.0);
  // The order is part of the test. Repeated stations and directions meet entries already filed,
  // and the distances come last so that they find directions to join. In between stand items that
  // do not fit the plain case: one without a name, one with a single angle, one already holding
  // real, one with a type field, one with a repeated key, and names with a bar, a non-ASCII letter
  // or a number instead of text.
  const std::vector<std::pair<std::string, FieldList>> items = {
      {"Station", {{"name", ComVariant("A")}, {"statX1", ComVariant("FLT")}, {"statX2", ComVariant("UNK")}}},
      {"Station", {{"type", ComVariant("S")}, {"name", ComVariant("A")}, {"statX3", ComVariant("FIX")}}},
      {"Fixed", {{"name", ComVariant("A")}, {"statX3", ComVariant("FLT")}}},
      {"Point", {{"name", ComVariant("Q|1")}, {"statX1", ComVariant(2.0)}}},
      {"Point", {{"type", ComVariant("P")}}},
      {"Direction", direction("A", "B", angles)},
      {"Direction", direction("A", "B", {{"realH", one}, {"realV", two}})},
      {"Direction", direction("A", "C", {{"realV", two}, {"stdH", ComVariant(0.5)}, {"realH", one}})},
      {"Direction", direction("C", "D", {{"realH", one}, {"realV", two}, {"remark", ComVariant("x")}})},
      {"Direction", direction("E", "F", {{"realH", one}})},
      {"Direction", direction("E", "G", {{"realH", one}, {"realV", two}, {"real", ComVariant(3.0)}})},
      {"Direction", direction("E", "H", {{"type", ComVariant("D")}, {"realH", one}, {"realV", two}})},
      {"Direction", direction("E", "I", {{"realH", one}, {"realV", two}, {"realH", ComVariant(4.0)}})},
      {"Direction", direction("J|1", "K", angles)},
      {"Direction", direction("Ä1", "B", angles)},
      // A lone surrogate does not survive the trip through UTF-8 unchanged.
      {"Direction", {{"source", ComVariant(std::u16string_view(u"\xD800Q"))}, {"target", ComVariant("B")},
                     {"realH", one}, {"realV", two}}},
      {"Direction", {{"source", ComVariant(5.0)}, {"target", ComVariant("B")}, {"realH", one}, {"realV", two}}},
      {"Horizontal Angle", direction("G", "H", {{"real", ComVariant(7.0)}})},
      {"Distance", direction("A", "B", {{"real", ComVariant(12.5)}, {"std", ComVariant(0.003)}})},
      {"Distance", direction("A", "B", {{"real", ComVariant(12.6)}})},
      {"Distance", direction("J|1", "K", {{"real", ComVariant(3.5)}})},
      {"Distance", direction("Ä1", "B", {{"real", ComVariant(4.5)}})},
      {"Distance", direction("L", "M", {{"real", ComVariant(8.0)}})},
      {"Distance", {{"source", ComVariant("L")}}},
      {"Distance", {}},
  };

  // One builder gets finished records and fills network; the other gets the same fields as a list
  // and fills byFields.
  ComPtr<IBrevic> byFields = CreateBrevic();
  NetworkBuilder records(network), fields(byFields);
  std::vector<com::ComBSTR> keys;  // the caller's keys outlive the calls
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& [type, itemFields] = items[i];
    SCOPED_TRACE("item " + std::to_string(i));
    const auto record = CreateBrevic();
    std::vector<NetworkBuilder::ItemField> given;
    for (const auto& [key, value] : itemFields) {
      setField(record.get(), key, value);
      given.emplace_back(keys.emplace_back(key).get(), value);
    }
    // Both ways must also agree on refusing an item. The index in the trace message tells which
    // one differed.
    EXPECT_EQ(records.AddItem(type, record.get()), fields.AddFields(type, given));
  }
  EXPECT_EQ(dump(network.get()), dump(byFields.get()));
  // Two networks wrong in the same way would still match, so a few values are checked on their
  // own. The first A -> B direction (100.0) and the first distance (std 0.003) form the triplet
  // with the plain name.
  EXPECT_EQ(100.0, value("Triplet|A -> B|Horizontal Angle|real").dblVal);
  EXPECT_EQ(0.003, value("Triplet|A -> B|Distance|std").dblVal);
  EXPECT_EQ(4.5, value("Triplet|Ä1 -> B|Distance|real").dblVal);
}

// A direction with both angles files as its two angles filed one after the
// other would: on a new relation, beside an entry of its own, a distance or a
// triplet.
TEST_F(NetworkBuilding, ADirectionFilesAsItsAnglesFiledOneAfterTheOther) {
  struct Sighting {
    const char* type;
    const char* source;
    const char* target;
    double value;
  };
  // Directions 1.0 and 2.0 open "A -> B" and "A -> B (2)". Distance 6.0 turns the first into a
  // triplet and leaves the second, and direction 3.0 then meets that triplet. Direction 4.0 meets
  // the C -> D distance filed at the start.
  const Sighting sightings[] = {{"Distance", "C", "D", 5.0},  {"Direction", "A", "B", 1.0},
                                {"Direction", "A", "B", 2.0}, {"Distance", "A", "B", 6.0},
                                {"Direction", "A", "B", 3.0}, {"Direction", "C", "D", 4.0}};
  // The keys are built once, before the loop, so they outlive every field list that refers to
  // them.
  const com::ComBSTR source("source"), target("target"), real("real"), realH("realH"), realV("realV"),
      stdH("stdH");
  ComPtr<IBrevic> byAngles = CreateBrevic();
  NetworkBuilder byFields(network), angles(byAngles);
  for (const Sighting& sighting : sightings) {
    SCOPED_TRACE(std::string(sighting.type) + " " + std::to_string(sighting.value));
    std::vector<NetworkBuilder::ItemField> fields = {{source, ComVariant(sighting.source)},
                                                     {target, ComVariant(sighting.target)}};
    // The view makes this a comparison of text; comparing the two char pointers would only compare
    // addresses.
    if (std::string_view(sighting.type) == "Distance") {
      fields.emplace_back(real, ComVariant(sighting.value));
      ASSERT_TRUE(byFields.AddFields("Distance", fields));
      ASSERT_TRUE(angles.AddItem("Distance", link(sighting.source, sighting.target,
                                                    {{"real", ComVariant(sighting.value)}}).get()));
      continue;
    }
    fields.emplace_back(realH, ComVariant(sighting.value));
    // The vertical value is the negated horizontal one, so angles that were swapped would show in
    // the dump.
    fields.emplace_back(realV, ComVariant(-sighting.value));
    // Only the horizontal angle gets a deviation. The vertical one must then have no std field at
    // all, as in the link built for it below.
    fields.emplace_back(stdH, ComVariant(0.5));
    ASSERT_TRUE(byFields.AddFields("Direction", fields));
    // The horizontal angle has to go first, as it does when a direction is split. With a distance
    // in place, the first angle starts the Direction entry and the second completes the triplet,
    // so the order decides what each of them finds.
    ASSERT_TRUE(angles.AddItem("Horizontal Angle", link(sighting.source, sighting.target,
                                                        {{"real", ComVariant(sighting.value)},
                                                         {"std", ComVariant(0.5)}}).get()));
    ASSERT_TRUE(angles.AddItem("Vertical Angle", link(sighting.source, sighting.target,
                                                      {{"real", ComVariant(-sighting.value)}}).get()));
  }
  EXPECT_EQ(dump(byAngles.get()), dump(network.get()));
  // The distance from C to D came first and its direction last, so this value shows that the
  // angles were moved in with it.
  EXPECT_EQ(-4.0, value("Triplet|C -> D|Vertical Angle|real").dblVal);
  EXPECT_EQ(2.0, value("Direction|A -> B (2)|Horizontal Angle|real").dblVal);
}

// The builder works on the caller's pointer itself, so holder has to outlive it. Constructing the
// builder creates nothing; the first filed item makes the network and stores it in holder, which
// lets a caller see from an empty pointer that nothing was filed.
TEST_F(NetworkBuilding, AnEmptyHolderReceivesTheNetworkOnTheFirstItem) {
  ComPtr<IBrevic> holder;
  NetworkBuilder builder(holder);
  EXPECT_FALSE(builder.Root());
  ASSERT_TRUE(builder.AddItem("Point", item({{"name", ComVariant("P2")}}).get()));
  ASSERT_TRUE(holder);
  EXPECT_TRUE(sameObject(holder.get(), builder.Root().get()));
  EXPECT_TRUE(GetParentByPath(holder.get(), "Point|P2", false));
}

}  // namespace
