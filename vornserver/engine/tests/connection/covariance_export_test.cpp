// The exports of the inverse after an inversion: the connection points'
// cofactors packed into Qcon, and "interplus.cov" for the stations that
// "interplus.sta" names. The inverse is given, with every element telling its
// row and column apart, so each exported value shows where it came from.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/listing.h"
#include "vorn/compact_solution.h"
#include "vorn/jordan_solution.h"
#include "solution_support.h"

namespace engine_test {
namespace {

// Q(i, j) = 1000 + 10 max(i, j) + min(i, j): symmetric, each pair its own.
double given_q(int i, int j) { return 1000.0 + 10.0 * std::max(i, j) + std::min(i, j); }

// A solver whose "inverse" is the given matrix, finishing like the real ones.
class given_inverse : public solution {
public:
  using solution::solution;
  bool fail_inverse = false;

protected:
  void finish() override {
    export_for_interplus();
    inverse = {};
  }
  void banner() override {}
  void debugnormal() override {}
  int prepare() override { return 0; }
  void init_normal() override {}
  int resolution() override { return 0; }
  void add_row(int, int, double) override {}
  int inverse_normal() override {
    inverse.resize(static_cast<std::size_t>(total) * total);
    for (int i = 0; i < total; ++i)
      for (int j = 0; j < total; ++j)
        inverse[static_cast<std::size_t>(i) * total + j] = given_q(i, j);
    return fail_inverse ? -1 : 0;
  }
};

class CovarianceExport : public SolutionTest {
protected:
  // Project rows of the same names as the engine points, used, with their
  // export mark.
  void rows(const std::vector<std::pair<std::string, int>>& stations,
            const std::vector<std::pair<std::string, int>>& targets) {
    ASSERT_EQ(0, run_->projectalloc(static_cast<int>(stations.size()),
                                    static_cast<int>(targets.size()), 0, 0, 0, 0, 0, 0, 0, 0));
    for (std::size_t s = 0; s < stations.size(); ++s) {
      set_name(run_->edit_sta[s].name, stations[s].first);
      run_->edit_sta[s].sel = 1;
      run_->edit_sta[s].iprimary = stations[s].second;
    }
    for (std::size_t t = 0; t < targets.size(); ++t) {
      set_name(run_->edit_tar[t].name, targets[t].first);
      run_->edit_tar[t].sel = 1;
      run_->edit_tar[t].iprimary = targets[t].second;
    }
  }

  // Runs the inversion of an error propagation with `nexport` points to
  // export; the connection tables are sized for them and filled with -7.
  void invert(int dim, int nexport, bool fail_inverse = false) {
    run_->dim = dim;
    run_->istat = -2;
    const int order = dim * nexport;
    lcon_.assign(static_cast<std::size_t>(nexport), -7);
    qcon_.assign(static_cast<std::size_t>(order) * (order + 1) / 2, -7.0);
    solution_setup setup = net_.setup(*run_);
    setup.conmode = 1;
    setup.nexport = nexport;
    setup.lcon = lcon_.data();
    setup.Qcon = qcon_.data();
    solver_ = std::make_unique<given_inverse>(setup);
    solver_->fail_inverse = fail_inverse;
    solver_->inversion();
  }

  std::vector<int> lcon_;
  std::vector<double> qcon_;
  std::unique_ptr<given_inverse> solver_;
};

// Stations come after targets whatever the row order; a point whose
// coordinates are not all consecutive unknowns is left out and counted.
TEST_F(CovarianceExport, ThreeMarkedPointsOneWithAFixedCoordinate) {
  const int s1 = net_.add_station("S1", 0, 0, 0);
  const int t1 = net_.add_target("T1", 1, 0, 0);
  const int t2 = net_.add_target("T2", 2, 0, 0);
  const int t3 = net_.add_target("T3", 3, 0, 0);
  net_.free_coordinates(s1, {0, 1, 2});
  net_.free_coordinates(t2, {0, 1, 2});
  net_.free_coordinates(t3, {0, 2});  // x2 fixed
  net_.free_coordinates(t1, {0, 1, 2});
  rows({{"S1", 1}}, {{"T1", 1}, {"T2", 0}, {"T3", 1}});
  invert(3, 3);

  EXPECT_TRUE(feedback_.saw("writeQcon: T3 cannot be exported"));
  EXPECT_TRUE(feedback_.saw("writeQcon: had 2 exports (vs 3 wanted)"));
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("writeQcon: T3 cannot be exported\n"));
  EXPECT_NE(std::string::npos, listing.find("writeQcon: had 2 exports (vs 3 wanted)\n"));
  ASSERT_TRUE(solver_->covariance_exported());
  ASSERT_EQ(2, solver_->export_count());

