// Whole runs through vornstart and the Gauss-Jordan and L1 drivers.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Runs small synthetic networks from filled project to listing and judges the solvers by
// independent expectations. Gauss-Jordan is held against the compact solver on identical input,
// and L1 against the known true heights with one planted error. Both tests go through the same
// helper, which queues the answers, starts the engine and calls the chosen driver, leaving the
// engine alive for its points and statistics to be read.
constexpr const char* approximation_question = "Do you want to compute new approximate values?";

// Five heights tied by nine height differences; A fixed; `blunder` added to
// the difference from B to C.
synthetic_network levelling(double blunder) {
  synthetic_network net;
  const double heights[5] = {100.0, 101.0, 102.5, 100.7, 101.8};
  const char* names[5] = {"A", "B", "C", "D", "E"};
  for (int p = 0; p < 5; ++p) net.add(names[p], 0, 0, heights[p], false, p == 0 ? -1 : 1);
  const int lines[][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 2}, {1, 3}, {3, 2}, {4, 1}};
  for (int k = 0; k < 9; ++k) {
    net.observe(obs_height_difference, lines[k][0], lines[k][1], k == 1 ? blunder : 0.0);
  }
  return net;
}

class SolverDrivers : public EngineTest {
protected:
  enum driver { L2, jordan, L1 };

  // vornstart, then the driver; the questions are answered no.
  int adjust(project& run, std::unique_ptr<vorn>& engine, driver which) {
    // Answers are queued before the engine asks, and the balancing question is expected from L1
    // runs only.
    feedback_.expectDecision(0, approximation_question);
    if (which == L1) feedback_.expectDecision(0, balance_question);
    engine = std::make_unique<vorn>(&run);
    const int started = engine->vornstart();
    // A failed start is shifted by 100, so -1 comes back as 99 and cannot be mistaken for a
    // driver's own negative code.
    if (started < 0) return 100 + started;
    switch (which) {
      case L2: return engine->vornL2();
      case jordan: return engine->vornjordan();
      default: return engine->vornL1();
    }
  }
};

TEST_F(SolverDrivers, GaussJordanRunsMatchTheCompactSolverWithTheirStatistics) {
  // istat 1 adjusts with statistics; -2 propagates errors at the start values.
  for (const int istat : {1, -2}) {
    for (const bool free : {false, true}) {
      for (int dim : {1, 2}) {
        // The levelling network has no free variant, so this pass would only repeat the fixed one
        // under a wrong label.
        if (dim == 1 && free) continue;
        synthetic_network net = dim == 1 ? levelling(0.0) : three_station_plane(free);
        // Small errors, so that sigma a posteriori and the ellipses mean something.
        for (std::size_t k = 0; k < net.sights.size(); ++k) {
          const bool angle = net.sights[k].type == obs_horizontal_direction;
          net.sights[k].error = (angle ? 3e-6 : 1e-3) * std::sin(2.3 * static_cast<double>(k));
        }
        project by_compact(&feedback_, "compact.inp");
        project by_jordan(&feedback_, "jordan.inp");
        net.fill(by_compact, dim, 0.08);
        net.fill(by_jordan, dim, 0.08);
        by_compact.istat = by_jordan.istat = istat;
        // Declared after the projects so that the engines are destroyed first: their destructors
        // write results back into them.
        std::unique_ptr<vorn> compact, gauss;
        ASSERT_EQ(0, adjust(by_compact, compact, L2)) << listing_text(by_compact);
        ASSERT_EQ(0, adjust(by_jordan, gauss, jordan)) << listing_text(by_jordan);
        const std::string label = "istat " + std::to_string(istat) + (free ? " free " : " fixed ") +
                                  std::to_string(dim) + "-D";
        ASSERT_EQ(compact->npt, gauss->npt);
        double largest_axis = 0.0;
        for (int p = 0; p < compact->npt; ++p) {
          const engine_point& a = compact->points[p];
          const engine_point& b = gauss->points[p];
          for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.xpt[k], b.xpt[k], 1e-9) << label << " " << a.name << " axis " << k;
          }
          for (int k = 0; k < 9; ++k) {
            // Relative tolerance with a floor: an element of 0.005 may differ by 6e-12, and one of
            // zero still by 1e-12.
            EXPECT_NEAR(a.ell[k], b.ell[k], 1e-9 * (std::fabs(a.ell[k]) + 1e-3))
                << label << " " << a.name << " ellipse " << k;
            // The first six elements are semi-axes and the last three orientations, so an angle
            // alone cannot satisfy the check below that the ellipses are not all zero.
            if (k < 6) largest_axis = std::max(largest_axis, a.ell[k]);
          }
        }
        EXPECT_GT(largest_axis, 0.0) << label;
        if (istat == 1) {
          ASSERT_NE(nullptr, gauss->temp_res);
          EXPECT_GT(compact->temp_res->s0post, 0.0) << label;
          EXPECT_EQ(compact->temp_res->dof, gauss->temp_res->dof) << label;
          EXPECT_NEAR(compact->temp_res->s0post, gauss->temp_res->s0post,
                      1e-9 * compact->temp_res->s0post)
              << label;
        }
        EXPECT_NE(std::string::npos,
                  listing_text(by_jordan).find("\n\nGauss Jordan solution\nVersion 0.0\n"));
      }
    }
  }
}

TEST_F(SolverDrivers, L1RunLeavesOnlyTheBlundersResidualAndMarksIt) {
  const synthetic_network net = levelling(0.1);
  project run(&feedback_, "run.inp");
  net.fill(run, 1, 0.08);
  std::unique_ptr<vorn> engine;
  ASSERT_EQ(0, adjust(run, engine, L1)) << listing_text(run);
  EXPECT_EQ(nullptr, engine->temp_res);
  for (int k = 0; k < engine->ndifh; ++k) {
    EXPECT_NEAR(k == 1 ? 0.1 : 0.0, engine->difh[k].res, 1e-9) << "line " << k;
  }
  // Points are looked up by name, so the check does not depend on the engine's point order. The
  // heights must come out true although the blunder took part in the run.
  for (const true_point& p : net.points) {
    EXPECT_NEAR(p.x[2], engine->points[engine->vornsearch(p.name.c_str())].xpt[2], 1e-9) << p.name;
  }
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("\n\nSimplex solution\nVersion 0.0\n"));
  EXPECT_NE(std::string::npos, listing.find("B C    0.100000 *\n"));
  EXPECT_NE(std::string::npos, listing.find("\n\nFinal results after 2 iterations\n\n"));
}

}  // namespace
}  // namespace engine_test
