// Whole runs on networks at the edge of what an adjustment is: nothing to
// adjust, an observation that weighs nothing, weighted points with and without
// statistics. Each goes through vornstart and a driver, and the results are
// read back as the adjustment server reads them.

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

enum class driver { L2, jordan, L1 };

const char* driver_name(driver which) {
  return which == driver::L2 ? "vornL2" : which == driver::jordan ? "vornjordan" : "vornL1";
}

// vornstart, then the driver; the engine is deleted, so the results are
// written back. Questions are answered no. Returns vornstart's code when it
// failed, else the driver's.
int adjust(project& run, driver which) {
  vorn engine(&run);
  const int started = engine.vornstart();
  if (started != 0) return started;
  switch (which) {
    case driver::L2: return engine.vornL2();
    case driver::jordan: return engine.vornjordan();
    default: return engine.vornL1();
  }
}

// Every number a run wrote back must be finite.
void expect_finite(const result& rec) {
  auto check = [](const char* what, const double* values, int count) {
    for (int i = 0; values && i < count; ++i)
      EXPECT_TRUE(std::isfinite(values[i])) << what << "[" << i << "] = " << values[i];
  };
  const int nmes = rec.ndist + rec.ndifh + rec.ndir1 + rec.ndir2;
  const int rows = rec.ntheo + rec.nobj;
  check("rmes", rec.rmes, nmes);
  check("srmes", rec.srmes, nmes);
  for (const double* axis : {rec.x1, rec.x2, rec.x3, rec.x01, rec.x02, rec.x03, rec.sx1,
                             rec.sx2, rec.sx3, rec.Major12, rec.Minor12, rec.Phi12,
                             rec.Major13, rec.Minor13, rec.Phi13, rec.Major23, rec.Minor23,
                             rec.Phi23})
    check("point row", axis, rows);
  for (const double* rotation : {rec.r1, rec.r2, rec.r3, rec.sr1, rec.sr2, rec.sr3})
    check("rotation", rotation, rec.ntheo);
  const double scalars[] = {rec.s0,     rec.s0post,     rec.s0dist, rec.s0postdist,
                            rec.s0difh, rec.s0postdifh, rec.s0dir1, rec.s0postdir1,
                            rec.s0dir2, rec.s0postdir2};
  check("statistics", scalars, static_cast<int>(std::size(scalars)));
}

// Benchmark A and points B, C at heights 100, 101 and 99 (fixed when
// `fixed`, else free), tied by A-B 1.002, B-C -2.001 and C-A 0.998 (sigma 1,
// 1 and 2 mm), and `extra` further rows.
void levelling(project& run, bool fixed, int extra = 0) {
  ASSERT_EQ(0, run.projectalloc(0, 3, 0, 3 + extra, 0, 0, 0, 0, 0, 0));
  run.dim = 1;
  target(run, 0, "A", 0.0, 0.0, 100.0);
  target(run, 1, "B", 0.0, 0.0, 101.0);
  target(run, 2, "C", 0.0, 0.0, 99.0);
  run.edit_tar[0].d3 = 4;
  if (fixed) run.edit_tar[1].d3 = run.edit_tar[2].d3 = 4;
  observation(run.edit_difh[0], obs_height_difference, "A", "B", 1.002, 0.001);
  observation(run.edit_difh[1], obs_height_difference, "B", "C", -2.001, 0.001);
  observation(run.edit_difh[2], obs_height_difference, "C", "A", 0.998, 0.002);
}

// Two stations and a target in the plane (dim 2) or in space (dim 3), every
// coordinate and orientation fixed, with distances, directions and, in
// space, zenith angles carrying small errors.
void fixed_network(project& run, int dim) {
  synthetic_network net;
  net.add("S1", 0, 0, 0, true, 4);
  net.add("S2", 100, 0, 2, true, 4);
  net.add("T", 40, 70, 5, false, 4);
  if (dim == 2)
    net.observe_all({obs_distance, obs_horizontal_direction});
  else
    net.observe_all({obs_distance, obs_horizontal_direction, obs_zenith_angle});
  for (std::size_t k = 0; k < net.sights.size(); ++k) {
    const bool angle = net.sights[k].type != obs_distance;
    net.sights[k].error = (angle ? 4e-6 : 2e-3) * std::cos(1.3 * static_cast<double>(k));
  }
  net.fill(run, dim, 0.0);
  for (int s = 0; s < run.n_sta; ++s) {
    run.edit_sta[s].X3rot = 0.0;
    run.edit_sta[s].d3rot = 4;
  }
}

using DegenerateRuns = EngineTest;

