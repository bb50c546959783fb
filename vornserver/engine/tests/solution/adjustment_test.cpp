// Whole runs: a project filled with error-free observations of a known network,
// started from displaced coordinates, prepared by vornstart and adjusted by
// vornL2, must come back to the truth.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// A plan of four stations around five targets, heights varied.
synthetic_network plan_network() {
  synthetic_network net;
  net.add("S1", 0.0, 0.0, 10.0, true);
  net.add("S2", 120.0, 5.0, 12.0, true);
  net.add("S3", 115.0, 130.0, 11.0, true);
  net.add("S4", -8.0, 118.0, 9.5, true);
  net.add("T1", 40.0, 35.0, 14.0, false);
  net.add("T2", 80.0, 60.0, 16.0, false);
  net.add("T3", 50.0, 95.0, 13.0, false);
  net.add("T4", 20.0, 70.0, 15.5, false);
  net.add("T5", 95.0, 25.0, 17.0, false);
  return net;
}

class Adjustment : public EngineTest {
protected:
  // vornstart then vornL2; the approximation question is answered no.
  int adjust(project& run) {
    feedback_.expectDecision(0, "Do you want to compute new approximate values?");
    engine_ = std::make_unique<vorn>(&run);
    const int started = engine_->vornstart();
    if (started < 0) return 100 + started;  // tells a failed start from a failed solver
    return engine_->vornL2();
  }
  const engine_point& point(const std::string& name) const {
    const int i = engine_->vornsearch(name.c_str());
    EXPECT_GE(i, 0) << name;
    return engine_->points[i];
  }
  void expect_truth(const synthetic_network& net, int dim) {
    const int first_axis = dim == 1 ? 2 : 0;
    const int last_axis = dim == 2 ? 1 : 2;
    for (const true_point& p : net.points)
      for (int k = first_axis; k <= last_axis; ++k)
        EXPECT_NEAR(p.x[k], point(p.name).xpt[k], 1e-9) << p.name << " axis " << k;
  }

  // The project of the next run. The engine of the previous run writes its
  // results into its own project when it is deleted, so it goes first.
  project& new_run(const std::string& name) {
    engine_.reset();
    run_ = std::make_unique<project>(&feedback_, name.c_str());
    return *run_;
  }

  std::unique_ptr<project> run_;  // declared before engine_, so it outlives it
  std::unique_ptr<vorn> engine_;
};

TEST_F(Adjustment, FixedLevellingLineConvergesToTheTruth) {
  synthetic_network net;
  net.add("A", 0.0, 0.0, 100.0, false, -1);
  net.add("B", 0.0, 0.0, 101.25, false);
  net.add("C", 0.0, 0.0, 98.5, false);
  net.add("D", 0.0, 0.0, 103.0, false);
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}})
    net.observe(obs_height_difference, from, to);
  project& run = new_run("run.inp");
  net.fill(run, 1, 0.05);
  ASSERT_EQ(0, adjust(run));
  expect_truth(net, 1);
  EXPECT_TRUE(feedback_.saw("The solution has converged"));
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("\n\nCompact storage solution\nVersion 0.0\n"));
  EXPECT_NE(std::string::npos, listing.find("\n\nCorrections to coordinates\n\n"));
  // A linear model converges in its first pass; the second confirms it.
  EXPECT_NE(std::string::npos, listing.find("\n\nFinal results after 2 iterations\n\n"
                                            "A            100.000000\n"
                                            "B            101.250000\n"));
}

TEST_F(Adjustment, FixedPlanNetworkConvergesToTheTruth) {
  synthetic_network net = plan_network();
  for (int s : {0, 1}) net.points[s].status[0] = net.points[s].status[1] = -1;
  net.observe_all({obs_horizontal_direction, obs_distance});
  project& run = new_run("run.inp");
  net.fill(run, 2, 0.5);
  ASSERT_EQ(0, adjust(run));
  expect_truth(net, 2);
  for (int s = 0; s < 4; ++s) EXPECT_NEAR(0.0, engine_->points[s].xex[2], 1e-11);
  // Plan results list each station's orientation after its coordinates.
  EXPECT_NE(std::string::npos, listing_text(run).find("S2            120.000000         "
                                                      "5.000000              0.000000\n"));
}

