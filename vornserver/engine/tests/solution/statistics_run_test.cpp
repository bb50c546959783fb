// Statistics of a whole least-squares run on a synthetic space network with
// small observation errors: the standard deviations against the inverse of the
// normal matrix, sigma a posteriori against the residuals recomputed from the
// adjusted coordinates, and what the write-back puts into the run results.

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "project/heap.h"
#include "synthetic_network.h"
#include "vorn/compact_solution.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// The compact solver, keeping a copy of the inverse when it finishes.
class inverse_keeper : public compact_solution {
public:
  using compact_solution::compact_solution;
  std::vector<double> kept;
  int unknowns() const { return total; }

protected:
  int inverse_normal() override {
    inverted_ = compact_solution::inverse_normal() == 0;
    return inverted_ ? 0 : -1;
  }
  void finish() override {
    if (inverted_) {
      const cofactor_matrix q = cofactors();
      for (int i = 0; i < total; ++i)
        for (int j = 0; j < total; ++j) kept.push_back(q(i, j));
    }
    inverted_ = false;
    compact_solution::finish();
  }

private:
  bool inverted_ = false;
};

class StatisticsRun : public EngineTest {
protected:
  // Three stations (two fixed) around six targets, seen by directions, zenith
  // angles and distances with errors of a few tenths of a millimetre or mgon.
  void SetUp() override {
    EngineTest::SetUp();
    net_.add("S1", 0.0, 0.0, 10.0, true, -1);
    net_.add("S2", 150.0, 10.0, 11.0, true, -1);
    net_.add("S3", 140.0, 120.0, 12.5, true);
    const double targets[6][3] = {{30, 40, 15},  {70, 20, 13}, {110, 60, 18},
                                  {60, 100, 14}, {20, 90, 16}, {95, 140, 17}};
    for (int t = 0; t < 6; ++t)
      net_.add("T" + std::to_string(t + 1), targets[t][0], targets[t][1], targets[t][2], false);
    net_.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
    for (std::size_t i = 0; i < net_.sights.size(); ++i) {
      sight& s = net_.sights[i];
      const double unit = s.type == obs_distance ? 0.0004 : 3e-6;
      s.error = unit * std::sin(2.3 * static_cast<double>(i) + 0.4);
    }
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    net_.fill(*run_, 3, 0.2);
    feedback_.expectDecision(0, "Do you want to compute new approximate values?");
    engine_ = std::make_unique<vorn>(run_.get());
    ASSERT_EQ(0, engine_->vornstart());
  }

  synthetic_network net_;
  std::unique_ptr<project> run_;  // outlives the engine, which writes back into it
  std::unique_ptr<vorn> engine_;
};

TEST_F(StatisticsRun, StandardDeviationsAreTheInverseDiagonalScaledBySigmaAPosteriori) {
  vorn& e = *engine_;
  e.temp_res = heap_alloc<run_statistics>(1);
  inverse_keeper solver(make_solution_setup(e, e.temp_res));
  ASSERT_EQ(0, solver.run());
  ASSERT_EQ(0, solver.inversion());
  const run_statistics& stats = *e.temp_res;
  const int n = solver.unknowns();
  ASSERT_EQ(static_cast<std::size_t>(n) * n, solver.kept.size());

  // sigma a posteriori from distance residuals recomputed here, and the
  // direction residuals as stored, weighted by the row factors of the run.
  double vpv = 0.0;
  for (int i = 0; i < e.ndist; ++i) {
    const engine_observation& o = e.dist[i];
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += std::pow(o.to->xpt[k] - o.from->xpt[k], 2);
    const double r = o.val - std::sqrt(d2);
    EXPECT_NEAR(r, o.res, 1e-9) << "distance " << i;
    vpv += std::pow(r * e.sigma_dist / o.sval, 2);
  }
  for (const auto& [obs, count, type_sigma] :
       {std::tuple{e.dir1, e.ndir1, e.sigma_dir1}, std::tuple{e.dir2, e.ndir2, e.sigma_dir2}})
    for (int i = 0; i < count; ++i) vpv += std::pow(obs[i].res * type_sigma / obs[i].sval, 2);
  const int unknowns = e.ncoord + e.nnuis - e.ndatum;
  const int nu = e.ndist + e.ndir1 + e.ndir2 - unknowns;
  EXPECT_EQ(nu, stats.dof);
  const double s = std::sqrt(vpv / nu);
  EXPECT_NEAR(s, stats.s0post, 1e-9 * s);
  EXPECT_GT(s, 0.05);  // the errors are real, not rounding

  // Points: sxpt^2 = Q_ii s^2, for every coordinate unknown.
  int checked = 0;
  for (int p = 0; p < e.npt; ++p) {
    const engine_point& point = e.points[p];
    for (int k = 0; k < 3; ++k) {
      const int u = point.n0[k];
      if (u < 0) continue;
      const double q = solver.kept[static_cast<std::size_t>(u) * n + u];
      EXPECT_NEAR(q * s * s, point.sxpt[k] * point.sxpt[k], 1e-9 * q * s * s) << point.name << k;
      ++checked;
    }
  }
  EXPECT_EQ(e.ncoord, checked);
  // Station orientations, other unknowns after the coordinates.
  for (int p = 0; p < e.nsta; ++p) {
    const engine_point& station = e.points[p];
    const int u = station.n1[2];
    ASSERT_GE(u, 0) << station.name;
    const double q = solver.kept[static_cast<std::size_t>(e.ncoord + u) * n + e.ncoord + u];
    EXPECT_NEAR(std::sqrt(q) * s, station.sxex[2], 1e-9 * station.sxex[2]) << station.name;
  }
  // The redundancy numbers add up to the degree of freedom: the cofactors of
  // the residuals agree with the inverse.
  double redundancy = 0.0;
  for (const auto& [obs, count, type_sigma] :
       {std::tuple{e.dist, e.ndist, e.sigma_dist}, std::tuple{e.dir1, e.ndir1, e.sigma_dir1},
        std::tuple{e.dir2, e.ndir2, e.sigma_dir2}})
    for (int i = 0; i < count; ++i) redundancy += std::pow(obs[i].sres * type_sigma / obs[i].sval, 2);
  EXPECT_NEAR(nu, redundancy, 1e-6);
}

