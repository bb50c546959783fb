#include "vorn/approximation.h"

#include <cmath>
#include <string>
#include <vector>

#include "approximation_networks.h"
#include "network_rows.h"

namespace engine_test {
namespace {

// Two stations to be placed, four known targets: both are resected at the start
// and the unknown targets intersected. A target on the line through the two
// stations cannot be intersected and is left at the origin, not at infinity;
// since that value does not fit its directions, the run stops there.
TEST_F(Approximation, PlaneStationsAreResectedFromFourKnownTargets) {
  network net;
  net.stations = {{"S1", 10.0, 20.0, 0.0, false, 0.3}, {"S2", 110.0, 35.0, 0.0, false, -1.1}};
  net.targets = {{"A", 0.0, 100.0, 0.0, true},
                 {"B", 100.0, 120.0, 0.0, true},
                 {"C", 150.0, -40.0, 0.0, true},
                 {"D", -30.0, -50.0, 0.0, true},
                 {"T", 60.0, 60.0},
                 {"L", 210.0, 50.0}};
  net.see_all(false);
  project run(&feedback_, "run.inp");
  net.fill(run);
  vorn engine(&run);
  ASSERT_EQ(-4, engine.vornstart());  // marked points: no question is asked
  EXPECT_NE(std::string::npos,
            listing_text(run).find("approx: The approximate values do not fit the observations: direction S"));
  EXPECT_NE(std::string::npos, listing_text(run).find(" L observed "));
  expect_held_untouched(engine, run);
  for (const char* name : {"S1", "S2", "T"}) {
    const site& s = net.find(name);
    const engine_point& p = point(engine, name);
    EXPECT_NEAR(s.x, p.x0[0], 1e-6) << name;
    EXPECT_NEAR(s.y, p.x0[1], 1e-6) << name;
  }
  expect_orientations(engine, net, 1e-9);
  const engine_point& collinear = point(engine, "L");
  EXPECT_EQ(0.0, collinear.x0[0]);
  EXPECT_EQ(0.0, collinear.x0[1]);
}

// No station known and only two control points: the best mutual pair builds a
// local frame, the third station is resected in it, the control points carry
// the frame onto the truth, the zenith angles give the heights.
TEST_F(Approximation, SpaceNetworkStartsFromThePairAndTurnsOntoTheControl) {
  const network net = pair_network();
  project run(&feedback_, "run.inp");
  net.fill(run);
  feedback_.expectDecision(1, "Do you want to compute new approximate values?");
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  expect_truth(engine, net, 3, 1e-6);
  expect_held_untouched(engine, run);
  for (const char* name : {"C1", "C2"}) EXPECT_EQ(net.find(name).z, point(engine, name).xpt[2]);
}

// Nothing held at all: the pair builds the frame, a scale bar seen from both
// stations gives it the true scale. The datum stays free, so the shape is
// compared: every distance between two points.
TEST_F(Approximation, ScaleBarSeenByThePairGivesTheFreeNetworkItsScale) {
  network net;
  net.sel_unknown = 1;
  net.stations = {{"S1", 10.0, 5.0, 0.0, false, 0.3}, {"S2", 90.0, 25.0, 0.0, false, -1.7}};
  net.targets = {{"T1", 20.0, 70.0}, {"T2", 60.0, 90.0}, {"T3", 100.0, -40.0}, {"T4", 30.0, -50.0}};
  net.see_all(true);
  net.distances = {{"T1", "T3"}};
  project run(&feedback_, "run.inp");
  net.fill(run);
  feedback_.expectDecision(1);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  std::vector<site> all = net.stations;
  all.insert(all.end(), net.targets.begin(), net.targets.end());
  for (const site& a : all)
    for (const site& b : all) {
      const engine_point& pa = point(engine, a.name);
      const engine_point& pb = point(engine, b.name);
      EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y),
                  std::hypot(pa.x0[0] - pb.x0[0], pa.x0[1] - pb.x0[1]), 1e-6)
          << a.name << "-" << b.name;
    }
}

