// Whole L1 runs on the benchmark generator's plane grids, checked against a
// proof of the optimum built apart from the solver: the dual of the
// linearised problem at the adjusted values, feasible and of the same value.

#include <Eigen/SparseCore>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "recording/row_recorder.h"
#include "synthnet/generate.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// sum p |v| over the geodetic observations, v as the run left it.
double weighted_norm(const vorn& engine) {
  const struct {
    const engine_observation* obs;
    int count;
    double sigma;
  } kinds[] = {{engine.dist, engine.ndist, engine.sigma_dist},
               {engine.difh, engine.ndifh, engine.sigma_difh},
               {engine.dir1, engine.ndir1, engine.sigma_dir1},
               {engine.dir2, engine.ndir2, engine.sigma_dir2}};
  double sum = 0.0;
  for (const auto& k : kinds)
    for (int i = 0; i < k.count; ++i) sum += k.sigma / k.obs[i].sval * std::fabs(k.obs[i].res);
  return sum;
}

// The linearised problem at the engine's current values, rows weighted:
// minimise sum |l_i - a_i x|. Its dual is: maximise l^T y subject to
// A^T y = 0 and |y_i| <= 1, and any such y bounds the minimum from below.
struct optimum_bounds {
  double upper = 0.0;    // sum |l_i|: the value of x = 0
  double lower = 0.0;    // l^T y of a feasible dual; 0 when none was found
  double unbalanced = 0.0;  // largest |A^T y| left by rounding
};

// The dual at x = 0: y_i = sign(l_i) off the rows the optimum passes through
// (|l_i| is rounding), and on them the y that makes A^T y = 0, by least
// squares (an optimum where the L1 minimum is not unique passes through
// fewer rows than there are unknowns), scaled down if needed to stay within
// its bounds.
optimum_bounds bounds_at_current_values(const vorn& engine) {
  row_recorder rows(make_solution_setup(engine, nullptr));
  rows.form_rows();
  const int n = engine.nunk;
  const auto column = [&](const recorded_row& row) {
    std::map<int, double> entries = row.coordinates;
    for (const auto& [other, value] : row.others) entries[engine.ncoord + other] = value;
    return entries;
  };
  optimum_bounds bounds;
  std::vector<int> zero;
  Eigen::VectorXd right = Eigen::VectorXd::Zero(n);
  std::vector<double> y(rows.rows.size(), 0.0);
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const double l = rows.rows[i].l;
    bounds.upper += std::fabs(l);
    // In standard deviations: far below what the stop value leaves.
    if (std::fabs(l) < 1e-6) {
      zero.push_back(static_cast<int>(i));
      continue;
    }
    y[i] = l > 0.0 ? 1.0 : -1.0;
    for (const auto& [j, a] : column(rows.rows[i])) right[j] -= a * y[i];
  }
  // T = A_Z^T, n x |Z|; y_Z = (T^T T)^-1 T^T right.
  std::vector<Eigen::Triplet<double>> entries;
  for (std::size_t k = 0; k < zero.size(); ++k)
    for (const auto& [j, a] : column(rows.rows[zero[k]]))
      entries.emplace_back(j, static_cast<int>(k), a);
  Eigen::SparseMatrix<double> transposed(n, static_cast<int>(zero.size()));
  transposed.setFromTriplets(entries.begin(), entries.end());
  const Eigen::SparseMatrix<double> normal = transposed.transpose() * transposed;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(normal);
  if (ldlt.info() != Eigen::Success) return bounds;
  const Eigen::VectorXd on_zero = ldlt.solve(transposed.transpose() * right);
  bounds.unbalanced = (transposed * on_zero - right).cwiseAbs().maxCoeff();
  double largest = 1.0;
  for (std::size_t k = 0; k < zero.size(); ++k) {
    y[zero[k]] = on_zero[static_cast<int>(k)];
    largest = std::max(largest, std::fabs(on_zero[static_cast<int>(k)]));
  }
  for (std::size_t i = 0; i < y.size(); ++i) bounds.lower += rows.rows[i].l * y[i] / largest;
  return bounds;
}