TEST_F(DegenerateRuns, NetworkWithoutUnknownsChecksItsObservationsAgainstTheKnownPoints) {
  // Observations of each network: 3 height differences; 4 distances and 4
  // directions; those and 4 zenith angles.
  const int observations[] = {3, 8, 12};
  for (const int dim : {1, 2, 3}) {
    for (const driver which : {driver::L2, driver::jordan, driver::L1}) {
      for (const int istat : {0, 1, -2}) {
        SCOPED_TRACE("dim " + std::to_string(dim) + " " + driver_name(which) + " istat " +
                     std::to_string(istat));
        Feedback says_no;
        project run(&says_no, "run.inp");
        if (dim == 1)
          levelling(run, true);
        else
          fixed_network(run, dim);
        run.istat = istat;
        ASSERT_EQ(0, adjust(run, which));
        const result& rec = *run.runresults;
        expect_finite(rec);
        const int nmes = rec.ndist + rec.ndifh + rec.ndir1 + rec.ndir2;
        ASSERT_EQ(observations[dim - 1], nmes);
        if (dim == 1 && istat != -2) {
          // Each residual is the misclosure itself: observed minus known.
          const double misclosures[] = {0.002, -0.001, -0.002};
          for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(misclosures[i], rec.rmes[i], 1e-12) << i;
        }
        if (which == driver::L1 || istat == -2) {
          EXPECT_EQ(0, rec.dof);
          continue;
        }
        // Every observation is redundant: s0 from the standardised misclosures.
        EXPECT_EQ(nmes, rec.dof);
        double sum = 0.0;
        for (int i = 0; i < nmes; ++i) {
          const int row = rec.selmes[i];
          const int first_dir2 = rec.ndist + rec.ndifh + rec.ndir1;
          const edit_mes& obs = i < rec.ndist                 ? run.edit_dist[row]
                                : i < rec.ndist + rec.ndifh ? run.edit_difh[row]
                                : i < first_dir2            ? run.edit_dir1[row]
                                                            : run.edit_dir2[row];
          sum += std::pow(rec.rmes[i] / obs.std, 2);
        }
        EXPECT_NEAR(std::sqrt(sum / nmes), rec.s0post, 1e-9 * rec.s0post);
      }
    }
  }
}

TEST_F(DegenerateRuns, AWeightlessObservationKeepsItsMisclosureAndLeavesTheDegreeOfFreedom) {
  // A fourth height difference C-A whose sigma squares to nothing against the
  // sigma factor; the same network without it is the reference.
  for (const driver which : {driver::L2, driver::jordan, driver::L1}) {
    for (const int istat : {0, 1}) {
      if (which == driver::L1 && istat == 1) continue;
      SCOPED_TRACE(std::string(driver_name(which)) + " istat " + std::to_string(istat));
      Feedback says_no;
      project reference(&says_no, "reference.inp");
      project run(&says_no, "run.inp");
      for (project* p : {&reference, &run}) {
        levelling(*p, false, 1);
        p->istat = istat;
        observation(p->edit_difh[3], obs_height_difference, "C", "A", 0.95, 1e170);
      }
      reference.edit_difh[3].sel = 0;
      ASSERT_EQ(0, adjust(reference, which));
      ASSERT_EQ(0, adjust(run, which));
      const result& ref = *reference.runresults;
      const result& rec = *run.runresults;
      expect_finite(rec);
      ASSERT_EQ(4, rec.ndifh);
      EXPECT_EQ(ref.dof, rec.dof);
      if (which != driver::L1) {
        EXPECT_EQ(1, rec.dof);
      }
      EXPECT_NEAR(ref.s0post, rec.s0post, 1e-12 * ref.s0post);
      for (int p = 0; p < 3; ++p) EXPECT_NEAR(ref.x3[p], rec.x3[p], 1e-12) << p;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(ref.rmes[i], rec.rmes[i], 1e-12) << i;
      // Observed minus computed at the adjusted heights of C and A, whichever
      // the solver.
      EXPECT_NEAR(0.95 - (rec.x3[0] - rec.x3[2]), rec.rmes[3], 1e-12);
      if (istat == 1) {
        EXPECT_EQ(0.0, rec.srmes[3]);
      }
    }
  }
}

TEST_F(DegenerateRuns, WeightedPointsGiveOneSigmaAPosterioriWithAndWithoutStatistics) {
  // Heights of B and C weighted, D free; the weighted values are unknowns and
  // neither their pseudo-observations nor their residuals count.
  auto weighted_levelling = [](project& run) {
    ASSERT_EQ(0, run.projectalloc(0, 4, 0, 6, 0, 0, 0, 0, 0, 0));
    run.dim = 1;
    const char* names[] = {"A", "B", "C", "D"};
    const double heights[] = {100.0, 101.0, 99.5, 100.4};
    for (int p = 0; p < 4; ++p) target(run, p, names[p], 0.0, 0.0, heights[p]);
    run.edit_tar[0].d3 = 4;
    for (int p : {1, 2}) {
      run.edit_tar[p].d3 = 3;
      run.edit_tar[p].sx3 = 0.003;
    }
    const int lines[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (int k = 0; k < 6; ++k) {
      const double error = 0.0015 * std::sin(2.1 * k + 0.4);
      observation(run.edit_difh[k], obs_height_difference, names[lines[k][0]],
                  names[lines[k][1]], heights[lines[k][1]] - heights[lines[k][0]] + error, 0.001);
    }
  };
  for (const driver which : {driver::L2, driver::jordan}) {
    SCOPED_TRACE(driver_name(which));
    Feedback says_no;
    project plain(&says_no, "plain.inp");
    project with_statistics(&says_no, "statistics.inp");
    weighted_levelling(plain);
    weighted_levelling(with_statistics);
    plain.istat = 0;
    with_statistics.istat = 1;
    ASSERT_EQ(0, adjust(plain, which));
    ASSERT_EQ(0, adjust(with_statistics, which));
    // Six height differences, three unknown heights.
    EXPECT_EQ(3, plain.runresults->dof);
    EXPECT_EQ(3, with_statistics.runresults->dof);
    EXPECT_GT(plain.runresults->s0post, 0.1);
    EXPECT_NEAR(with_statistics.runresults->s0post, plain.runresults->s0post,
                1e-9 * plain.runresults->s0post);
  }
}

}  // namespace
}  // namespace engine_test
