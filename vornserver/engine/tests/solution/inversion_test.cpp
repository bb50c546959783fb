// Statistics after an adjustment: residuals with their cofactors, sigma a
// posteriori, the variance-factor test, the residual flags and the standard
// deviations and ellipses, on small networks solved by a dense solver written
// here (normal matrix inverted by Gauss-Jordan with pivoting).

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "solution_support.h"

namespace engine_test {
namespace {

// A solver with a dense normal matrix; `adjust` makes the one linearised step
// that brings a linear network to its adjusted values.
class dense_solver : public solution {
public:
  using solution::solution;

  // Solves the normal equations once and corrects the unknowns.
  void adjust(const std::vector<double*>& values) {
    ASSERT_EQ(0, inverse_normal());
    for (int i = 0; i < total; ++i) {
      double correction = 0.0;
      for (int j = 0; j < total; ++j) correction += inverse[i * total + j] * rhs_[j];
      *values[i] += correction;
    }
  }
  // An inverse given by the test instead of one formed from the rows.
  void use_inverse(std::vector<double> q) { given_ = std::move(q); }
  int finished = 0;

protected:
  void finish() override { ++finished; }
  void banner() override {}
  void debugnormal() override {}
  int prepare() override { return 0; }
  void init_normal() override {
    normal_.assign(static_cast<std::size_t>(total) * total, 0.0);
    rhs_.assign(total, 0.0);
  }
  int resolution() override { return 0; }
  void add_row(int ncoef, int nother_coef, double l) override {
    std::vector<std::pair<int, double>> row;
    for (int k = 1; k <= ncoef; ++k) row.emplace_back(ia[k], a[k]);
    for (int k = 1; k <= nother_coef; ++k) row.emplace_back(ncoord + ib[k], b[k]);
    for (const auto& [i, ci] : row) {
      rhs_[i] += ci * l;
      for (const auto& [j, cj] : row) normal_[i * total + j] += ci * cj;
    }
  }
  int inverse_normal() override {
    if (!given_.empty()) {
      inverse.assign(given_.begin(), given_.end());
      return 0;
    }
    init_normal();
    if (ndist > 0) norm_dist();
    if (ndifh > 0) norm_difh();
    if (ndir1 > 0) norm_dir1();
    if (ndir2 > 0) norm_dir2();
    return gauss_jordan();
  }

private:
  int gauss_jordan() {
    const int n = total;
    std::vector<double> m = normal_;
    inverse.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) inverse[i * n + i] = 1.0;
    for (int c = 0; c < n; ++c) {
      int pivot = c;
      for (int r = c + 1; r < n; ++r)
        if (std::fabs(m[r * n + c]) > std::fabs(m[pivot * n + c])) pivot = r;
      if (std::fabs(m[pivot * n + c]) < 1e-300) return -1;
      for (int k = 0; k < n; ++k) {
        std::swap(m[c * n + k], m[pivot * n + k]);
        std::swap(inverse[c * n + k], inverse[pivot * n + k]);
      }
      const double d = m[c * n + c];
      for (int k = 0; k < n; ++k) m[c * n + k] /= d, inverse[c * n + k] /= d;
      for (int r = 0; r < n; ++r) {
        if (r == c) continue;
        const double f = m[r * n + c];
        for (int k = 0; k < n; ++k) m[r * n + k] -= f * m[c * n + k], inverse[r * n + k] -= f * inverse[c * n + k];
      }
    }
    return 0;
  }

  std::vector<double> normal_, rhs_, given_;
};

class Inversion : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    run_->istat = 1;
    run_->sigma_dist = run_->sigma_difh = run_->sigma_dir1 = run_->sigma_dir2 = 1.0;
  }
  // Runs the inversion on the network as it stands, with its statistics record.
  int invert() {
    setup_ = net_.setup(*run_);
    setup_.stats = &stats_;
    solver_ = std::make_unique<dense_solver>(setup_);
    return solver_->inversion();
  }
  // Observation i of a kind, as the solver saw it (valid after invert).
  const engine_observation& observed(test_network::kind kind, int i) const {
    const engine_observation* lists[4] = {setup_.dist, setup_.difh, setup_.dir1, setup_.dir2};
    return lists[kind][i];
  }

  solution_setup setup_;
  run_statistics stats_{};
  std::unique_ptr<dense_solver> solver_;
};