  const int base[2] = {net_.point(t1).n0[0], net_.point(s1).n0[0]};  // T1 before S1
  EXPECT_EQ(base[0], lcon_[0]);
  EXPECT_EQ(base[1], lcon_[1]);
  EXPECT_EQ(-7, lcon_[2]);
  int values = 0;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c <= r; ++c, ++values)
      EXPECT_EQ(given_q(base[r / 3] + r % 3, base[c / 3] + c % 3), qcon_[r * (r + 1) / 2 + c])
          << r << "," << c;
  EXPECT_EQ(21, values);
  for (std::size_t k = 21; k < qcon_.size(); ++k) EXPECT_EQ(-7.0, qcon_[k]) << k;
}

TEST_F(CovarianceExport, OneDimensionPacksTheHeights) {
  const int a = net_.add_target("A", 0, 0, 0);
  const int b = net_.add_target("B", 0, 0, 0);
  net_.free_coordinates(b, {2});
  net_.free_coordinates(a, {2});
  rows({}, {{"A", 1}, {"B", 1}});
  invert(1, 2);
  ASSERT_EQ(2, solver_->export_count());
  const int ha = net_.point(a).n0[2], hb = net_.point(b).n0[2];
  EXPECT_EQ((std::vector<int>{ha, hb}), lcon_);
  EXPECT_EQ((std::vector<double>{given_q(ha, ha), given_q(hb, ha), given_q(hb, hb)}), qcon_);
  EXPECT_FALSE(feedback_.saw("writeQcon"));
}

TEST_F(CovarianceExport, NoExportablePointMakesNoExport) {
  const int a = net_.add_target("A", 0, 0, 0);
  net_.free_coordinates(a, {0, 1});
  rows({}, {{"A", 1}});
  invert(3, 1);
  EXPECT_FALSE(solver_->covariance_exported());
  EXPECT_EQ(0, solver_->export_count());
}

class Interplus : public CovarianceExport {
protected:
  // Stations S1..S3 with free coordinates and rotations (S3's third rotation
  // fixed), a target in between.
  void SetUp() override {
    CovarianceExport::SetUp();
    for (const char* name : {"S1", "S2", "S3"}) {
      const int s = net_.add_station(name, 0, 0, 0);
      net_.free_coordinates(s, {0, 1, 2});
      for (int k = 0; k < (s == 2 ? 2 : 3); ++k) net_.free_rotation(s, k);
    }
    net_.free_coordinates(net_.add_target("T", 0, 0, 0), {0, 1, 2});
    net_.point(1).xpt[0] = 12.5;
    net_.point(1).xex[2] = 0.25;
    rows({{"S1", 0}, {"S2", 0}, {"S3", 0}}, {{"T", 0}});
  }
  static void stations_file(const std::string& text) { std::ofstream("interplus.sta") << text; }
};

// Stations named twice count once, in engine order; unknown names and
// stations with a fixed rotation are passed over; a line's rest is ignored.
TEST_F(Interplus, NamedStationsGiveTheirBlockInEngineOrder) {
  stations_file("S2  second station\n\nS1\r\nS2\nS3\nX9\n");
  invert(3, 0);
  std::ifstream cov("interplus.cov");
  ASSERT_TRUE(cov);
  std::string line;
  std::getline(cov, line);
  EXPECT_EQ("2 stations taken from run.out", line);
  std::getline(cov, line);
  EXPECT_EQ(0u, line.find("S1 ")) << line;
  std::getline(cov, line);
  std::getline(cov, line);
  EXPECT_EQ("S2       12.500000       0.000000       0.000000", line);
  std::getline(cov, line);
  EXPECT_EQ("                0.000000       0.000000       0.250000", line);

  // Coordinates of S1 and S2, then their rotations, each against all.
  const int ncoord = net_.coordinate_unknowns();
  std::vector<int> unknowns;
  for (int s : {0, 1})
    for (int k = 0; k < 3; ++k) unknowns.push_back(net_.point(s).n0[k]);
  for (int s : {0, 1})
    for (int k = 0; k < 3; ++k) unknowns.push_back(ncoord + net_.point(s).n1[k]);
  std::vector<std::string> expected;
  for (int r : unknowns)
    for (int c : unknowns) expected.push_back(format_text("%5d %5d %22.15lf", r, c, given_q(r, c)));
  std::vector<std::string> block;
  while (std::getline(cov, line)) block.push_back(line);
  EXPECT_EQ(144u, block.size());
  EXPECT_EQ(expected, block);
}

