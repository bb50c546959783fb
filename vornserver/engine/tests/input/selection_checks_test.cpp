/*
 * Checks how a run's rows are screened on their way into the engine: by dimension, by selected
 * points, by lump and by connection to another net. The fixture fills a small project, a test
 * changes some rows, and fill_vorn then converts them. The screening writes its decisions back
 * into the project's own rows, so the tests look at those rows as well as at the engine's counts
 * and the messages. Changes must therefore be made before the conversion. A few tests call a
 * single check directly on an engine that has not been filled.
 */
#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Station S, targets T1 and T2; a distance, a height difference, two horizontal
// directions and a zenith angle from S.
class SelectionChecks : public EngineTest {
protected:
  // Holds at least one observation of each kind the dimensions differ on, so that a plane run and
  // a levelling both have something to drop and something to keep. The values roughly fit the
  // coordinates: T1 is 100 away and 5 higher, which gives a distance of about 100.12 against the
  // 100.1 observed.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(1, 2, 1, 1, 2, 1, 0, 0, 0, 0));
    station(run_, 0, "S", 0.0, 0.0, 0.0);
    target(run_, 0, "T1", 100.0, 0.0, 5.0);
    target(run_, 1, "T2", 0.0, 100.0, -5.0);
    observation(run_.edit_dist[0], obs_distance, "S", "T1", 100.1);
    observation(run_.edit_difh[0], obs_height_difference, "S", "T1", 5.0);
    observation(run_.edit_dir1[0], obs_horizontal_direction, "S", "T1", 0.0);
    observation(run_.edit_dir1[1], obs_horizontal_direction, "S", "T2", 300.0);
    observation(run_.edit_dir2[0], obs_zenith_angle, "S", "T1", 96.8);
  }

  project run_{&feedback_, "run.inp"};
};

// Heights and the first two rotations are set free beforehand, so the test fails if the plane run
// merely ignores them instead of fixing them in the rows.
TEST_F(SelectionChecks, PlaneProblemDeselectsHeightsAndFixesWhatItLeavesOut) {
  run_.dim = 2;
  run_.edit_sta[0].d3 = 0;  // status 0 is a free unknown too
  run_.edit_sta[0].d1rot = 0;
  run_.edit_tar[1].d3 = 0;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_TRUE(feedback_.saw("deselall: Must deselect height difference between S and T1"));
  EXPECT_TRUE(feedback_.saw("deselall: Must deselect vertical angle between S and T1"));
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("deselall: Must deselect height difference between S and T1\n"));
  // A deselected row keeps a negative code that depends on its kind: -3 for a height difference,
  // -5 for a zenith angle and, in the tests below, -4 for a horizontal direction.
  EXPECT_EQ(-3, run_.edit_difh[0].sel);
  EXPECT_EQ(-5, run_.edit_dir2[0].sel);
  EXPECT_EQ(0, engine.ndifh);
  EXPECT_EQ(0, engine.ndir2);
  const struct edit_sta& s = run_.edit_sta[0];
  EXPECT_LT(s.d3, 0);
  EXPECT_LT(s.d1rot, 0);
  EXPECT_EQ(-1, s.d2rot);
  EXPECT_EQ(1, s.d3rot);  // the orientation stays an unknown
  EXPECT_LT(run_.edit_tar[1].d3, 0);
  // No height is left as an unknown.
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(-1, engine.points[i].n0[2]) << i;
  EXPECT_EQ(3, engine.ia1[2]);
  // The engine's rotation statuses follow the station row: the first rotation is held, the third
  // stays free.
  EXPECT_EQ(-1, engine.points[0].n1[0]);
  EXPECT_EQ(1, engine.points[0].n1[2]);
}

