/*
 * Runs the row recorder over a solver setup to make consistent observations and a dense reference
 * system. close_observations replaces each observed value with the one the current coordinates
 * imply, so it has to run before points are displaced. normal_equations adds up the recorded rows
 * into the matrix N and right side t, with coordinate unknowns first and the others after them.
 */
#include "solver_test_support.h"

namespace engine_test {

void close_observations(const solution_setup& setup) {
  struct group {
    engine_observation* obs;
    int count;
    double sigma;
    row_routine routine;
  };
  const group groups[] = {
      {setup.dist, setup.ndist, setup.sigma_dist, &row_recorder::norm_dist},
      {setup.difh, setup.ndifh, setup.sigma_difh, &row_recorder::norm_difh},
      {setup.dir1, setup.ndir1, setup.sigma_dir1, &row_recorder::norm_dir1},
      {setup.dir2, setup.ndir2, setup.sigma_dir2, &row_recorder::norm_dir2},
  };
  for (const group& g : groups) {
    if (g.count == 0) continue;
    for (int i = 0; i < g.count; ++i) g.obs[i].val = 0.0;
    row_recorder recorder(setup);
    (recorder.*g.routine)();
    ASSERT_EQ(static_cast<std::size_t>(g.count), recorder.rows.size());
    for (int i = 0; i < g.count; ++i) {
      // With the value 0 the misclosure is -w * computed.
      const double w = g.obs[i].sval >= 1e-7 ? g.sigma / g.obs[i].sval : 1e8;
      // Dividing by the weight undoes the row's scaling: with sigma 0.001 and sval 0.002, w is
      // 0.5, so a computed 100 is recorded as -50 and comes back as 100.
      g.obs[i].val = -recorder.rows[i].l / w;
    }
  }
}

dense_system normal_equations(const solution_setup& setup) {
  row_recorder recorder(setup);
  form_geodetic_rows(recorder, setup);
  dense_system system;
  system.n = setup.ncoord + setup.nother;
  system.N.assign(static_cast<std::size_t>(system.n) * system.n, 0.0);
  system.t.assign(system.n, 0.0);
  for (const recorded_row& row : recorder.rows) {
    std::vector<std::pair<int, double>> entries(row.coordinates.begin(), row.coordinates.end());
    for (const auto& [index, value] : row.others) entries.emplace_back(setup.ncoord + index, value);
    for (const auto& [i, ai] : entries) {
      system.t[i] += ai * row.l;
      for (const auto& [j, aj] : entries) system.N[static_cast<std::size_t>(i) * system.n + j] += ai * aj;
    }
  }
  return system;
}

}  // namespace engine_test