TEST_F(Interplus, NothingIsWrittenWithoutTwoStationsA3DRunOrAnInverse) {
  struct {
    const char* what;
    const char* stations;
    int dim;
    bool fail_inverse;
    const char* listing;
  } cases[] = {
      {"one usable station", "S1\nS3\n", 3, false,
       "\ninput_for_interplus: need at least 2 stations\n"},
      {"two-dimensional run", "S1\nS2\n", 2, false, nullptr},
      {"failed inversion", "S1\nS2\n", 3, true, nullptr},
  };
  for (const auto& c : cases) {
    stations_file(c.stations);
    std::filesystem::remove("interplus.cov");
    invert(c.dim, 0, c.fail_inverse);
    EXPECT_FALSE(std::filesystem::exists("interplus.cov")) << c.what;
    if (c.listing) {
      EXPECT_NE(std::string::npos, listing_text(*run_).find(c.listing)) << c.what;
    }
  }
}

// The compact and the Gauss-Jordan solvers hand their inverse over when they
// finish an error propagation: two free, tilted stations resected from four
// fixed targets, whose exported blocks agree between the solvers.
using InterplusSolvers = EngineTest;

TEST_F(InterplusSolvers, BothSolversExportTheSameBlock) {
  std::vector<double> first_block;
  for (bool jordan : {false, true}) {
    SCOPED_TRACE(jordan ? "Gauss-Jordan" : "compact");
    std::filesystem::remove("interplus.cov");
    project run(&feedback_, "run");
    ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    run.dim = 3;
    run.istat = -2;
    test_network net;
    for (const char* name : {"S1", "S2"}) {
      const int s = net.add_station(name, name[1] == '1' ? 1.0 : 40.0, 2.0, 1.5);
      net.free_coordinates(s, {0, 1, 2});
      for (int k = 0; k < 3; ++k) net.free_rotation(s, k);
      net.point(s).xex[0] = 0.01;
    }
    const double at[4][3] = {{20, 30, 5}, {-10, 25, 2}, {60, -5, 8}, {15, -30, 0}};
    for (int t = 0; t < 4; ++t) {
      const int p = net.add_target("T" + std::to_string(t), at[t][0], at[t][1], at[t][2]);
      for (int s : {0, 1}) {
        net.observe(test_network::distance, s, p, 0.0, 0.001);
        net.observe(test_network::horizontal, s, p, 0.0, 1e-5);
        net.observe(test_network::vertical, s, p, 0.0, 1e-5);
      }
    }
    std::ofstream("interplus.sta") << "S1\nS2\n";
    const solution_setup setup = net.setup(run);
    std::unique_ptr<solution> solver;
    if (jordan) solver = std::make_unique<jordan_solution>(setup);
    else solver = std::make_unique<compact_solution>(setup);
    ASSERT_EQ(0, solver->run());
    ASSERT_EQ(0, solver->inversion());

    std::ifstream cov("interplus.cov");
    std::string line;
    ASSERT_TRUE(std::getline(cov, line));
    EXPECT_EQ("2 stations taken from run.out", line);
    for (int k = 0; k < 4; ++k) std::getline(cov, line);
    std::vector<double> block;
    while (std::getline(cov, line)) block.push_back(std::stod(line.substr(12)));
    ASSERT_EQ(144u, block.size());
    EXPECT_GT(block[0], 0.0);
    if (first_block.empty()) first_block = block;
    else
      for (std::size_t k = 0; k < block.size(); ++k)
        EXPECT_NEAR(first_block[k], block[k], 1e-9 * std::fabs(first_block[0])) << k;
  }
}

}  // namespace
}  // namespace engine_test
