// Whole runs through vornstart and the Gauss-Jordan and L1 drivers.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

constexpr const char* approximation_question = "Do you want to compute new approximate values?";
// The unnamed namespace is searched before engine_test, so code here finds this constant and not
// the one of the same name in engine_fixture.h.
constexpr const char* balance_question = "Do you want to balance the observations?";

// x holds the true position that the observations are computed from. station picks the project
// table the point goes to; fixed gives it status -1 on all three axes and keeps its start value
// exact.
struct known_point {
  const char* name;
  double x[3];
  bool station;
  bool fixed;
};

// Project rows of a known network: exact observed values (angles as raw gon
// readings for a station orientation of 0), free coordinates displaced.
class known_network {
public:
  std::vector<known_point> points;
  // from and to index points. error is added to the exact value, for directions while the angle is
  // still in radians.
  struct sight {
    int type, from, to;
    double error;
  };
  std::vector<sight> sights;

  // Works from the true coordinates in points, not from the displaced start values in the project.
  // In levelling the line B to C gives 102.5 - 101.0 = 1.5, or 1.6 with an error of 0.1.
  double value(const project& run, const sight& s) const {
    const double* a = points[s.from].x;
    const double* b = points[s.to].x;
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    switch (s.type) {
      case obs_distance: return std::hypot(d[0], d[1]) + s.error;
      case obs_height_difference: return d[2] + s.error;
      default: return run.htoraw(1, std::atan2(d[1], d[0]) + s.error);
    }
  }

  // Counts come first because projectalloc needs them before a row can be written. A failed ASSERT
  // returns from fill alone, and the calling test goes on.
  void fill(project& run, int dim) const {
    int counts[6] = {};
    int nsta = 0;
    for (const known_point& p : points) nsta += p.station;
    for (const sight& s : sights) ++counts[s.type];
    ASSERT_EQ(0, run.projectalloc(nsta, static_cast<int>(points.size()) - nsta, counts[1],
                                  counts[3], counts[4], counts[5], 0, 0, 0, 0));
    run.dim = dim;
    int si = 0, ti = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const known_point& p = points[i];
      double x[3];
      for (int k = 0; k < 3; ++k) {
        // Shifts a free axis by at most 0.08, varied by point and axis but repeatable. Height B,
        // with i = 1 and k = 2, starts at 101 + 0.08 * cos(5.3), about 101.044.
        x[k] = p.x[k] + (p.fixed ? 0.0 : 0.08 * std::cos(1.3 * static_cast<double>(i) + 2.0 * k));
      }
      const int status = p.fixed ? -1 : 1;
      if (p.station) {
        station(run, si, p.name, x[0], x[1], x[2]);
        struct edit_sta& row = run.edit_sta[si++];
        row.typ = 1;
        // These lines must follow station(), which sets every status to 1. d3rot keeps that 1, so
        // the orientation stays free and starts 0.01 away from its true 0.
        row.d1 = row.d2 = row.d3 = status;
        row.d1rot = row.d2rot = -1;
        row.X3rot = 0.01;
      } else {
        target(run, ti, p.name, x[0], x[1], x[2]);
        struct edit_tar& row = run.edit_tar[ti++];
        row.d1 = row.d2 = row.d3 = status;
      }
    }
    int used[6] = {};
    for (const sight& s : sights) {
      edit_mes* rows = s.type == obs_distance              ? run.edit_dist
                       : s.type == obs_height_difference    ? run.edit_difh
                       : s.type == obs_horizontal_direction ? run.edit_dir1
                                                            : run.edit_dir2;
      const double sigma = s.type == obs_horizontal_direction ? 0.0005 : 0.001;
      observation(rows[used[s.type]++], s.type, points[s.from].name, points[s.to].name,
                  value(run, s), sigma);
    }
  }
};

// Five heights tied by nine height differences; A fixed.
known_network levelling(double blunder) {
  known_network net;
  const double heights[5] = {100.0, 101.0, 102.5, 100.7, 101.8};
  const char* names[5] = {"A", "B", "C", "D", "E"};
  for (int p = 0; p < 5; ++p) net.points.push_back({names[p], {0, 0, heights[p]}, false, p == 0});
  // Each point ends at least three lines. With a blunder on B to C, both B and C still have three
  // good lines that hold their heights.
  const int lines[][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 2}, {1, 3}, {3, 2}, {4, 1}};
  for (int k = 0; k < 9; ++k) {
    net.sights.push_back({obs_height_difference, lines[k][0], lines[k][1], k == 1 ? blunder : 0.0});
  }
  return net;
}

