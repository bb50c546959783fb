/*
 * Tests the step that moves records added to a Project, by type name and field, into the
 * fixed-layout rows of the engine project. A test adds records, calls DoInput, then reads the rows
 * back through the details window, which is handed the engine project. Refusals are checked by
 * HRESULT, by error text and by the lines a connected event sink collects. A refused input must
 * leave the earlier engine project in place at the same address, so several tests keep that
 * address and compare it. A successful full move builds a new engine project, so rows have to be
 * fetched again after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "DetailsProbe.h"
#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/events.h"
#include "data_util/BrevicObjects.h"
#include "project/project.h"
#include "shared/ItemTypes.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

using ostrel::testing::Fields;
using ostrel::testing::item;

// Fixture with a connected Project whose event lines land in lines. The connection must be dropped
// before the Project can go away, so the order in TearDown and in tests that reset the Project
// matters.
class ProjectInput : public ostrel::testing::WithProject {
protected:
  // The base class makes the Project first, since the connection and the property need it. The
  // folder is a writable temporary one because the move opens a listing there; without it moveAll
  // gives S_FALSE, as the last test shows.
  void SetUp() override {
    WithProject::SetUp();
    sink_ = ostrel::testing::lineSink(lines);
    connection_ = com::EventConnection(project.get(), DIID__IProjectEvents, sink_.get());
    ASSERT_EQ(S_OK, project->put_Property(ComBSTR("folder"),
                                          ComVariant(::testing::TempDir().c_str())));
  }
  // Disconnects first: the connection holds a reference, so the base class could not release the
  // last one while it stands.
  void TearDown() override {
    connection_ = {};
    WithProject::TearDown();
  }

  // A failed assertion here returns from this helper only; the calling test goes on with the
  // record missing.
  void add(const char* type, Fields fields) {
    ASSERT_EQ(S_OK, project->AddItem(ComBSTR(type), item(fields).get()));
  }
  // With both arguments missing, DoInput takes all types and records. The HRESULT is returned
  // unchecked so that tests can expect a refusal as well as success.
  HRESULT moveAll() { return project->DoInput(ComVariant::missing(), ComVariant::missing()); }
  // The Project's engine project, as the details window gets it.
  ::project& run() {
    // Asks for the window anew on each call, so the result is the current engine project and not
    // one kept from before a move. EXPECT is used since ASSERT cannot return from a function with
    // a result.
    EXPECT_EQ(S_OK, project->ShowDetails());
    EXPECT_NE(nullptr, details.shown);
    return *details.shown;
  }
  // Matches any part of any line since lines was last cleared, so clear it first when an earlier
  // attempt could have left the same text.
  bool heard(const std::string& part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  ostrel::testing::DetailsProbe details;
  std::vector<std::string> lines;
  com::EventConnection connection_;  // holds the Project while connected

private:
  ComPtr<IDispatch> sink_;
};

TEST_F(ProjectInput, AStationWithOnlyANameGetsTheDefaults) {
  // Pairs a dimension with the status code expected on all six axes: in space (3) coordinates and
  // rotations are free, code 1; in levelling (1) they are held, code 4.
  for (const auto& [dim, code] : {std::pair{3, 1}, {1, 4}}) {
    SCOPED_TRACE(dim);
    ASSERT_EQ(S_OK, project->put_Property(ComBSTR("dim"), ComVariant(int16_t(dim))));
    // Empties the Project between the two passes, so that row 0 is the station of this pass.
    ASSERT_EQ(S_OK, project->RemoveAll());
    add("Station", {{"name", ComVariant("S1")}});
    ASSERT_EQ(S_OK, moveAll());
    const edit_sta& row = run().edit_sta[0];
    EXPECT_STREQ("S1", row.name);
    EXPECT_EQ(0, row.typ);
    EXPECT_EQ(1, row.sel);
    for (double value : {row.X1, row.X2, row.X3, row.X1rot, row.X2rot, row.X3rot, row.sx1,
                         row.sx2, row.sx3, row.sx1rot, row.sx2rot, row.sx3rot})
      EXPECT_EQ(0.0, value);
    for (int status : {row.d1, row.d2, row.d3, row.d1rot, row.d2rot, row.d3rot})
      EXPECT_EQ(code, status);
  }
}

TEST_F(ProjectInput, StatusRuleAndExplicitValuesGiveCodesAndSigmas) {
  // Three ways to a status on one point: statX1 alone goes through the status rule, d2 with sx2 is
  // given directly beside a contradicting statX2, and statX3 holds a value the rule has no weight
  // or hold for.
  add("Point", {{"name", ComVariant("P1")},
                {"X1", ComVariant(int32_t{5})},
                {"statX1", ComVariant(int16_t{1})},
                {"statX2", ComVariant(int32_t{0})},
                {"d2", ComVariant(int16_t{3})},
                {"sx2", ComVariant(0.005)},
                {"statX3", ComVariant(int16_t{7})}});
  add("Station", {{"name", ComVariant("S1")},
                  {"typ", ComVariant("1")},
                  {"statX1rot", ComVariant(int16_t{1})},
                  {"statX2rot", ComVariant(int16_t{0})},
                  {"statX3rot", ComVariant("FIX")}});
  // Set to a value far from the 10000.0 expected below, so a point that took this weight would
  // show.
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("weightTargetLocApx"), ComVariant(7.0)));
  ASSERT_EQ(S_OK, moveAll());
  const edit_tar& point = run().edit_tar[0];
  // An integer coordinate is a coordinate; weighted points take the station weight.
  EXPECT_EQ(5.0, point.X1);
  // statX1 of 1 becomes code 3, weighted, and the sigma is filled in because the record has no
  // sx1.
  EXPECT_EQ(3, point.d1);
  EXPECT_EQ(10000.0, point.sx1);
  // The explicit d2 of 3 wins over statX2 of 0, and the explicit sx2 is kept instead of the
  // default sigma.
  EXPECT_EQ(3, point.d2);
  EXPECT_EQ(0.005, point.sx2);
  // A statX3 of 7 ends as code 0, a free unknown, with no sigma.
  EXPECT_EQ(0, point.d3);
  EXPECT_EQ(0.0, point.sx3);

  const edit_sta& station = run().edit_sta[0];
  EXPECT_EQ(1, station.typ);
  EXPECT_EQ(3, station.d1rot);
  EXPECT_EQ(0.1, station.sx1rot);
  // A status of 0 becomes code 4, fixed; the text FIX gives the same code.
  EXPECT_EQ(4, station.d2rot);
  EXPECT_EQ(4, station.d3rot);  // the status text a file reader leaves
}

// Nothing is computed with a value that could not be read: the input is
// refused, naming the record and the field, before the project changes.
TEST_F(ProjectInput, UnreadableValuesAreRefusedAndTheProjectStays) {
  add("Station", {{"name", ComVariant("S1")}});
  add("Point", {{"name", ComVariant("P1")}});
  ASSERT_EQ(S_OK, moveAll());
  const ::project* before = &run();
  struct Case {
    const char* type;
    const char* key;
    ComVariant value;
    const char* refusal;
  };
  // The number in a refusal is the 0-based position within the record's own type: S2 follows S1,
  // so it is Station 1, while the first distance is Distance 0. Observations are named by their
  // two ends.
  const Case cases[] = {
      {"Station", "X1", ComVariant("3.0F"),
       "DoInput: Station 1 'S2': field 'X1' holds '3.0F', which is not a finite number"},
      {"Point", "X3", ComVariant("inf"), "DoInput: Point 1 'P2': field 'X3' holds 'inf', which is not a finite number"},
      {"Distance", "real", ComVariant(std::numeric_limits<double>::infinity()),
       "DoInput: Distance 0 'S1 -> P1': field 'real' holds 'Infinity', which is not a finite number"},
      {"Horizontal Angle", "std", ComVariant("12.3abc"),
       "DoInput: Horizontal Angle 0 'S1 -> P1': field 'std' holds '12.3abc', which is not a finite number"},
      {"Height Difference", "sel", ComVariant("x"),
       "DoInput: Height Difference 0 'S1 -> P1': field 'sel' holds 'x', which is not a 16-bit integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Stations and points carry a name, observations a source and a target; the record must be
    // otherwise valid so that the bad field is the only reason to refuse it.
    const bool object = std::string(c.type) == "Station" || std::string(c.type) == "Point";
    const auto record = object ? item({{"name", ComVariant(c.type[0] == 'S' ? "S2" : "P2")}})
                               : item({{"source", ComVariant("S1")}, {"target", ComVariant("P1")}});
    setField(record.get(), c.key, c.value);
    ASSERT_EQ(S_OK, project->AddItem(ComBSTR(c.type), record.get()));
    EXPECT_EQ(E_INVALIDARG, moveAll());
    EXPECT_EQ(c.refusal, ostrel::testing::errorText());
    SHORT code = 0;
    // Calculate refuses the same input too, and does not compute with the rows left from the last
    // good move.
    EXPECT_EQ(E_INVALIDARG, project->Calculate(2, &code));
    EXPECT_EQ(before, &run());
    EXPECT_EQ(1, run().n_sta);
    EXPECT_EQ(1, run().n_tar);
    // One record, or one type, is checked before it moves as well.
    EXPECT_EQ(E_INVALIDARG, project->DoInput(ComVariant(c.type), ComVariant(int16_t{-1})));
    // Index -1 above stands for the whole type; here count - 1 is the bad record itself, the last
    // one added. With S1 and S2 present that is 2 - 1 = 1; for a lone distance it is 0.
    EXPECT_EQ(E_INVALIDARG, project->DoInput(ComVariant(c.type), ComVariant(int16_t(count(TypeIndexFromStringId(CollectionStringIdFromName(c.type))) - 1))));
    // Takes the bad record out and restores S1 and P1, so the positions in the next refusal hold.
    // The engine project is untouched by this, which the next pass relies on when it compares with
    // before.
    project->RemoveAll();
    add("Station", {{"name", ComVariant("S1")}});
    add("Point", {{"name", ComVariant("P1")}});
  }
}

TEST_F(ProjectInput, ObservationsTakeTheirTypesDefaultSelection) {
  add("Station", {{"name", ComVariant("A")}});
  add("Point", {{"name", ComVariant("B")}});
  // Leaves out sel, so the four records made from it alone must get the default of their type.
  const Fields ends = {{"source", ComVariant("A")}, {"target", ComVariant("B")}};
  add("Horizontal Angle", ends);
  add("Vertical Angle", ends);
  add("Height Difference", ends);
  add("Distance", {{"source", ComVariant("A")},
                   {"target", ComVariant("B")},
                   {"sel", ComVariant(int32_t{0})},
                   {"real", ComVariant(12.5)},
                   {"std", ComVariant("0.001")},
                   {"h1", ComVariant(1.5)}});
  add("Distance", ends);
  ASSERT_EQ(S_OK, moveAll());
  const ::project& rows = run();
  // The defaults are the observation_type codes: horizontal angles go to edit_dir1 as 4, vertical
  // ones to edit_dir2 as 5, height differences get 3 and distances 1.
  EXPECT_EQ(4, rows.edit_dir1[0].sel);
  EXPECT_EQ(5, rows.edit_dir2[0].sel);
  EXPECT_EQ(3, rows.edit_difh[0].sel);
  EXPECT_EQ(1, rows.edit_dist[1].sel);
  const edit_mes& distance = rows.edit_dist[0];
  EXPECT_EQ(0, distance.sel);  // a 32-bit 0 takes the distance out
  EXPECT_STREQ("A", distance.source);
  EXPECT_STREQ("B", distance.target);
  EXPECT_EQ(12.5, distance.real);
  EXPECT_EQ(0.001, distance.std);
  EXPECT_EQ(1.5, distance.h1);
  EXPECT_EQ(0.0, distance.h2);
}

// The server reads the records of other implementations through IBrevic
// alone: the rows and the refusals are those of the module's records.
TEST_F(ProjectInput, RecordsOfAnotherImplementationMoveAsTheModulesDo) {
  // Fills the other implementation's record field by field, with the same values a module record
  // would get.
  const auto foreign = [](Fields fields) {
    const auto record = foreignRecord();
    for (const auto& [key, value] : fields) setField(record.get(), key, value);
    return record;
  };
  const auto addForeign = [&](const char* type, Fields fields) {
    ASSERT_EQ(S_OK, project->AddItem(ComBSTR(type), foreign(fields).get()));
  };
  addForeign("Station", {{"name", ComVariant("A")}, {"X1", ComVariant(2.5)}});
  addForeign("Point", {{"name", ComVariant("B")}, {"X3", ComVariant(-1.25)}});
  addForeign("Distance", {{"source", ComVariant("A")},
                          {"target", ComVariant("B")},
                          {"real", ComVariant(12.5)},
                          {"std", ComVariant("0.001")}});
  ASSERT_EQ(S_OK, moveAll());
  const ::project& rows = run();
  EXPECT_STREQ("A", rows.edit_sta[0].name);
  EXPECT_EQ(2.5, rows.edit_sta[0].X1);
  EXPECT_EQ(-1.25, rows.edit_tar[0].X3);
  const edit_mes& distance = rows.edit_dist[0];
  EXPECT_STREQ("A", distance.source);
  EXPECT_STREQ("B", distance.target);
  EXPECT_EQ(12.5, distance.real);
  EXPECT_EQ(0.001, distance.std);

  // Point B holds position 0, so the refusal names Point 1.
  addForeign("Point", {{"name", ComVariant("C")}, {"X2", ComVariant("north")}});
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_EQ("DoInput: Point 1 'C': field 'X2' holds 'north', which is not a finite number",
            ostrel::testing::errorText());
  EXPECT_EQ(&rows, &run());
}

TEST_F(ProjectInput, NamesAreCutToNineBytesOnACharacterBoundary) {
  // Eleven bytes are cut to the first nine.
  add("Station", {{"name", ComVariant("ABCDEFGHIJK")}});
  // Eight letters and a two-byte character make ten bytes. A cut at nine would split the
  // character, so it is dropped whole and eight bytes stay.
  add("Point", {{"name", ComVariant("ABCDEFGH\xC3\xA9")}});
  // The target is cut to nine bytes as well, though its field has room for 14, so it still matches
  // the cut station name.
  add("Relation", {{"source", ComVariant("ABCDEFGH")}, {"target", ComVariant("ABCDEFGHIJK")}});
  ASSERT_EQ(S_OK, moveAll());
  EXPECT_STREQ("ABCDEFGHI", run().edit_sta[0].name);
  EXPECT_STREQ("ABCDEFGH", run().edit_tar[0].name);
  EXPECT_STREQ("ABCDEFGH", run().edit_rel[0].source);
  EXPECT_STREQ("ABCDEFGHI", run().edit_rel[0].target);
}

TEST_F(ProjectInput, NamesThatTheCutMergesOrThatDoNotFitAreRefused) {
  add("Station", {{"name", ComVariant("S1")}});
  ASSERT_EQ(S_OK, moveAll());
  const ::project* before = &run();

  // Ten bytes each, these names all become STATION00 after the cut. Stations and points share one
  // set of names, so the point clashes too, and both clashes are reported against the first
  // holder.
  add("Station", {{"name", ComVariant("STATION001")}});
  add("Station", {{"name", ComVariant("STATION002")}});
  add("Point", {{"name", ComVariant("STATION003")}});
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_TRUE(heard("Station 1 'STATION001' and Station 2 'STATION002'")) << lines.at(0);
  EXPECT_TRUE(heard("Station 1 'STATION001' and Point 0 'STATION003'"));
  // Station 0 is the harmless S1, yet moving it alone is refused: the names are checked across the
  // records, not just for the one asked for.
  EXPECT_EQ(E_INVALIDARG, project->DoInput(ComVariant("Station"), ComVariant(int16_t{0})));
  // Refused before anything moved: the engine project is the one before.
  EXPECT_EQ(before, &run());
  EXPECT_EQ(1, run().n_sta);

  // Removes the clashing names and their lines, so that only the relation can cause the next
  // refusal and heard cannot match old text.
  ASSERT_EQ(S_OK, project->RemoveAll());
  lines.clear();
  // A relation's source holds 8 bytes and its terminator.
  add("Relation", {{"source", ComVariant("ABCDEFGHI")}, {"target", ComVariant("B")}});
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_TRUE(heard("Relation 0 source")) << (lines.empty() ? "" : lines[0]);
  // Refused on its way into the rows: the rows are still the ones before.
  EXPECT_EQ(before, &run());
  EXPECT_EQ(1, run().n_sta);
}

// A large input is moved on several threads: each record still lands in its
// own row, and of several refused records the first in order is named, its
// line heard once, as when one thread moves them.
TEST_F(ProjectInput, ALargeInputMovesRowForRowAndRefusesItsFirstBadRecordOnly) {
  // The value is copied into a string because a later setenv may invalidate the pointer from
  // getenv. The pointer itself then only tells whether the variable was set.
  const char* const threadsBefore = std::getenv("VESK_THREADS");
  const std::string kept = threadsBefore ? threadsBefore : "";
  ::setenv("VESK_THREADS", "4", 1);
  constexpr int points = 1200;
  for (int s = 0; s < 4; ++s) add("Station", {{"name", ComVariant("S" + std::to_string(s))}});
  for (int p = 0; p < points; ++p) {
    // Stations repeat every four points, so point 5 is measured from S1. The number is in the name
    // and the values, which makes a record in a wrong row visible; p + 0.25 and p * 0.5 are exact
    // in a double, so they compare with equality.
    const std::string point = "P" + std::to_string(p), station = "S" + std::to_string(p % 4);
    add("Point", {{"name", ComVariant(point)}, {"X1", ComVariant(double(p))}, {"X2", ComVariant(p * 0.5)}});
    for (const char* type : {"Distance", "Horizontal Angle", "Vertical Angle", "Height Difference"})
      add(type, {{"source", ComVariant(station)}, {"target", ComVariant(point)}, {"real", ComVariant(p + 0.25)}});
  }
  ASSERT_EQ(S_OK, moveAll());
  const ::project& rows = run();
  for (int p = 0; p < points; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ("P" + std::to_string(p), rows.edit_tar[p].name);
    EXPECT_EQ(double(p), rows.edit_tar[p].X1);
    EXPECT_EQ(p * 0.5, rows.edit_tar[p].X2);
    for (const edit_mes* measured : {rows.edit_dist, rows.edit_dir1, rows.edit_dir2, rows.edit_difh}) {
      EXPECT_EQ("S" + std::to_string(p % 4), measured[p].source);
      EXPECT_EQ("P" + std::to_string(p), measured[p].target);
      EXPECT_EQ(p + 0.25, measured[p].real);
    }
  }

  // Points come before distances, relations after both.
  setField(itemAt(items(2).get(), 5).get(), "std", ComVariant("x"));
  // Three records are now bad: Distance 5, Point 1000 and the relation. Mending the one named lets
  // the next in order come up, whichever thread meets its record first.
  setField(itemAt(items(1).get(), 1000).get(), "X2", ComVariant("north"));
  add("Relation", {{"source", ComVariant("ABCDEFGHI")}, {"target", ComVariant("P1")}});
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_EQ("DoInput: Point 1000 'P1000': field 'X2' holds 'north', which is not a finite number",
            ostrel::testing::errorText());
  setField(itemAt(items(1).get(), 1000).get(), "X2", ComVariant(1.0));
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_EQ("DoInput: Distance 5 'S1 -> P5': field 'std' holds 'x', which is not a finite number",
            ostrel::testing::errorText());
  setField(itemAt(items(2).get(), 5).get(), "std", ComVariant(0.001));
  // Drops the lines of the two earlier refusals, so the count covers this attempt alone.
  lines.clear();
  EXPECT_EQ(E_INVALIDARG, moveAll());
  EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
              return line.find("Relation 0 source") != std::string::npos;
            }));
  EXPECT_EQ(&rows, &run());

  // A variable that was unset is removed again, since setting it to an empty text would not be the
  // same state.
  if (threadsBefore)
    ::setenv("VESK_THREADS", kept.c_str(), 1);
  else
    ::unsetenv("VESK_THREADS");
}

TEST_F(ProjectInput, OneTypeOrOneRecordMovesOnlyWhatHasARow) {
  for (const char* name : {"P1", "P2", "P3"}) add("Point", {{"name", ComVariant(name)}});
  ASSERT_EQ(S_OK, moveAll());
  const auto second = itemAt(items(1).get(), 1);
  setField(second.get(), "X1", ComVariant(2.5));
  setField(itemAt(items(1).get(), 2).get(), "X1", ComVariant(3.5));
  // Index 5 is past the three points: nothing moves, and that is a success, not an error.
  EXPECT_EQ(S_OK, project->DoInput(ComVariant("Point"), ComVariant(int16_t{5})));
  // Moves P2 only. The 3.5 already set on P3 must stay out of its row until the whole type is
  // moved with -1.
  EXPECT_EQ(S_OK, project->DoInput(ComVariant("Point"), ComVariant(int16_t{1})));
  EXPECT_EQ(2.5, run().edit_tar[1].X1);
  EXPECT_EQ(0.0, run().edit_tar[2].X1);
  EXPECT_EQ(S_OK, project->DoInput(ComVariant("Point"), ComVariant(int16_t{-1})));
  EXPECT_EQ(3.5, run().edit_tar[2].X1);

  // A record added since the rows were made has none yet.
  add("Point", {{"name", ComVariant("P4")}});
  // P4 has index 3 but only rows 0 to 2 exist. The call succeeds without adding a row; a full move
  // is needed for that.
  EXPECT_EQ(S_OK, project->DoInput(ComVariant("Point"), ComVariant(int16_t{3})));
  EXPECT_EQ(3, run().n_tar);
}

TEST_F(ProjectInput, AFreshProjectKeepsItsSettingsAndLeavesTheDetailsWindowFirst) {
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("istat"), ComVariant(int16_t{0})));
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("dim"), ComVariant(int16_t{2})));
  add("Station", {{"name", ComVariant("S1")}});
  ASSERT_EQ(S_OK, moveAll());
  // Puts the first engine project into the window, so that the next move has something to take
  // away from it.
  run();
  details.calls.clear();
  ASSERT_EQ(S_OK, moveAll());
  // The window let go of the old project before it was deleted.
  EXPECT_EQ(std::vector<std::string>{"update null"}, details.calls);
  // Read directly, because run() would show the new project and hide the null.
  EXPECT_EQ(nullptr, details.shown);
  EXPECT_EQ(0, run().istat);
  EXPECT_EQ(2, run().dim);
  EXPECT_EQ(1, run().n_sta);

  details.calls.clear();
  // The connection holds a reference, so it goes first; otherwise reset would not release the last
  // one and the window would not be destroyed here.
  connection_ = {};
  project.reset();
  EXPECT_EQ((std::vector<std::string>{"update null", "destroy"}), details.calls);
}

TEST_F(ProjectInput, ARunNameOutsideAWritableFolderFailsTheAllocation) {
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("folder"),
                                        ComVariant("/nonexistent-folder/of/no/run")));
  add("Station", {{"name", ComVariant("S1")}});
  // S_FALSE is a success code to the SUCCEEDED macro, so callers have to compare with S_OK to
  // notice that no run was allocated.
  EXPECT_EQ(S_FALSE, moveAll());
  SHORT code = 0;
  EXPECT_EQ(S_FALSE, project->Calculate(2, &code));
  // Calculate returns S_FALSE as well, and the reason shows in code, which started at 0.
  EXPECT_NE(0, code);
  EXPECT_TRUE(heard("projectalloc: Cannot open"));
}

}  // namespace
