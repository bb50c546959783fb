// Parallel loops give the very bits one thread gives: Gauss-Jordan's pivots,
// and whole least-squares runs with statistics on 1 and 8 threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/engine_threads.h"
#include "vorn/jordan_solution.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Restores the thread setting a test changed.
class Threads : public EngineTest {
protected:
  void TearDown() override {
    set_engine_threads(0);
    EngineTest::TearDown();
  }
};

TEST_F(Threads, GaussJordanPicksTheSamePivotsAndBitsOnAnyThreadCount) {
  // Equal diagonals and couplings of -1, 0 and 1: the first pivots are ties
  // spread over every block of rows, settled by row order.
  const int n = 300;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int r = 0; r < n; ++r) {
    a[static_cast<std::size_t>(r) * n + r] = 8.0;
    for (int c = 0; c < r; ++c) {
      const double v = (r * 13 + c * 7) % 11 == 0 ? ((r + c) % 2 == 0 ? 1.0 : -1.0) : 0.0;
      a[static_cast<std::size_t>(r) * n + c] = a[static_cast<std::size_t>(c) * n + r] = v;
    }
  }
  std::vector<double> expected_solution, expected_inverse;
  for (int threads : {1, 8}) {
    set_engine_threads(threads);
    std::vector<double> rhs(static_cast<std::size_t>(n)), solution(rhs.size()),
        inverse(a.size());
    for (int r = 0; r < n; ++r) rhs[r] = 0.25 * (r % 9) - 1.0;
    ASSERT_EQ(0, gauss_jordan(a.data(), rhs.data(), n, solution.data(), inverse.data(), nullptr));
    if (expected_solution.empty()) {
      expected_solution = solution;
      expected_inverse = inverse;
      continue;
    }
    EXPECT_TRUE(same_bits(expected_solution, solution));
    EXPECT_TRUE(same_bits(expected_inverse, inverse));
  }
}

// Everything a run writes that the user reads: coordinates, rotations, their
// standard deviations and ellipses, residuals and their sigmas.
std::vector<double> adjusted_results(const vorn& e) {
  std::vector<double> out;
  for (int p = 0; p < e.npt; ++p) {
    const engine_point& point = e.points[p];
    out.insert(out.end(), point.xpt, point.xpt + 3);
    out.insert(out.end(), point.sxpt, point.sxpt + 3);
    out.insert(out.end(), point.xex, point.xex + 5);
    out.insert(out.end(), point.sxex, point.sxex + 5);
    out.insert(out.end(), point.ell, point.ell + 9);
  }
  for (const auto& [obs, count] :
       {std::pair{e.dist, e.ndist}, std::pair{e.dir1, e.ndir1}, std::pair{e.dir2, e.ndir2}})
    for (int i = 0; i < count; ++i) {
      out.push_back(obs[i].res);
      out.push_back(obs[i].sres);
    }
  if (e.temp_res) out.push_back(e.temp_res->s0post);
  return out;
}

TEST_F(Threads, WholeRunsGiveTheSameBitsOnOneAndEightThreads) {
  // Six stations (two fixed) around a grid of 40 targets: 138 unknowns and
  // 810 observations, split into many blocks of columns and rows on 8 threads.
  synthetic_network net;
  const double stations[6][3] = {{0, 0, 10},     {300, -10, 12}, {310, 200, 11},
                                 {-12, 190, 9},  {150, -40, 14}, {160, 240, 13}};
  for (int s = 0; s < 6; ++s)
    net.add("S" + std::to_string(s + 1), stations[s][0], stations[s][1], stations[s][2], true,
            s < 2 ? -1 : 1);
  for (int t = 0; t < 40; ++t)
    net.add("T" + std::to_string(t + 1), 40.0 + 30.0 * (t % 8), 30.0 + 32.0 * (t / 8),
            15.0 + 0.7 * (t % 5), false);
  net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  for (std::size_t i = 0; i < net.sights.size(); ++i) {
    sight& s = net.sights[i];
    s.error = (s.type == obs_distance ? 0.0005 : 4e-6) * std::sin(1.7 * static_cast<double>(i));
  }

  enum driver { compact, jordan, l1 };
  for (driver which : {compact, jordan, l1}) {
    std::vector<double> results[2];
    const int threads[2] = {1, 8};
    for (int t = 0; t < 2; ++t) {
      set_engine_threads(threads[t]);
      project run(&feedback_, ("run" + std::to_string(threads[t]) + ".inp").c_str());
      net.fill(run, 3, 0.2);
      run.istat = 1;
      feedback_.expectDecision(0, "Do you want to compute new approximate values?");
      if (which == l1) feedback_.expectDecision(0, "Do you want to balance the observations?");
      vorn engine(&run);
      ASSERT_EQ(0, engine.vornstart());
      ASSERT_GE(engine.nunk, 128);
      const int adjusted = which == compact ? engine.vornL2()
                           : which == jordan ? engine.vornjordan()
                                             : engine.vornL1();
      ASSERT_EQ(0, adjusted) << "driver " << which << ", " << threads[t] << " threads";
      results[t] = adjusted_results(engine);
    }
    ASSERT_FALSE(results[0].empty());
    EXPECT_TRUE(same_bits(results[0], results[1])) << "driver " << which;
  }
}

}  // namespace
}  // namespace engine_test