class L1Optimum : public EngineTest {
protected:
  // A generated plane grid (four fixed corners), prepared.
  std::unique_ptr<vorn> prepared(int points, bool noise, const char* name) {
    synthnet::network_spec spec;
    spec.kind = synthnet::network_kind::geodetic_2d;
    spec.datum = synthnet::datum_kind::fixed;
    spec.points = points;
    spec.noise = noise;
    spec.statistics = false;
    runs_.push_back(std::make_unique<project>(&feedback_, name));
    truth_ = synthnet::generate(*runs_.back(), spec);
    feedback_.expectDecision(0, "Do you want to compute new approximate values?");
    auto engine = std::make_unique<vorn>(runs_.back().get());
    EXPECT_EQ(0, engine->vornstart()) << listing_text(*runs_.back());
    return engine;
  }

  int adjust_l1(vorn& engine) {
    feedback_.expectDecision(0, "Do you want to balance the observations?");
    return engine.vornL1();
  }

  std::vector<std::unique_ptr<project>> runs_;
  synthnet::network_truth truth_;
};

TEST_F(L1Optimum, NoisyPlaneGridsReachTheL1MinimumBelowLeastSquares) {
  for (const int points : {16, 100, 1000}) {
    SCOPED_TRACE(points);
    const std::string size = std::to_string(points);
    std::unique_ptr<vorn> l1 = prepared(points, true, ("l1_" + size + ".inp").c_str());
    ASSERT_EQ(0, adjust_l1(*l1)) << listing_text(*runs_.back());
    const double l1_norm = weighted_norm(*l1);

    // The run converged: at its values no correction improves the L1 norm,
    // and the dual proves it.
    const optimum_bounds bounds = bounds_at_current_values(*l1);
    EXPECT_LT(bounds.unbalanced, 1e-6);
    EXPECT_NEAR(bounds.upper, l1_norm, 1e-9 * l1_norm);
    EXPECT_GE(bounds.lower, l1_norm * (1.0 - 1e-6)) << "lower bound " << bounds.lower;
    EXPECT_LE(bounds.lower, l1_norm * (1.0 + 1e-9));

    std::unique_ptr<vorn> l2 = prepared(points, true, ("l2_" + size + ".inp").c_str());
    ASSERT_EQ(0, l2->vornL2());
    EXPECT_LE(l1_norm, weighted_norm(*l2));
  }
}

TEST_F(L1Optimum, PassesStartFromLeastSquaresAndOnlyTheFirstProgrammeStartsAfresh) {
  std::unique_ptr<vorn> engine = prepared(100, true, "start.inp");
  ASSERT_EQ(0, adjust_l1(*engine)) << listing_text(*runs_.back());
  const std::string listing = listing_text(*runs_.back());
  // The approximate values lie 0.1 m off: the start passes go on until the
  // least-squares corrections reach the stop value, then the L1 passes
  // linearise near their minimum and each one after the first starts from
  // the last basis.
  int start_passes = 0;
  double last_start = -1.0;
  std::vector<std::string> programmes;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "Least-squares start pass %*d: largest correction %lf",
                    &last_start) == 1)
      ++start_passes;
    if (line.rfind("Simplex pass ", 0) == 0) programmes.push_back(line);
  }
  EXPECT_GE(start_passes, 2);
  EXPECT_LE(last_start, engine->valstop);
  ASSERT_GE(programmes.size(), 2u);
  EXPECT_EQ(std::string::npos, programmes[0].find("from the last basis")) << programmes[0];
  for (std::size_t k = 1; k < programmes.size(); ++k)
    EXPECT_NE(std::string::npos, programmes[k].find("from the last basis")) << programmes[k];
}

TEST_F(L1Optimum, ErrorFreeGridsReturnToTheTruth) {
  for (const int points : {16, 100}) {
    SCOPED_TRACE(points);
    std::unique_ptr<vorn> engine =
        prepared(points, false, ("exact_" + std::to_string(points) + ".inp").c_str());
    ASSERT_EQ(0, adjust_l1(*engine)) << listing_text(*runs_.back());
    std::map<std::string, const synthnet::true_point*> truth;
    for (const synthnet::true_point& p : truth_.points) truth[p.name] = &p;
    for (int p = 0; p < engine->npt; ++p) {
      const synthnet::true_point& expected = *truth.at(engine->points[p].name);
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(expected.x[k], engine->points[p].xpt[k], 1e-9) << expected.name << " " << k;
    }
  }
}

}  // namespace
}  // namespace engine_test
