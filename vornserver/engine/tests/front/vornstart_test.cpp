/*
 * Drives vornstart() through whole runs on two small networks, a levelling line and a space
 * network in the mixed earth model. A test fills a project, scripts the answers to the questions
 * the run will ask, then reads the return code, the counts of unknowns, the points and the
 * listing. Answers must be scripted before vornstart(), since it asks while it runs.
 */
#include <cmath>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

using VornStart = EngineTest;

// Levelling line: benchmark A fixed, B and C free, three height differences.
void levelling(project& run) {
  // The arguments count, in order, stations, targets, distances, height differences, horizontal
  // directions and zenith angles.
  ASSERT_EQ(0, run.projectalloc(0, 3, 0, 3, 0, 0, 0, 0, 0, 0));
  run.dim = 1;
  target(run, 0, "A", 0.0, 0.0, 100.0);
  target(run, 1, "B", 0.0, 0.0, 101.0);
  target(run, 2, "C", 0.0, 0.0, 99.0);
  run.edit_tar[0].d3 = -1;
  // The loop does not close exactly: 1.002 - 2.001 + 0.998 = -0.001, so the three observations
  // contradict each other a little.
  observation(run.edit_difh[0], obs_height_difference, "A", "B", 1.002);
  observation(run.edit_difh[1], obs_height_difference, "B", "C", -2.001);
  observation(run.edit_difh[2], obs_height_difference, "C", "A", 0.998);
}

TEST_F(VornStart, LevellingRunIsPreparedAndSummarised) {
  project run(&feedback_, "run.inp");
  levelling(run);
  // The answer 0 means no: the run keeps the heights given in the project.
  feedback_.expectDecision(0, "Do you want to compute new approximate values?");
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  EXPECT_EQ(0u, feedback_.pendingAnswers());
  // Three heights less the fixed A leave two unknowns. A also holds the height level, so no datum
  // parameter is added.
  EXPECT_EQ(2, engine.ncoord);
  EXPECT_EQ(0, engine.nnuis);
  EXPECT_EQ(2, engine.nunk);
  EXPECT_EQ(0, engine.ndatum);
  // Targets are numbered first; fixed coordinates get -1.
  EXPECT_EQ(-1, engine.points[0].n0[2]);
  EXPECT_EQ(0, engine.points[1].n0[2]);
  EXPECT_EQ(1, engine.points[2].n0[2]);
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("\nSummary\n1D problem\n"
                                            "number of points                     3\n"
                                            "number of height differences         3\n"));
  EXPECT_NE(std::string::npos, listing.find("number of coordinates unknowns       2\n"));
  // The f after a value marks a fixed coordinate; a free one gets a blank in that place.
  EXPECT_NE(std::string::npos, listing.find("\nApproximate values\n\n"
                                            "A            100.000000f\n"
                                            "B            101.000000 \n"));
}

TEST_F(VornStart, AChannelThatAlwaysSaysNoLetsTheRunGoOn) {
  // This channel has no scripted answers, so the question is settled by the base class Feedback
  // itself.
  Feedback silent;
  project run(&silent, "run.inp");
  levelling(run);
  vorn engine(&run);
  EXPECT_EQ(0, engine.vornstart());
  EXPECT_EQ(0, engine.iapprox);
}

// Levelling needs no approximate values: asked for anyway, the heights stay.
TEST_F(VornStart, ApproximationAskedForInLevellingKeepsTheHeights) {
  project run(&feedback_, "run.inp");
  levelling(run);
  feedback_.expectDecision(1, "Do you want to compute new approximate values?");
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  EXPECT_EQ(0, engine.iapprox);
  const double heights[] = {100.0, 101.0, 99.0};
  // Compared exactly, because the heights must come through untouched and not merely close.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(heights[i], engine.points[i].x0[2]);
  EXPECT_EQ(2, engine.nunk);
}