TEST_F(Adjustment, FixedSpaceNetworkConvergesToTheTruth) {
  synthetic_network net = plan_network();
  for (int s : {0, 1}) net.points[s].status[0] = net.points[s].status[1] = net.points[s].status[2] = -1;
  net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  project& run = new_run("run.inp");
  net.fill(run, 3, 0.3);
  ASSERT_EQ(0, adjust(run));
  expect_truth(net, 3);
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("S2\nRxRyRz :"));
  EXPECT_NE(std::string::npos,
            listing.find(" xyz   :            120.000000        5.000000       12.000000\n"));
  EXPECT_NE(std::string::npos, listing.find("T5             95.000000       25.000000       17.000000\n"));
}

// Without fixed points the shape is all the observations give: distances and
// angles between the points must be the true ones.
double spread(const double* a, const double* b, int k) { return b[k] - a[k]; }

TEST_F(Adjustment, FreeNetworksKeepTheirShape) {
  struct free_case {
    const char* name;
    int dim;
    std::initializer_list<int> types;
  };
  for (const free_case& c :
       {free_case{"plan", 2, {obs_horizontal_direction, obs_distance}},
        free_case{"space", 3, {obs_horizontal_direction, obs_zenith_angle, obs_distance}}}) {
    SCOPED_TRACE(c.name);
    synthetic_network net = plan_network();
    net.observe_all(c.types);
    project& run = new_run(std::string(c.name) + ".inp");
    net.fill(run, c.dim, 0.3);
    ASSERT_EQ(0, adjust(run));
    EXPECT_GT(engine_->ndatum, 0);
    const int axes = c.dim;
    for (std::size_t i = 0; i < net.points.size(); ++i) {
      for (std::size_t j = i + 1; j < net.points.size(); ++j) {
        const double* ta = net.points[i].x;
        const double* tb = net.points[j].x;
        const double* aa = point(net.points[i].name).xpt;
        const double* ab = point(net.points[j].name).xpt;
        double true_length = 0.0, length = 0.0;
        for (int k = 0; k < axes; ++k) {
          true_length += spread(ta, tb, k) * spread(ta, tb, k);
          length += spread(aa, ab, k) * spread(aa, ab, k);
        }
        EXPECT_NEAR(std::sqrt(true_length), std::sqrt(length), 1e-9);
        // The bearing may turn as a whole; the angle at point 0 between the
        // others may not.
        if (i != 0) continue;
        for (std::size_t m = j + 1; m < net.points.size(); ++m) {
          const double* tm = net.points[m].x;
          const double* am = point(net.points[m].name).xpt;
          auto angle = [](const double* o, const double* p, const double* q) {
            return std::remainder(std::atan2(q[1] - o[1], q[0] - o[0]) -
                                      std::atan2(p[1] - o[1], p[0] - o[0]),
                                  2.0 * std::acos(-1.0));
          };
          EXPECT_NEAR(angle(ta, tb, tm), angle(aa, ab, am), 1e-9);
        }
      }
    }
  }
}

TEST_F(Adjustment, FreeLevellingKeepsTheHeightDifferences) {
  synthetic_network net;
  for (auto [name, h] : {std::pair{"A", 100.0}, {"B", 101.25}, {"C", 98.5}})
    net.add(name, 0.0, 0.0, h, false);
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}}) net.observe(obs_height_difference, from, to);
  project& run = new_run("run.inp");
  net.fill(run, 1, 0.05);
  ASSERT_EQ(0, adjust(run));
  EXPECT_EQ(1, engine_->ndatum);
  EXPECT_NEAR(1.25, point("B").xpt[2] - point("A").xpt[2], 1e-9);
  EXPECT_NEAR(-2.75, point("C").xpt[2] - point("B").xpt[2], 1e-9);
}