TEST_F(SelectionChecks, LevellingKeepsOnlyHeightsAsUnknowns) {
  run_.dim = 1;
  // Status 0 makes the plane coordinates free unknowns. Levelling has to turn them into -1 on the
  // station and both targets, which the loop over the points checks.
  for (int i = 0; i < run_.n_tar; ++i) run_.edit_tar[i].d1 = run_.edit_tar[i].d2 = 0;
  run_.edit_sta[0].d1 = 0;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(1, engine.ndifh);
  EXPECT_EQ(0, engine.ndist + engine.ndir1 + engine.ndir2);
  EXPECT_TRUE(feedback_.saw("deselall: Must deselect distance between S and T1"));
  // The text stops before the point names, so it matches the messages for both directions, S to T1
  // and S to T2.
  EXPECT_EQ(2, feedback_.count("deselall: Must deselect horizontal direction"));
  for (int i = 0; i < engine.npt; ++i) {
    EXPECT_EQ(-1, engine.points[i].n0[0]) << i;
    EXPECT_EQ(-1, engine.points[i].n0[1]) << i;
    EXPECT_EQ(1, engine.points[i].n0[2]) << i;
  }
  // With the directions gone, nothing is left to orient, so the third rotation is held too, unlike
  // in the plane case.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(-1, engine.points[0].n1[k]);
}

// A run of each dimension left without the observations it takes.
class RunWithoutObservations : public SelectionChecks, public ::testing::WithParamInterface<int> {};

TEST_P(RunWithoutObservations, SaysWhatIsMissing) {
  const int dim = GetParam();
  run_.dim = dim;
  const std::string why[] = {
      "verif: no observations for a levelling: it takes height differences only, and the "
      "calculation holds none between its stations and points",
      "verif: no observations for a plane network: it takes distances and horizontal directions "
      "only, and the calculation holds none between its stations and points",
      "verif: no observations: the calculation holds no distance, height difference or direction "
      "between its stations and points"};
  // What the dimension takes is deselected; the rest it leaves out itself.
  run_.edit_difh[0].sel = dim == 2 ? 1 : 0;
  for (struct edit_mes* row : {&run_.edit_dist[0], &run_.edit_dir1[0], &run_.edit_dir1[1]})
    row->sel = dim == 1 ? 1 : 0;
  run_.edit_dir2[0].sel = dim == 3 ? 0 : 1;
  vorn engine(&run_);
  EXPECT_EQ(-2, engine.fill_vorn());
  EXPECT_TRUE(feedback_.saw(why[dim - 1]));
  EXPECT_TRUE(feedback_.saw("fill_vorn: Stop in verif"));
}

INSTANTIATE_TEST_SUITE_P(EachDimension, RunWithoutObservations, ::testing::Values(1, 2, 3));

TEST_F(SelectionChecks, DirectionFromATargetIsDeselectedOnce) {
  // T1 to S starts at a target and names a deselected point: one message, one count.
  observation(run_.edit_dir1[1], obs_horizontal_direction, "T1", "S", 10.0);
  run_.edit_tar[0].sel = -1;
  vorn engine(&run_);
  // Called without fill_vorn, so the count comes from this one check. The two rows give 2: T1 to S
  // has two reasons to go but counts once, and S to T1 goes because T1 is deselected.
  EXPECT_EQ(2, engine.checkm(obs_horizontal_direction));
  EXPECT_EQ(1, feedback_.count("checkm: Must deselect horizontal direction between T1 and S"));
  EXPECT_EQ(1, feedback_.count("checkm: Must deselect horizontal direction between S and T1"));
  EXPECT_EQ(-4, run_.edit_dir1[1].sel);
  EXPECT_EQ(-4, run_.edit_dir1[0].sel);
}

// Here T1 stays selected, so S to T1 survives and one direction remains. The message must still
// come once, even though the whole conversion runs.
TEST_F(SelectionChecks, DirectionFromATargetInAFullRun) {
  observation(run_.edit_dir1[1], obs_horizontal_direction, "T1", "S", 10.0);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(1, feedback_.count("checkm: Must deselect horizontal direction between T1 and S"));
  EXPECT_EQ(1, engine.ndir1);
  EXPECT_EQ(-4, run_.edit_dir1[1].sel);
}

// Stations are searched first and numbered from 0; targets follow at n_sta + row. With one
// station, T1 in row 0 gives 1. The second target, renamed S, would give 2, so the 0 shows that
// the station wins.
TEST_F(SelectionChecks, SearchFindsAStationBeforeATargetOfTheSameName) {
  set_name(run_.edit_tar[1].name, "S");
  vorn engine(&run_);
  EXPECT_EQ(0, engine.searchnam("S"));
  EXPECT_EQ(1, engine.searchnam("T1"));  // n_sta + row
  EXPECT_EQ(-1, engine.searchnam("X"));
}