TEST_F(VornStart, ErrorPropagationNeedsEveryCoordinate) {
  project run(&feedback_, "run.inp");
  levelling(run);
  // The value -2 selects error propagation, which works from coordinates that must already be
  // known.
  run.istat = -2;
  run.edit_tar[2].sel = 2;  // C still to be computed
  vorn engine(&run);
  EXPECT_EQ(-5, engine.vornstart());
  EXPECT_TRUE(feedback_.saw("vornstart: for error propagation, need coordinates"));
  EXPECT_NE(std::string::npos,
            listing_text(run).find("\nvornstart: for error propagation, need coordinates\n"));
}

TEST_F(VornStart, ErrorPropagationWithKnownCoordinatesNumbersWithoutAsking) {
  project run(&feedback_, "run.inp");
  levelling(run);
  run.istat = -2;
  vorn engine(&run);
  EXPECT_EQ(0, engine.vornstart());  // no question: the scripted channel would fail
  EXPECT_EQ(2, engine.nunk);
}

TEST_F(VornStart, FreeLevellingWithoutDatumHeightsIsRefused) {
  project run(&feedback_, "run.inp");
  levelling(run);
  // This also overwrites the -1 that levelling() gave A, so no height is left to fix or define the
  // level.
  for (int i = 0; i < 3; ++i) run.edit_tar[i].d3 = 2;  // free, but outside the datum
  vorn engine(&run);
  EXPECT_EQ(-3, engine.vornstart());
  EXPECT_TRUE(feedback_.saw("datumcheck: not enough coordinate # 0 to define the datum"));
}

// The mixed earth model reduces heights onto the sphere: a point 1000 m from
// the origin in plan at height 100 lies lower by d^2 / (2 (r + h)).
TEST_F(VornStart, MixedEarthModelPreparesHeightsAndListsThemBack) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(2, 1, 2, 0, 2, 2, 0, 0, 0, 0));
  run.typ = 2;
  station(run, 0, "S1", 0.0, 0.0, 0.0);
  station(run, 1, "S2", 1000.0, 0.0, 0.0);
  for (int i = 0; i < 2; ++i) {
    struct edit_sta& s = run.edit_sta[i];
    // Status 4 fixes all three coordinates of both stations, which leaves only the three of P as
    // unknowns (ncoord 3 below).
    s.d1 = s.d2 = s.d3 = 4;
  }
  // The plan distance from the origin is exactly 1000 m, since 600^2 + 800^2 = 1000^2.
  target(run, 0, "P", 600.0, 800.0, 100.0);
  for (int i = 0; i < 2; ++i) {
    const char* from = i == 0 ? "S1" : "S2";
    observation(run.edit_dist[i], obs_distance, from, "P", 1000.0);
    observation(run.edit_dir1[i], obs_horizontal_direction, from, "P", 50.0);
    observation(run.edit_dir2[i], obs_zenith_angle, from, "P", 93.0);
  }
  feedback_.expectDecision(0);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  // Stations come before targets in points, so P follows S1 and S2 at index 2.
  const engine_point& p = engine.points[2];
  // The test sets no radius, so this is the project's default, which the listing prints too.
  const double r = 6371000.0, d = 1000.0;
  EXPECT_NEAR(100.0 - d * d / (2.0 * (r + 100.0)), p.xpt[2], 1e-9);
  // The height as given is kept in h beside the reduced xpt[2], and the listing shows 100.000000
  // again instead of 99.921521.
  EXPECT_EQ(100.0, p.h);
  EXPECT_EQ(p.xpt[2], p.x0[2]);
  EXPECT_NEAR(0.0784794, 100.0 - p.xpt[2], 1e-7);  // hand-worked: 1e6 / 12742200
  EXPECT_EQ(3, engine.ncoord);
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos,
            listing.find("3D problem with earth model and using mixed coordinates\n"));
  EXPECT_NE(std::string::npos,
            listing.find("P            600.000000      800.000000      100.000000 \n"));
  EXPECT_NE(std::string::npos, listing.find("\nradius of sphere  6371000.000000\n"));
}

}  // namespace
}  // namespace engine_test