// A levelling loop A -> B -> C -> A with a misclosure of 3 mm and unit
// weights, heights already at their adjusted values: by hand every residual is
// +1 mm with cofactor 1/3, the total redundancy is 1 and s0 = sqrt(3e-6).
TEST_F(Inversion, LevellingLoopGivesTheHandWorkedResidualsAndSigma) {
  run_->dim = 1;
  const int A = net_.add_station("A", 0, 0, 0);
  const int B = net_.add_target("B", 0, 0, 0.999);
  const int C = net_.add_target("C", 0, 0, 1.998);
  net_.free_coordinates(B, {2});
  net_.free_coordinates(C, {2});
  net_.observe(test_network::height_difference, A, B, 1.0, 1.0);
  net_.observe(test_network::height_difference, B, C, 1.0, 1.0);
  net_.observe(test_network::height_difference, C, A, -1.997, 1.0);
  ASSERT_EQ(0, invert());
  EXPECT_EQ(1, solver_->finished);

  for (int i = 0; i < 3; ++i) {
    const engine_observation& o = observed(test_network::height_difference, i);
    EXPECT_NEAR(0.001, o.res, 1e-12);
    EXPECT_NEAR(std::sqrt(1.0 / 3.0), o.sres, 1e-12);
    // One degree of freedom: the tau test has critical value 0 and flags every
    // residual; the normal test flags none of these small ones.
    EXPECT_EQ(11, o.flags);
  }
  const double s0post = std::sqrt(3e-6);
  EXPECT_EQ(1, stats_.dof);
  EXPECT_NEAR(s0post, stats_.s0post, 1e-12);
  EXPECT_EQ(1, stats_.s0test);  // far below the a-priori sigma of 1
  EXPECT_NEAR(s0post, stats_.types[kind_height_difference].s0post, 1e-12);
  EXPECT_EQ(3, stats_.types[kind_height_difference].ntau);
  EXPECT_EQ(3, stats_.types[kind_height_difference].ntau2);
  EXPECT_EQ(0, stats_.types[kind_height_difference].nnorm);
  // Only levelling: the other blocks stay zero.
  EXPECT_EQ(0.0, stats_.types[kind_distance].s0post);
  EXPECT_EQ(0, stats_.types[kind_horizontal_direction].ntau);

  // Height sigma sqrt(Q_BB) s with Q = [2 1; 1 2] / 3, stored as both majors.
  const engine_point& b = net_.point(B);
  EXPECT_NEAR(std::sqrt(2.0 / 3.0) * s0post, b.ell[1], 1e-12);
  EXPECT_NEAR(b.ell[1], b.ell[2], 0.0);
  EXPECT_EQ(0.0, b.ell[0]);
  const std::string text = listing_text(*run_);
  EXPECT_NE(std::string::npos, text.find("Pass the one-tailed test on the estimated variance factor"));
  EXPECT_NE(std::string::npos, text.find("degree of freedom =      1"));
  EXPECT_NE(std::string::npos, text.find("\n\nheight differences residuals\n"));
}

// A redundant plane network with one blunder: the redundancy numbers add up to
// the degree of freedom, s0 is the root of vPv / nu, and the blunder has the
// largest standardised residual, flagged by the normal test.
TEST_F(Inversion, RedundancyAddsUpToTheDegreeOfFreedomAndTheBlunderStandsOut) {
  run_->dim = 2;
  struct xy {
    const char* name;
    double x, y;
  };
  const xy truth[] = {{"S1", 0, 0}, {"S2", 100, 0}, {"P1", 30, 60}, {"P2", 80, 70}, {"P3", 50, -40}};
  for (int p = 0; p < 2; ++p) net_.add_station(truth[p].name, truth[p].x, truth[p].y, 0);
  for (int p = 2; p < 5; ++p) {
    // Approximate positions a few centimetres off the truth.
    const int t = net_.add_target(truth[p].name, truth[p].x + 0.03, truth[p].y - 0.02, 0);
    net_.free_coordinates(t, {0, 1});
  }
  const double sigma = 0.001;
  int blunder_index = -1, count = 0;
  for (int i = 0; i < 5; ++i) {
    for (int j = i + 1; j < 5; ++j) {
      if (i < 2 && j < 2) continue;
      const double D = std::hypot(truth[j].x - truth[i].x, truth[j].y - truth[i].y);
      const bool blunder = i == 2 && j == 3;
      // Small deterministic noise, and 2 cm on one distance.
      const double noise = 0.0004 * ((i * 7 + j * 3) % 5 - 2) + (blunder ? 0.02 : 0.0);
      if (blunder) blunder_index = count;
      net_.observe(test_network::distance, i, j, D + noise, sigma);
      ++count;
    }
  }
  dense_solver adjuster(net_.setup(*run_));
  for (int pass = 0; pass < 4; ++pass) adjuster.adjust(net_.unknown_values());

  ASSERT_EQ(0, invert());
  const int nu = count - net_.coordinate_unknowns();
  double redundancy = 0.0, vpv = 0.0;
  int worst = -1;
  double worst_z = 0.0;
  for (int i = 0; i < count; ++i) {
    const double p = 1.0 / sigma;
    const engine_observation& o = observed(test_network::distance, i);
    redundancy += o.sres * o.sres * p * p;
    vpv += (p * o.res) * (p * o.res);
    const double z = std::fabs(o.res / o.sres);
    if (z > worst_z) worst_z = z, worst = i;
  }
  EXPECT_NEAR(nu, redundancy, 1e-6);
  EXPECT_EQ(nu, stats_.dof);
  EXPECT_NEAR(std::sqrt(vpv / nu), stats_.s0post, 1e-9 * stats_.s0post);
  EXPECT_EQ(-1, stats_.s0test);  // 2 cm against 1 mm a priori
  EXPECT_EQ(blunder_index, worst);
  EXPECT_EQ(1, observed(test_network::distance, blunder_index).flags / 1000 % 10) << "flag N";
  EXPECT_GE(stats_.types[kind_distance].nnorm, 1);
}

