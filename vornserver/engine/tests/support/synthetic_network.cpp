/*
 * Builds survey networks whose true coordinates are known and turns them into project rows for
 * tests. Points and sights are first collected in two lists; fill then sizes the project from
 * them, writes coordinates displaced from the truth and computes the observed values from the
 * undisplaced ones. Sights refer to points by index, so the point list must keep its order once
 * sights exist.
 */
#include "synthetic_network.h"

#include <gtest/gtest.h>

#include <cmath>

#include "network_rows.h"

namespace engine_test {

int synthetic_network::add(const std::string& name, double x, double y, double z, bool station,
                           int status) {
  points.push_back({name, {x, y, z}, station, {status, status, status}});
  return static_cast<int>(points.size()) - 1;
}

void synthetic_network::observe(int type, int from, int to, double error, int epoch) {
  sights.push_back({type, from, to, error, epoch});
}

// Covers the points present at the time of the call; one added later gets no sights from it. The
// plane network below yields 3 stations times 6 other points times 2 types, 36 sights.
void synthetic_network::observe_all(std::initializer_list<int> types) {
  for (int s = 0; s < static_cast<int>(points.size()); ++s) {
    if (!points[s].station) continue;
    for (int p = 0; p < static_cast<int>(points.size()); ++p)
      if (p != s)
        for (int type : types) observe(type, s, p);
  }
}

double synthetic_network::value(const project& run, const sight& s) const {
  const double* a = points[s.from].x;
  const double* b = points[s.to].x;
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double plane = std::hypot(d[0], d[1]);
  switch (s.type) {
    case obs_distance:
    case obs_calibrated_distance:
      return (run.dim == 2 ? plane : std::sqrt(plane * plane + d[2] * d[2])) + s.error;
    case obs_height_difference:
      return d[2] + s.error;
    case obs_horizontal_direction:
      return run.htoraw(1, std::atan2(d[1], d[0]) + s.error);
    default:
      return run.vtoraw(1, std::atan2(d[2], plane) + s.error);
  }
}

void synthetic_network::fill(project& run, int dim, double offset, int calibrations,
                             int relations) const {
  int counts[6] = {};
  int nsta = 0;
  for (const true_point& p : points) nsta += p.station;
  // Calibrated distances are counted as distances, since both go into the distance table.
  for (const sight& s : sights) ++counts[s.type == obs_calibrated_distance ? obs_distance : s.type];
  // A failed ASSERT_EQ returns from fill alone: the rows stay unfilled and the calling test goes
  // on.
  ASSERT_EQ(0, run.projectalloc(nsta, static_cast<int>(points.size()) - nsta, counts[1],
                                counts[3], counts[4], counts[5], calibrations, relations, 0, 0));
  // value reads run.dim to choose between plane and slope distance, so it is set before the
  // observations are written.
  run.dim = dim;
  int si = 0, ti = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const true_point& p = points[i];
    double x[3];
    for (int k = 0; k < 3; ++k) {
      // The cosine bounds the shift by offset and repeats it exactly in each run: point 0 moves by
      // the full offset in x and by about -0.50 of it in y (cos 2.1).
      const double shift = offset * std::cos(1.7 * static_cast<double>(i) + 2.1 * k);
      x[k] = p.x[k] + (p.status[k] >= 0 && p.status[k] != 4 ? shift : 0.0);
    }
    if (p.station) {
      station(run, si, p.name.c_str(), x[0], x[1], x[2]);
      struct edit_sta& row = run.edit_sta[si++];
      row.typ = 1;
      row.d1 = p.status[0], row.d2 = p.status[1], row.d3 = p.status[2];
      row.d1rot = row.d2rot = -1;  // levelled: no tilts
      row.X3rot = 0.01;
    } else {
      target(run, ti, p.name.c_str(), x[0], x[1], x[2]);
      struct edit_tar& row = run.edit_tar[ti++];
      row.d1 = p.status[0], row.d2 = p.status[1], row.d3 = p.status[2];
    }
  }
  // Next free row of each table. The folding of calibrated distances must match the count above,
  // or the rows would outrun their allocation.
  int used[6] = {};
  for (const sight& s : sights) {
    const int kind = s.type == obs_calibrated_distance ? obs_distance : s.type;
    edit_mes* rows = kind == obs_distance               ? run.edit_dist
                     : kind == obs_height_difference    ? run.edit_difh
                     : kind == obs_horizontal_direction ? run.edit_dir1
                                                        : run.edit_dir2;
    // Relies on the order of the observation types: directions and vertical angles come after
    // distances and height differences.
    const double sigma = kind >= obs_horizontal_direction ? 0.0003 : 0.001;
    observation(rows[used[kind]++], s.type, points[s.from].name.c_str(),
                points[s.to].name.c_str(), value(run, s), sigma, s.epoch);
  }
}

synthetic_network three_station_plane(bool free) {
  synthetic_network net;
  const int held = free ? 1 : -1;
  net.add("S1", 0, 0, 0, true, held);
  net.add("S2", 120, 5, 0, true, held);
  net.add("S3", 115, 130, 0, true);
  net.add("T1", 40, 35, 0, false);
  net.add("T2", 80, 60, 0, false);
  net.add("T3", 50, 95, 0, false);
  net.add("T4", 20, 70, 0, false);
  net.observe_all({obs_distance, obs_horizontal_direction});
  return net;
}

}  // namespace engine_test