TEST_F(StatisticsRun, WriteBackCarriesDeviationsResidualsAndFlags) {
  vorn& e = *engine_;
  ASSERT_EQ(0, e.vornL2());
  // What the engine holds, before the write-back in the destructor.
  struct expected_row {
    double sx[3];
    double major12;
  };
  std::vector<expected_row> points;
  for (int p = 0; p < e.npt; ++p) {
    const engine_point& point = e.points[p];
    points.push_back({{point.sxpt[0], point.sxpt[1], point.sxpt[2]}, point.ell[0]});
  }
  std::vector<double> direction_res, direction_sres;
  std::vector<int> direction_flags;
  for (int i = 0; i < e.ndir1; ++i) {
    direction_res.push_back(e.dir1[i].res);
    direction_sres.push_back(e.dir1[i].sres);
    direction_flags.push_back(e.dir1[i].flags);
  }
  const int ndist = e.ndist, ndifh = e.ndifh;
  const double s0post = e.temp_res->s0post;
  ASSERT_GT(s0post, 0.0);
  engine_.reset();

  const result* rec = run_->runresults;
  ASSERT_NE(nullptr, rec);
  EXPECT_EQ(1, rec->istat);
  EXPECT_EQ(s0post, rec->s0post);
  // 24 distances fill more classes than there are: their histogram is tested.
  EXPECT_EQ(24, rec->ndist);
  EXPECT_NE(0, rec->chi2dist);
  EXPECT_EQ(3, rec->ntheo);
  EXPECT_EQ(6, rec->nobj);
  for (int row = 0; row < rec->ntheo + rec->nobj; ++row) {
    // No lumps: rows follow the engine points one to one.
    EXPECT_EQ(points[row].sx[0], rec->sx1[row]);
    EXPECT_EQ(points[row].sx[2], rec->sx3[row]);
    EXPECT_EQ(points[row].major12, rec->Major12[row]);
  }
  EXPECT_EQ(4, rec->i1[0]);  // S1 fixed
  EXPECT_EQ(1, rec->i1[3]);  // T1 free
  for (std::size_t i = 0; i < direction_res.size(); ++i) {
    const int row = ndist + ndifh + static_cast<int>(i);
    EXPECT_NEAR(-direction_res[i] * 200.0 / std::numbers::pi, rec->rmes[row], 1e-12);
    EXPECT_NEAR(direction_sres[i] * 200.0 / std::numbers::pi, rec->srmes[row], 1e-12);
    const int word = rec->rangeflag[row] * 10000 + rec->normflag[row] * 1000 +
                     rec->normflag2[row] * 100 + rec->tauflag[row] * 10 + rec->tauflag2[row];
    EXPECT_EQ(direction_flags[i], word);
  }
  const std::string listing = listing_text(*run_);
  for (const char* section : {"sig a posteriori  =", "\n\ndistance residuals\n",
                              "\nhistogram of all observations residuals\n",
                              "\nStandard error on stations parameters\n"})
    EXPECT_NE(std::string::npos, listing.find(section)) << section;
  EXPECT_FALSE(feedback_.saw("backtoproject failed"));
}

}  // namespace
}  // namespace engine_test