// A station whose orientation is known (free code 1, taken as it stands) and
// which sees too little to be resected is placed by intersection from two
// resected stations; it is then fully known and the spreading is done. The
// target that only it and one other station see is left unplaced, and the
// run stops there: its value does not fit the directions to it.
TEST_F(Approximation, AnOrientedStationPlacedByIntersectionNeedsNoResection) {
  network net;
  net.stations = {{"S1", 0.0, 0.0, 0.0, false, 0.5},
                  {"S2", 100.0, 0.0, 0.0, false, -0.3},
                  {"S3", 120.0, 90.0, 0.0, false, 0.0},  // its input orientation 0 is right
                  {"S4", 50.0, 80.0, 0.0, false, 1.2}};
  net.targets = {{"A", 20.0, 60.0, 0.0, true},
                 {"B", 80.0, 50.0, 0.0, true},
                 {"C", 50.0, -40.0, 0.0, true},
                 {"D", 150.0, 40.0}};
  net.sights = {{"S1", "A"}, {"S1", "B"},  {"S1", "C"},  {"S1", "S3"}, {"S1", "D"},
                {"S2", "A"}, {"S2", "B"},  {"S2", "C"},  {"S4", "S1"}, {"S4", "S2"},
                {"S4", "A"}, {"S4", "S3"}, {"S3", "S1"}, {"S3", "D"}};
  project run(&feedback_, "run.inp");
  net.fill(run);
  vorn engine(&run);
  ASSERT_EQ(-4, engine.vornstart());
  EXPECT_NE(std::string::npos, listing_text(run).find(" D observed ")) << listing_text(run);
  for (const site& s : net.stations) {
    EXPECT_NEAR(s.x, point(engine, s.name).x0[0], 1e-6) << s.name;
    EXPECT_NEAR(s.y, point(engine, s.name).x0[1], 1e-6) << s.name;
  }
}

// No mutual pair and only two control points: the start is guessed from the two
// stations with the most common points (orientations from a grid, then a small
// 3-D adjustment of three iterations, which leaves millimetres) and moved onto
// the control points.
TEST_F(Approximation, SpaceNetworkWithoutPairIsGuessedFromCommonPoints) {
  const network net = guess_network();
  project run(&feedback_, "run.inp");
  net.fill(run);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  expect_truth(engine, net, 3, 0.01, 1e-4);
  expect_held_untouched(engine, run);
}

// A distance-measuring instrument on a known point recomputes the other known
// points from its own measurements; the run still holds them at their input
// values, which here differ from what the instrument sees by 5 mm.
TEST_F(Approximation, KnownPointsRecomputedByAnInstrumentKeepTheirHeldValues) {
  network net;
  net.station_kind = 1;
  net.sel_unknown = 1;
  net.stations = {{"S", 50.0, 50.0, 0.0, true, 0.7}};
  net.targets = {{"K1", 0.0, 120.0, 0.0, true},
                 {"K2", 140.0, 80.0, 0.0, true},
                 {"K3", 90.0, -40.0, 0.0, true},
                 {"U1", -30.0, 10.0},
                 {"U2", 60.0, 160.0}};
  net.see_all(false);
  for (const site& t : net.targets) net.distances.push_back({"S", t.name});
  project run(&feedback_, "run.inp");
  net.fill(run);
  run.edit_sta[0].X3rot = 0.7;  // the instrument's orientation is known
  for (int i = 0; i < 3; ++i) run.edit_tar[i].X1 += 0.005;
  feedback_.expectDecision(1);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  expect_held_untouched(engine, run);
  for (const char* name : {"U1", "U2"}) {
    EXPECT_NEAR(net.find(name).x, point(engine, name).x0[0], 1e-6) << name;
    EXPECT_NEAR(net.find(name).y, point(engine, name).x0[1], 1e-6) << name;
  }
}

// Failures: the run stops with -4, the listing says why, and every status and
// held value is as it was before the approximation.
TEST_F(Approximation, PlaneTheodoliteNetworkWithoutPairOrKnownPointIsADeadEnd) {
  network net;
  net.sel_unknown = 1;
  net.stations = {{"S1", 0.0, 0.0, 0.0}, {"S2", 100.0, 0.0, 0.0}};
  net.targets = {{"T1", 20.0, 80.0}, {"T2", 70.0, 90.0}, {"T3", 40.0, -60.0}, {"T4", 120.0, 50.0}};
  net.see_all(false);
  project run(&feedback_, "run.inp");
  net.fill(run);
  feedback_.expectDecision(1, "Do you want to compute new approximate values?");
  vorn engine(&run);
  EXPECT_EQ(-4, engine.vornstart());
  EXPECT_NE(std::string::npos, listing_text(run).find("\nguess_spread: dead end!\n"
                                                      "Requires variations in zenith angles\n\n"));
  // The first station was held for the attempt; its codes are back.
  const engine_point& s1 = point(engine, "S1");
  EXPECT_EQ(code_to_approximate, s1.n0[0]);
  EXPECT_EQ(code_to_approximate, s1.n0[1]);
  EXPECT_EQ(code_to_approximate, s1.n1[2]);
}

