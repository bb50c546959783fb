#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/approximation.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

constexpr double pi = std::numbers::pi;

// A point of a synthetic network: its true position and, for a station, its
// true orientation R3. `known` points are held at their input coordinates;
// the others start from (0, 0, 0).
struct site {
  const char* name;
  double x, y, z = 0.0;
  bool known = false;
  double r3 = 0.0;
};

struct sight {
  const char* from;
  const char* to;
};

// A network whose error-free observations are computed from the true
// positions: horizontal directions (with zenith angles in 3-D) for every
// sight, distances for the listed pairs (horizontal in 2-D, slope in 3-D).
struct network {
  int dim = 2;
  std::vector<site> stations, targets;
  std::vector<sight> sights, distances;
  int station_kind = 0;  // typ of every station row
  int sel_unknown = 2;   // sel of the points not known: 2 marks them for approximation

  const site& find(const char* name) const {
    for (const auto* list : {&stations, &targets})
      for (const site& s : *list)
        if (std::string(s.name) == name) return s;
    throw std::runtime_error(name);
  }

  void fill(project& run) const {
    const int n = static_cast<int>(sights.size());
    ASSERT_EQ(0, run.projectalloc(static_cast<int>(stations.size()),
                                  static_cast<int>(targets.size()),
                                  static_cast<int>(distances.size()), 0, n, dim == 3 ? n : 0, 0, 0,
                                  0, 0));
    run.dim = dim;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const site& s = stations[i];
      station(run, static_cast<int>(i), s.name, s.known ? s.x : 0.0, s.known ? s.y : 0.0,
              s.known ? s.z : 0.0);
      struct edit_sta& row = run.edit_sta[i];
      row.typ = station_kind;
      row.d1rot = row.d2rot = 4;  // levelled
      if (s.known) row.d1 = row.d2 = row.d3 = 4;
      else row.sel = sel_unknown;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const site& t = targets[i];
      target(run, static_cast<int>(i), t.name, t.known ? t.x : 0.0, t.known ? t.y : 0.0,
             t.known ? t.z : 0.0);
      struct edit_tar& row = run.edit_tar[i];
      if (t.known) row.d1 = row.d2 = row.d3 = 4;
      else row.sel = sel_unknown;
    }
    for (int k = 0; k < n; ++k) {
      const site& a = find(sights[k].from);
      const site& b = find(sights[k].to);
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      double r = std::atan2(dy, dx) + a.r3;  // the instrument turns with R3
      r = std::remainder(r, 2.0 * pi);
      observation(run.edit_dir1[k], obs_horizontal_direction, a.name, b.name, run.htoraw(1, r));
      if (dim == 3)
        observation(run.edit_dir2[k], obs_zenith_angle, a.name, b.name,
                    run.vtoraw(1, std::atan2(dz, std::hypot(dx, dy))));
    }
    for (std::size_t k = 0; k < distances.size(); ++k) {
      const site& a = find(distances[k].from);
      const site& b = find(distances[k].to);
      const double dz = dim == 3 ? b.z - a.z : 0.0;
      const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + dz * dz);
      observation(run.edit_dist[k], obs_distance, a.name, b.name, length);
    }
  }

  // Every station sees every target (and, with `mutual`, every other station).
  void see_all(bool mutual) {
    for (const site& s : stations) {
      if (mutual)
        for (const site& o : stations)
          if (&o != &s) sights.push_back({s.name, o.name});
      for (const site& t : targets) sights.push_back({s.name, t.name});
    }
  }
};

class Approximation : public EngineTest {
protected:
  // Engine point of `name` after vornstart (coordinates in the engine frame).
  static const engine_point& point(const vorn& engine, const char* name) {
    const int i = engine.vornsearch(name);
    EXPECT_GE(i, 0) << name;
    return engine.points[i < 0 ? 0 : i];
  }

  // Every approximate coordinate (and station orientation) at the truth.
  static void expect_truth(const vorn& engine, const network& net, int axes, double tolerance,
                           double angle_tolerance = 1e-9) {
    for (const auto* list : {&net.stations, &net.targets})
      for (const site& s : *list) {
        const engine_point& p = point(engine, s.name);
        const double truth[3] = {s.x, s.y, s.z};
        for (int k = 0; k < axes; ++k) EXPECT_NEAR(truth[k], p.x0[k], tolerance) << s.name << k;
      }
    for (const site& s : net.stations)
      EXPECT_NEAR(0.0, std::remainder(point(engine, s.name).e0[2] - s.r3, 2.0 * pi),
                  angle_tolerance)
          << s.name;
  }

