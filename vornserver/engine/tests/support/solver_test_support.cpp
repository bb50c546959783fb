/*
 * Builds three standard networks, makes their observations consistent and forms dense normal
 * equations from recorded rows. build_network fills the network, takes its setup and closes the
 * observations at the true coordinates. displace then moves the unknown coordinates, so the
 * observations still describe the true positions and a solver has something to recover. Calling
 * displace before the observations are closed would fit them to the moved points instead. The
 * setup points into the network, which must outlive it and not grow.
 */
#include "solver_test_support.h"

#include <string>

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
    // A new recorder for each group starts with no rows, so row i belongs to observation i. The
    // size check guards that pairing.
    row_recorder recorder(setup);
    (recorder.*g.routine)();
    ASSERT_EQ(static_cast<std::size_t>(g.count), recorder.rows.size());
    for (int i = 0; i < g.count; ++i) {
      // With the value 0 the misclosure is -w * computed.
      const double w = g.obs[i].sval >= 1e-7 ? g.sigma / g.obs[i].sval : 1e8;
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
      // Both triangles of N are filled. The row index is widened before the multiplication so that
      // it cannot overflow int.
      for (const auto& [j, aj] : entries) system.N[static_cast<std::size_t>(i) * system.n + j] += ai * aj;
    }
  }
  return system;
}

solution_setup build_network(test_network& net, project& run, test_shape shape, bool free) {
  switch (shape) {
    case test_shape::levelling: {
      run.dim = 1;
      const double heights[5] = {0.0, 1.0, 2.5, 0.7, 1.8};
      for (int p = 0; p < 5; ++p) {
        net.add_target("P" + std::to_string(p), 0, 0, heights[p]);
        // Only the height axis becomes unknown: four unknowns with P0 held, five when free.
        if (free || p > 0) net.free_coordinates(p, {2});
      }
      const int lines[][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4},
                              {4, 2}, {1, 3}, {3, 2}, {4, 1}};
      for (const auto& line : lines) {
        net.observe(test_network::height_difference, line[0], line[1], 0, 0.001);
      }
      break;
    }
    case test_shape::plane:
    case test_shape::space: {
      const bool space = shape == test_shape::space;
      run.dim = space ? 3 : 2;
      const double xyz[6][3] = {{0, 0, 0},     {100, 5, 2},   {50, 80, 10},
                                {30, -60, -4}, {130, 70, 25}, {70, 20, 40}};
      const int npoints = space ? 6 : 5;
      for (int p = 0; p < npoints; ++p) {
        const std::string name = (p < 2 ? "S" : "T") + std::to_string(p);
        const double z = space ? xyz[p][2] : 0.0;
        if (p < 2) net.add_station(name, xyz[p][0], xyz[p][1], z);
        else net.add_target(name, xyz[p][0], xyz[p][1], z);
      }
      // Without free the two stations are held, leaving 6 coordinates in the plane and 12 in
      // space. Each case adds two station rotations.
      for (int p = free ? 0 : 2; p < npoints; ++p) {
        if (space) net.free_coordinates(p, {0, 1, 2});
        else net.free_coordinates(p, {0, 1});
      }
      for (int s = 0; s < 2; ++s) {
        net.free_rotation(s, 2);
        for (int p = 0; p < npoints; ++p) {
          if (p == s) continue;
          net.observe(test_network::distance, s, p, 0.0, 0.002);
          net.observe(test_network::horizontal, s, p, 0.0, 1e-5);
        }
        if (!space) continue;
        for (int p = 0; p < npoints; ++p) {
          if (p != s) net.observe(test_network::vertical, s, p, 0.0, 2e-5);
        }
      }
      break;
    }
  }
  solution_setup setup = net.setup(run);
  const int conditions[3] = {1, 3, 4};
  // Indexed by the enum value, so the order must follow test_shape. The counts match what the
  // observations leave open: one height shift, two shifts and a turn in the plane, three shifts
  // and a turn about the vertical in space.
  setup.ndatum = free ? conditions[static_cast<int>(shape)] : 0;
  close_observations(setup);
  return setup;
}

void displace(test_network& net, int npoints) {
  const double offsets[] = {0.12, -0.07, 0.05, 0.2, -0.15, 0.09, -0.11, 0.03, 0.04, -0.06, 0.17};
  int k = 0;
  for (int p = 0; p < npoints; ++p) {
    for (int axis = 0; axis < 3; ++axis) {
      // k advances only on unknown axes and wraps after 11 offsets. In the levelling network with
      // P0 held, P1 takes the first offset and goes from 1.0 to 1.12.
      if (net.point(p).n0[axis] >= 0) net.point(p).xpt[axis] += offsets[k++ % 11];
    }
  }
}

}  // namespace engine_test