TEST_F(Approximation, CoincidentControlPointsStopTheMoveOntoTheControl) {
  network net;
  net.sel_unknown = 1;
  net.stations = {{"S1", 0.0, 0.0, 0.0, false, 0.2}, {"S2", 100.0, 0.0, 0.0, false, 1.0}};
  net.targets = {{"C1", 40.0, 70.0, 0.0, true},
                 {"C2", 40.0, 70.0, 0.0, true},
                 {"T1", 80.0, 60.0},
                 {"T2", 30.0, -50.0}};
  net.see_all(true);
  project run(&feedback_, "run.inp");
  net.fill(run);
  feedback_.expectDecision(1);
  vorn engine(&run);
  EXPECT_EQ(-4, engine.vornstart());
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("colli_spread: Could not scale \n"));
  EXPECT_NE(std::string::npos, listing.find("In ludcmp: null pivot\nIn spread: stop in t2pt\n"));
  expect_held_untouched(engine, run);
}

// Levelling computes nothing: one height marked for computation is held, the
// others become free, each with a warning.
TEST_F(Approximation, LevellingHoldsTheFirstMarkedHeightAndWarnsForTheOthers) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(0, 3, 0, 2, 0, 0, 0, 0, 0, 0));
  run.dim = 1;
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    target(run, i, names[i], 0.0, 0.0, 10.0 * i);
    run.edit_tar[i].sel = 2;
    run.edit_tar[i].d3 = 4;
  }
  observation(run.edit_difh[0], obs_height_difference, "A", "B", 1.0);
  observation(run.edit_difh[1], obs_height_difference, "B", "C", 1.0);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  EXPECT_EQ(-1, engine.points[0].n0[2]);
  EXPECT_EQ(0, engine.points[1].n0[2]);  // numbered unknowns
  EXPECT_EQ(1, engine.points[2].n0[2]);
  const std::string warning = "Approx Warning!!!\nAlready 1 height not known fixed\n";
  const std::string listing = listing_text(run);
  const auto first = listing.find(warning);
  ASSERT_NE(std::string::npos, first);
  EXPECT_NE(std::string::npos, listing.find(warning, first + warning.size()));
  EXPECT_EQ(std::string::npos, listing.find(warning, listing.find(warning, first + 1) + 1));
}

// In a plane network every height is held; a free one is refused and the
// codes come back as they were.
TEST_F(Approximation, PlaneNetworkWithAFreeHeightIsRefused) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(1, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  run.dim = 2;
  std::vector<engine_point> points(3);
  for (engine_point& p : points) {
    p.n0[0] = p.n0[1] = -1;
    p.n0[2] = 1;
    p.n1[0] = p.n1[1] = p.n1[3] = p.n1[4] = -1;
    p.n1[2] = 1;
    p.xpt[2] = 5.0;
  }
  set_name(points[0].name, "S");
  points[0].n0[0] = points[0].n0[1] = 1;
  const int fixed[8] = {2, 2, 0, 1, 1, 0, 0, 0};
  approximation approximate(&run, points.data(), nullptr, nullptr, nullptr, 1, 2, 0, 0, 0, fixed);
  EXPECT_EQ(-2, approximate.approx(1));
  EXPECT_NE(std::string::npos, listing_text(run).find("In approx: Strange.... when dim=2....\n"));
  EXPECT_EQ(9, points[0].n0[0]);  // free codes become 9 under a full approximation
  EXPECT_EQ(9, points[0].n1[2]);
  for (const engine_point& p : points) EXPECT_EQ(5.0, p.xpt[2]);
  EXPECT_EQ(-1, points[1].n0[0]);
  EXPECT_EQ(9, points[1].n0[2]);
}

}  // namespace
}  // namespace engine_test
