// Rows of a network the engine front has converted and numbered: observations
// made without error from the current coordinates close exactly, whatever the
// reading conventions of the rows they came from.

#include <cmath>

#include "network_rows.h"
#include "project/rotation.h"
#include "solution_support.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

using PreparedRows = EngineTest;

struct point_xyz {
  const char* name;
  double x, y, z;
};

// Station-frame vector from station s (rotation rz about the vertical) to p.
void station_vector(const point_xyz& s, double rz, const point_xyz& p, double u[3]) {
  double m[3][3];
  rotation_matrix(0.0, 0.0, rz, m);
  const double d[3] = {p.x - s.x, p.y - s.y, p.z - s.z};
  for (int k = 0; k < 3; ++k) u[k] = m[0][k] * d[0] + m[1][k] * d[1] + m[2][k] * d[2];
}

TEST_F(PreparedRows, ErrorFreeObservationsCloseInEveryRow) {
  const point_xyz stations[] = {{"S1", 0.0, 0.0, 1.5}, {"S2", 40.0, 5.0, 1.2}};
  const double orientation[] = {0.4, -2.1};
  const point_xyz targets[] = {
      {"T1", 20.0, 30.0, 3.0}, {"T2", 35.0, -12.0, 0.5}, {"T3", -8.0, 22.0, 6.0}};
  const double constant = 0.003, scale = 1.00002;

  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(2, 3, 3, 3, 6, 6, 1, 0, 0, 0));
  for (int s = 0; s < 2; ++s) {
    station(run, s, stations[s].name, stations[s].x, stations[s].y, stations[s].z);
    struct edit_sta& row = run.edit_sta[s];
    row.d1 = row.d2 = row.d3 = -1;
    row.d1rot = row.d2rot = 4;
    row.X3rot = orientation[s];
  }
  run.edit_sta[0].typ = 2;  // a tracker linked to the calibration row
  for (int t = 0; t < 3; ++t) {
    target(run, t, targets[t].name, targets[t].x, targets[t].y, targets[t].z);
  }
  struct edit_calib& calib = run.edit_calib[0];
  calib.stat_const = calib.stat_scale = 1;
  calib.constant = constant;
  calib.scale = scale;
  calib.n_stations = 1;
  calib.stations[0] = 0;

  for (int t = 0; t < 3; ++t) {
    double u[3];
    station_vector(stations[0], orientation[0], targets[t], u);
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // The meter's reading is modelled as scale * length + constant.
    observation(run.edit_dist[t], obs_calibrated_distance, "S1", targets[t].name,
                scale * length + constant);
    observation(run.edit_difh[t], obs_height_difference, targets[t].name,
                targets[(t + 1) % 3].name, targets[(t + 1) % 3].z - targets[t].z);
    for (int s = 0; s < 2; ++s) {
      station_vector(stations[s], orientation[s], targets[t], u);
      const double horizontal = std::atan2(u[1], u[0]);
      const double elevation =
          std::asin(u[2] / std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
      observation(run.edit_dir1[3 * s + t], obs_horizontal_direction, stations[s].name,
                  targets[t].name, run.htoraw(1, horizontal), 0.0003);
      observation(run.edit_dir2[3 * s + t], obs_zenith_angle, stations[s].name,
                  targets[t].name, run.vtoraw(1, elevation), 0.0003);
    }
  }

  feedback_.expectDecision(0, "Do you want to compute new approximate values?");
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());

  row_recorder solver(make_solution_setup(engine, nullptr));
  const row_routine routines[] = {&row_recorder::norm_dist, &row_recorder::norm_difh,
                                  &row_recorder::norm_dir1, &row_recorder::norm_dir2};
  for (row_routine routine : routines) (solver.*routine)();

  ASSERT_EQ(3u + 3u + 6u + 6u, solver.rows.size());
  EXPECT_EQ(0, solver.skipped_rows());
  EXPECT_FALSE(solver.repeated_index);
  // Per group: rows, coordinate and other coefficients of each row. The stations
  // are fixed; other unknowns are the two orientations, then the tracker's
  // calibration constant and scale.
  const struct {
    std::size_t rows, coordinates, others;
  } groups[] = {{3, 3, 2}, {3, 2, 0}, {6, 3, 1}, {6, 3, 0}};
  std::size_t i = 0;
  for (const auto& group : groups) {
    for (std::size_t end = i + group.rows; i < end; ++i) {
      const recorded_row& row = solver.rows[i];
      EXPECT_NEAR(0.0, row.l, 1e-7) << "row " << i;
      EXPECT_EQ(group.coordinates, row.coordinates.size()) << "row " << i;
      EXPECT_EQ(group.others, row.others.size()) << "row " << i;
    }
  }
  for (int d = 0; d < 3; ++d) {
    EXPECT_TRUE(solver.rows[d].others.count(2) && solver.rows[d].others.count(3)) << d;
  }
}

}  // namespace
}  // namespace engine_test