// Ellipses from a given inverse in an error-propagation run (s = 1): the
// variances (4, 1, 0) give the axes (2, 1), equal variances the orientation
// pi (listed as 200.0 gon), and a point with a fixed second coordinate its one
// standard deviation with orientation 0.
TEST_F(Inversion, EllipsesOfGivenVariancesInTwoDimensions) {
  run_->dim = 2;
  run_->istat = -2;
  const int p = net_.add_target("P", 0, 0, 0);
  const int e = net_.add_target("E", 1, 0, 0);
  const int f = net_.add_target("F", 2, 0, 0);
  net_.free_coordinates(p, {0, 1});
  net_.free_coordinates(e, {0, 1});
  net_.free_coordinates(f, {0});
  std::vector<double> q(25, 0.0);
  auto set = [&](int i, int j, double v) { q[i * 5 + j] = q[j * 5 + i] = v; };
  set(0, 0, 4.0), set(1, 1, 1.0);
  set(2, 2, 1.0), set(3, 3, 1.0);
  set(4, 4, 0.25);
  solver_ = std::make_unique<dense_solver>(net_.setup(*run_));
  solver_->use_inverse(q);
  ASSERT_EQ(0, solver_->inversion());

  const struct {
    int point;
    double major, minor, phi;
  } cases[] = {{p, 2.0, 1.0, std::numbers::pi}, {e, 1.0, 1.0, std::numbers::pi}, {f, 0.5, 0.0, 0.0}};
  for (const auto& c : cases) {
    const engine_point& point = net_.point(c.point);
    EXPECT_NEAR(c.major, point.ell[0], 1e-12) << point.name;
    EXPECT_NEAR(c.minor, point.ell[3], 1e-12) << point.name;
    EXPECT_NEAR(c.phi, point.ell[6], 1e-12) << point.name;
    EXPECT_EQ(0.0, point.sxpt[0]) << "no sxpt in two dimensions";
  }
  const std::string text = listing_text(*run_);
  EXPECT_NE(std::string::npos, text.find("Standard deviations (sigma a posteriori    1.000)"));
  EXPECT_NE(std::string::npos, text.find("P       2.000000       1.000000\n"
                                         "               2.000000       1.000000     200.0\n"));
  EXPECT_EQ(std::string::npos, text.find("Standard error on stations parameters"));
}