  // Held points keep their input values to the bit.
  static void expect_held_untouched(const vorn& engine, const project& run) {
    for (int i = 0; i < run.n_tar; ++i) {
      const struct edit_tar& row = run.edit_tar[i];
      if (row.d1 != -4 && row.d1 != 4) continue;
      const engine_point& p = point(engine, row.name);
      EXPECT_EQ(row.X1, p.xpt[0]) << row.name;
      EXPECT_EQ(row.X2, p.xpt[1]) << row.name;
      EXPECT_EQ(-1, p.n0[0]) << row.name;
      EXPECT_EQ(-1, p.n0[1]) << row.name;
    }
  }
};

// Two stations to be placed, four known targets: both are resected at the start
// and the unknown targets intersected. A target on the line through the two
// stations cannot be intersected and is left at the origin, not at infinity.
TEST_F(Approximation, PlaneStationsAreResectedFromFourKnownTargets) {
  network net;
  net.stations = {{"S1", 10.0, 20.0, 0.0, false, 0.3}, {"S2", 110.0, 35.0, 0.0, false, -1.1}};
  net.targets = {{"A", 0.0, 100.0, 0.0, true},  {"B", 100.0, 120.0, 0.0, true},
                 {"C", 150.0, -40.0, 0.0, true}, {"D", -30.0, -50.0, 0.0, true},
                 {"T", 60.0, 60.0},              {"L", 210.0, 50.0}};
  net.see_all(false);
  project run(&feedback_, "run.inp");
  net.fill(run);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());  // marked points: no question is asked
  EXPECT_EQ(0, engine.iapprox);
  expect_held_untouched(engine, run);
  for (const char* name : {"S1", "S2", "T"}) {
    const site& s = net.find(name);
    const engine_point& p = point(engine, name);
    EXPECT_NEAR(s.x, p.x0[0], 1e-6) << name;
    EXPECT_NEAR(s.y, p.x0[1], 1e-6) << name;
  }
  for (const site& s : net.stations)
    EXPECT_NEAR(0.0, std::remainder(point(engine, s.name).e0[2] - s.r3, 2.0 * pi), 1e-9);
  const engine_point& collinear = point(engine, "L");
  EXPECT_EQ(0.0, collinear.x0[0]);
  EXPECT_EQ(0.0, collinear.x0[1]);
}

// No station known and only two control points: the best mutual pair builds a
// local frame, the third station is resected in it, the control points carry
// the frame onto the truth, the zenith angles give the heights.
TEST_F(Approximation, SpaceNetworkStartsFromThePairAndTurnsOntoTheControl) {
  network net;
  net.dim = 3;
  net.sel_unknown = 1;  // nothing marked: the user asks for new values
  net.stations = {{"S1", 0.0, 0.0, 100.0, false, 0.4},
                  {"S2", 120.0, 10.0, 102.0, false, 2.0},
                  {"S3", 60.0, 110.0, 98.0, false, -2.5}};
  net.targets = {{"C1", 30.0, 50.0, 101.0, true}, {"C2", 90.0, 70.0, 99.5, true},
                 {"P1", 20.0, 140.0, 103.0},     {"P2", 130.0, 90.0, 97.0},
                 {"P3", -20.0, 60.0, 100.5},     {"P4", 70.0, -30.0, 99.0}};
  net.see_all(true);
  project run(&feedback_, "run.inp");
  net.fill(run);
  feedback_.expectDecision(1, "Do you want to compute new approximate values?");
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  expect_truth(engine, net, 3, 1e-6);
  expect_held_untouched(engine, run);
  for (const char* name : {"C1", "C2"}) EXPECT_EQ(net.find(name).z, point(engine, name).xpt[2]);
}

// No mutual pair and only two control points: the start is guessed from the two
// stations with the most common points (orientations from a grid, then a small
// 3-D adjustment of three iterations, which leaves millimetres) and moved onto
// the control points.
TEST_F(Approximation, SpaceNetworkWithoutPairIsGuessedFromCommonPoints) {
  network net;
  net.dim = 3;
  net.stations = {{"S1", 0.0, 0.0, 100.0, false, 0.4}, {"S2", 100.0, 0.0, 101.0, false, -2.2}};
  net.targets = {{"C1", 20.0, 70.0, 103.0, true}, {"C2", 90.0, 60.0, 98.0, true},
                 {"P1", 50.0, 40.0, 95.0},        {"P2", 40.0, -50.0, 104.0},
                 {"P3", 70.0, -35.0, 99.0},       {"P4", 55.0, 90.0, 102.0}};
  net.see_all(false);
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
  net.targets = {{"K1", 0.0, 120.0, 0.0, true}, {"K2", 140.0, 80.0, 0.0, true},
                 {"K3", 90.0, -40.0, 0.0, true}, {"U1", -30.0, 10.0}, {"U2", 60.0, 160.0}};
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
  net.targets = {{"C1", 40.0, 70.0, 0.0, true}, {"C2", 40.0, 70.0, 0.0, true},
                 {"T1", 80.0, 60.0}, {"T2", 30.0, -50.0}};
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