// Three stations and four targets in the plane, every station seeing every
// other point by distance and direction; fixed stations S1 and S2 unless free.
known_network plan(bool free) {
  known_network net;
  net.points = {{"S1", {0, 0, 0}, true, !free},      {"S2", {120, 5, 0}, true, !free},
                {"S3", {115, 130, 0}, true, false},  {"T1", {40, 35, 0}, false, false},
                {"T2", {80, 60, 0}, false, false},   {"T3", {50, 95, 0}, false, false},
                {"T4", {20, 70, 0}, false, false}};
  for (int s = 0; s < 3; ++s) {
    for (int p = 0; p < 7; ++p) {
      if (p == s) continue;
      net.sights.push_back({obs_distance, s, p, 0.0});
      net.sights.push_back({obs_horizontal_direction, s, p, 0.0});
    }
  }
  return net;
}

class SolverDrivers : public EngineTest {
protected:
  enum driver { L2, jordan, L1 };

  // vornstart, then the driver; the questions are answered no.
  int adjust(project& run, std::unique_ptr<vorn>& engine, driver which) {
    feedback_.expectDecision(0, approximation_question);
    if (which == L1) feedback_.expectDecision(0, balance_question);
    engine = std::make_unique<vorn>(&run);
    const int started = engine->vornstart();
    if (started < 0) return 100 + started;
    switch (which) {
      case L2: return engine->vornL2();
      case jordan: return engine->vornjordan();
      default: return engine->vornL1();
    }
  }
};

TEST_F(SolverDrivers, GaussJordanRunsReachTheCompactSolversCoordinates) {
  for (const bool free : {false, true}) {
    for (int dim : {1, 2}) {
      const known_network net = dim == 1 ? levelling(0.0) : plan(free);
      // levelling has no free variant, which leaves three cases: fixed heights, fixed plane and
      // free plane.
      if (dim == 1 && free) continue;
      project by_compact(&feedback_, "compact.inp");
      project by_jordan(&feedback_, "jordan.inp");
      net.fill(by_compact, dim);
      net.fill(by_jordan, dim);
      std::unique_ptr<vorn> compact, gauss;
      ASSERT_EQ(0, adjust(by_compact, compact, L2)) << listing_text(by_compact);
      ASSERT_EQ(0, adjust(by_jordan, gauss, jordan)) << listing_text(by_jordan);
      ASSERT_EQ(compact->npt, gauss->npt);
      for (int p = 0; p < compact->npt; ++p) {
        for (int k = 0; k < 3; ++k) {
          // The two solvers are compared with each other, not with the true coordinates. In the
          // free case they must also settle on the same datum, because the observations alone
          // leave shift and rotation open.
          EXPECT_NEAR(compact->points[p].xpt[k], gauss->points[p].xpt[k], 1e-9)
              << compact->points[p].name << " axis " << k << (free ? " free" : " fixed");
        }
      }
      EXPECT_NE(std::string::npos,
                listing_text(by_jordan).find("\n\nGauss Jordan solution\nVersion 0.0\n"));
    }
  }
}

TEST_F(SolverDrivers, L1RunLeavesOnlyTheBlundersResidualAndMarksIt) {
  const known_network net = levelling(0.1);
  project run(&feedback_, "run.inp");
  net.fill(run, 1);
  std::unique_ptr<vorn> engine;
  ASSERT_EQ(0, adjust(run, engine, L1)) << listing_text(run);
  EXPECT_EQ(nullptr, engine->temp_res);
  for (int k = 0; k < engine->ndifh; ++k) {
    EXPECT_NEAR(k == 1 ? -0.1 : 0.0, engine->difh[k].res, 1e-9) << "line " << k;
  }
  for (const known_point& p : net.points) {
    EXPECT_NEAR(p.x[2], engine->points[engine->vornsearch(p.name)].xpt[2], 1e-9) << p.name;
  }
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("\n\nSimplex solution\nVersion 0.0\n"));
  EXPECT_NE(std::string::npos, listing.find("B C   -0.100000 *\n"));
  EXPECT_NE(std::string::npos, listing.find("\n\nFinal results\n\n"));
}

}  // namespace
}  // namespace engine_test