TEST_F(Adjustment, NetworkWithoutItsFixIsRefusedBeforeAnyPass) {
  synthetic_network net = plan_network();
  for (true_point& p : net.points) p.status[0] = p.status[1] = p.status[2] = 2;  // none in the datum
  net.observe_all({obs_horizontal_direction, obs_distance});
  project& run = new_run("run.inp");
  net.fill(run, 2, 0.5);
  EXPECT_EQ(100 - 3, adjust(run));
  EXPECT_TRUE(feedback_.saw("datumcheck: not enough coordinate # 0 to define the datum"));
  for (int i = 0; i < engine_->npt; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(engine_->points[i].xpt[k]));
}

// Four targets on an object that was measured twice: the second epoch is
// tied to the first by a seven-parameter transformation whose unknowns are
// the last of the system. With an unmoved object they come out as the
// identity, and the points at the truth.
TEST_F(Adjustment, LumpTransformationsAdjustWithThePoints) {
  synthetic_network net = plan_network();
  for (int s : {0, 1}) net.points[s].status[0] = net.points[s].status[1] = net.points[s].status[2] = -1;
  for (int s = 0; s < 4; ++s) {
    for (int p = 4; p < 9; ++p) {
      const bool lumped = p < 8;
      for (int epoch : {1, 2}) {
        if (!lumped && epoch == 2) continue;
        for (int type : {obs_horizontal_direction, obs_zenith_angle, obs_distance})
          net.observe(type, s, p, 0.0, lumped ? epoch : 0);
      }
    }
    for (int other = 0; other < 4; ++other)
      if (other != s) net.observe(obs_horizontal_direction, s, other);
  }
  project& run = new_run("run.inp");
  net.fill(run, 3, 0.05);
  run.lump_method = 1;
  for (int t = 0; t < 4; ++t) run.edit_tar[t].ilump = 1;
  ASSERT_EQ(0, adjust(run));
  ASSERT_EQ(1, engine_->nlump);
  expect_truth(net, 3);
  const engine_lump& lump = engine_->lumps[0];
  ASSERT_EQ(2, lump.nep);
  for (double* parameter : {lump.tx, lump.ty, lump.tz, lump.rx, lump.ry, lump.rz})
    EXPECT_NEAR(0.0, parameter[0], 1e-9);
  EXPECT_NEAR(1.0, lump.scale[0], 1e-12);
  EXPECT_NE(std::string::npos, listing_text(run).find("\n\nLumps information\n"
                                                      "\nLump 1 observed at 2 epochs is made of:\n"
                                                      "     T1\n     T2\n     T3\n     T4\n"));
}

// A target due east of the only station that sees it, by two distances: no
// observation reaches its second coordinate, whose pivot vanishes.
TEST_F(Adjustment, ACoordinateWithoutObservationsStopsTheFactorisation) {
  synthetic_network net = plan_network();
  for (int s : {0, 1}) net.points[s].status[0] = net.points[s].status[1] = -1;
  net.observe_all({obs_horizontal_direction, obs_distance});
  const int east = net.add("T6", 60.0, 0.0, 10.0, false);
  net.observe(obs_distance, 0, east);
  net.observe(obs_distance, 0, east);
  project& run = new_run("run.inp");
  net.fill(run, 2, 0.0);
  EXPECT_EQ(-3, adjust(run));
  // Targets come first, two unknowns each: T6's second is unknown 11.
  EXPECT_NE(std::string::npos, listing_text(run).find("\n*** Problem with routine cvec at line 11 ***\n"
                                                      "pivot[11]=  0.000000000000000\n"
                                                      "\nProgram stops in resolution\n"));
  EXPECT_FALSE(feedback_.saw("The solution has converged"));
}

}  // namespace
}  // namespace engine_test