// Relations in three dimensions: the relative ellipse comes from the
// differences' covariance, a point against itself gives zeros, and an
// unknown end is reported and leaves its row untouched.
TEST_F(Inversion, RelationsBetweenPointsGetRelativePrecision) {
  run_->dim = 3;
  run_->istat = -2;
  ASSERT_EQ(0, run_->projectalloc(0, 0, 0, 0, 0, 0, 0, 3, 0, 0));
  const int p = net_.add_target("P", 0, 0, 0);
  const int r = net_.add_target("R", 1, 0, 0);
  net_.free_coordinates(p, {0, 1, 2});
  net_.free_coordinates(r, {0, 1, 2});
  // Independent coordinates of variance 1 (P) and 3 (R), covariance 1 in x.
  std::vector<double> q(36, 0.0);
  for (int k = 0; k < 3; ++k) q[k * 6 + k] = 1.0, q[(k + 3) * 6 + k + 3] = 3.0;
  q[0 * 6 + 3] = q[3 * 6 + 0] = 1.0;
  const char* pairs[3][2] = {{"P", "R"}, {"P", "P"}, {"P", "NONE"}};
  for (int k = 0; k < 3; ++k) {
    set_name(run_->edit_rel[k].source, pairs[k][0]);
    set_name(run_->edit_rel[k].target, pairs[k][1]);
  }
  run_->edit_rel[2].sx1 = 7.0;  // must survive
  solver_ = std::make_unique<dense_solver>(net_.setup(*run_));
  solver_->use_inverse(q);
  ASSERT_EQ(0, solver_->inversion());

  // Differences: var dx = 1 + 3 - 2 = 2, var dy = var dz = 4.
  const edit_rel& pr = run_->edit_rel[0];
  EXPECT_NEAR(std::sqrt(2.0), pr.sx1, 1e-12);
  EXPECT_NEAR(2.0, pr.sx2, 1e-12);
  EXPECT_NEAR(2.0, pr.Major12, 1e-12);
  EXPECT_NEAR(std::sqrt(2.0), pr.Minor12, 1e-12);
  EXPECT_NEAR(2.0, pr.Major23, 1e-12);
  EXPECT_NEAR(std::numbers::pi, pr.Phi23, 1e-12);
  const edit_rel& same = run_->edit_rel[1];
  EXPECT_EQ(0.0, same.sx1 + same.sx2 + same.sx3 + same.Major12 + same.Minor13 + same.Major23);
  EXPECT_EQ(7.0, run_->edit_rel[2].sx1);
  EXPECT_NE(std::string::npos, listing_text(*run_).find("\nP NONEpb with NONE\n"));
  // Three-dimensional points carry their standard deviations.
  EXPECT_NEAR(std::sqrt(3.0), net_.point(r).sxpt[2], 1e-12);
}

// Without redundancy there is no statistics: the record keeps its zeros and the
// standard deviations use sigma 1.
TEST_F(Inversion, NoDegreeOfFreedomLeavesTheRecordEmpty) {
  run_->dim = 1;
  const int A = net_.add_station("A", 0, 0, 0);
  const int B = net_.add_target("B", 0, 0, 1.0);
  net_.free_coordinates(B, {2});
  net_.observe(test_network::height_difference, A, B, 1.0, 0.5);
  ASSERT_EQ(0, invert());
  EXPECT_EQ(1, solver_->finished);
  EXPECT_EQ(0, stats_.dof);
  EXPECT_EQ(0.0, stats_.s0post);
  EXPECT_EQ(0, stats_.s0test);
  EXPECT_NEAR(0.5, net_.point(B).ell[1], 1e-12);  // sigma 0.5 / type sigma 1, times 1
  EXPECT_NE(std::string::npos,
            listing_text(*run_).find("variances: no degree of freedom -> no use of statistics"));
  EXPECT_TRUE(feedback_.saw("      No degree of freedom -> no use of statistics"));
}

// A horizontal-direction residual is tested in the sign of the reading, and a
// residual beyond the wrap is brought back once.
TEST_F(Inversion, DirectionResidualsAreWrappedAndTestedWithTheReadingSign) {
  run_->dim = 2;
  const int S = net_.add_station("S", 0, 0, 0);
  const int T = net_.add_target("T", 10, 0, 0);
  const int U = net_.add_target("U", 0, 10, 0);
  net_.free_coordinates(T, {1});
  // Computed directions 0 and pi/2; the first observed 4 rad too low.
  net_.observe(test_network::horizontal, S, T, -4.0, 1.0);
  net_.observe(test_network::horizontal, S, U, std::numbers::pi / 2.0, 1.0);
  net_.observe(test_network::distance, S, T, 10.0, 1.0);
  ASSERT_EQ(0, invert());
  EXPECT_NEAR(-4.0 + 2.0 * std::numbers::pi, observed(test_network::horizontal, 0).res, 1e-12);
  // Listed in gon with the sign reversed: (2 pi - 4) rad is 145.352 gon.
  const std::string text = listing_text(*run_);
  const auto line = text.find("\nS T ", text.find("horizontal direction residuals"));
  ASSERT_NE(std::string::npos, line);
  EXPECT_NE(std::string::npos, text.substr(line, 80).find(" -145.352"));
}

}  // namespace
}  // namespace engine_test