// icon is a set of bits: 1 for an export, 2 for an import. Three export points are enough where
// two are not, and istat decides whether the connection is allowed: 0 rules out the export but not
// the import, and -1 rules out the import.
TEST_F(SelectionChecks, ConnectionModes) {
  const struct {
    int istat;
    int exports, imports;
    int icon;
    const char* line;
  } cases[] = {
      {1, 2, 0, 0, nullptr},  // two export points do not carry a 3-D connection
      {1, 3, 0, 1, nullptr},
      {0, 3, 0, 0, "chk_connect: no export possible with solution only"},
      {-1, 0, 3, 0, "chk_connect: Simplex case => no connected net"},
      {1, 0, 3, 2, nullptr},
      {0, 0, 3, 2, nullptr},
  };
  for (const auto& c : cases) {
    project run(&feedback_, "conn.inp");
    ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    run.istat = c.istat;
    // The feedback object is shared by the cases, so messages of an earlier case would otherwise
    // satisfy a later one.
    feedback_.Reset();
    vorn engine(&run);
    // The project has no points, so the counts that a conversion would find are put in by hand.
    engine.nexport = c.exports;
    engine.nimport = c.imports;
    EXPECT_EQ(0, engine.chk_connect());
    EXPECT_EQ(c.icon, engine.icon) << c.istat << " " << c.exports << " " << c.imports;
    if (c.line) {
      EXPECT_TRUE(feedback_.saw(c.line));
      EXPECT_NE(std::string::npos, listing_text(run).find(std::string(c.line) + "\n\n"));
    }
    // An import needs its index table and weight matrix, and its coordinates count as weighted
    // unknowns: 3 points times 3 coordinates give 9.
    if (c.icon & 2) {
      EXPECT_NE(nullptr, engine.lcon);
      EXPECT_NE(nullptr, engine.Qcon);
      EXPECT_EQ(9, engine.nweighted);
    }
  }
}

TEST_F(SelectionChecks, ImportIsSwitchedOffWhileItCannotBeRead) {
  run_.edit_sta[0].iprimary = 2;
  run_.edit_tar[0].iprimary = 2;
  run_.edit_tar[1].iprimary = 2;
  run_.edit_tar[1].d3 = 3;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, engine.icon);
  // Three imported points would add 9 weighted unknowns, as in the test above. Once the import is
  // off they must not remain in the count, which leaves the one from d3 = 3.
  EXPECT_EQ(1, engine.nweighted);  // the weighted height only
  EXPECT_TRUE(feedback_.saw("=>disable connected computation"));
  // The imported points were listed in order of their engine index.
  EXPECT_EQ(0, engine.lcon[0]);
  EXPECT_EQ(1, engine.lcon[1]);
  EXPECT_EQ(2, engine.lcon[2]);
}

TEST_F(SelectionChecks, UndatedDirectionTakesAStationOutOfItsLump) {
  run_.lump_method = 1;
  run_.edit_sta[0].ilump = 7;
  run_.edit_tar[0].ilump = 7;
  // The direction to T2 is dated, yet it does not keep S in the lump: the undated one to T1 is
  // enough to take S out.
  run_.edit_dir1[1].epoch = 2;
  run_.edit_dir1[0].epoch = 0;  // S to T1 undated
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, run_.edit_sta[0].ilump);
  EXPECT_EQ(0, run_.edit_tar[0].ilump);  // T1 is the target of that direction
  const std::string listing = listing_text(run_);
  EXPECT_NE(std::string::npos, listing.find("fill_vorn: no time for S to T1\n"
                                            "           put lump index 0 to S\n"));
  // No lump left: the methodology goes back to none.
  EXPECT_EQ(0, run_.lump_method);
  EXPECT_TRUE(feedback_.saw("fill_vorn: Put back the lump methodology to 0"));
  EXPECT_EQ(2, engine.ndir1);  // both directions kept
}

}  // namespace
}  // namespace engine_test
