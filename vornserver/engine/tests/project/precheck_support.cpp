/*
 * Makes measurements whose truth is known and the means to judge what a solver makes of them. look
 * computes an exact sighting, sight_writer turns it into raw rows, and the put functions fill
 * station and target rows. The second half builds a network with one unknown station, runs the
 * adjustment on it, and derives standard deviations without a solver's own partials. A
 * sight_writer counts its rows from zero, so a second one on the same project starts over at the
 * first row.
 */
#include "precheck_support.h"

#include <cmath>

#include "engine_fixture.h"
#include "network_rows.h"
#include "project/rotation.h"

namespace engine_test {

exact_view look(const pose& from, const std::array<double, 3>& to) {
  double m[3][3];
  rotation_matrix(from.angles[0], from.angles[1], from.angles[2], m);
  double l[3];
  for (int j = 0; j < 3; ++j) {
    l[j] = 0.0;
    // The sum runs over the first index of m, which applies the transposed matrix and takes the
    // offset into the instrument's frame.
    for (int k = 0; k < 3; ++k) l[j] += m[k][j] * (to[k] - from.x[k]);
  }
  // The two points must differ, since the elevation divides by d. Unrotated, from the origin to
  // (3, 4, 0), d is 5, the direction is atan2(4, 3), about 0.927, and the elevation 0.
  const double d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  return {std::atan2(l[1], l[0]), std::asin(l[2] / d), d};
}

// The three counters advance separately. Once a sighting omits its zenith angle or distance, equal
// indices in the arrays no longer mean the same sighting.
void sight_writer::sight(const pose& from, const pose& to, bool vertical, bool distance) {
  const exact_view seen = look(from, to.x);
  const char* a = from.name.c_str();
  const char* b = to.name.c_str();
  observation(run_.edit_dir1[directions++], obs_horizontal_direction, a, b, run_.htoraw(1, seen.hz),
              0.0003);
  if (vertical)
    observation(run_.edit_dir2[verticals++], obs_zenith_angle, a, b, run_.vtoraw(1, seen.v),
                0.0003);
  if (distance) observation(run_.edit_dist[distances++], obs_distance, a, b, seen.d, 0.001);
}

void put_station(project& run, int i, const pose& p, int typ, int sel) {
  station(run, i, p.name.c_str(), p.x[0], p.x[1], p.x[2]);
  struct edit_sta& row = run.edit_sta[i];
  // Set after station() has run, so these values stand whatever that call put there.
  row.typ = typ;
  row.sel = sel;
  row.X1rot = p.angles[0], row.X2rot = p.angles[1], row.X3rot = p.angles[2];
}

void put_target(project& run, int i, const pose& p, int sel) {
  target(run, i, p.name.c_str(), p.x[0], p.x[1], p.x[2]);
  run.edit_tar[i].sel = sel;
}

}  // namespace engine_test

#include <sstream>

#include "project/packed.h"
#include "vorn/vorn.h"

namespace engine_test {

const std::vector<pose> spread_targets = {{"T1", {20.0, 4.0, 3.0}},
                                          {"T2", {-6.0, 15.0, 1.0}},
                                          {"T3", {-12.0, -14.0, 6.0}},
                                          {"T4", {14.0, -20.0, -2.0}}};

synthetic_network network_with_unknown_station(project& run) {
  synthetic_network net;
  net.add("S1", 0.0, 0.0, 10.0, true, -1);
  net.add("S2", 120.0, 5.0, 12.0, true, -1);
  net.add("S3", 115.0, 130.0, 11.0, true);
  net.add("T1", 40.0, 35.0, 14.0, false);
  net.add("T2", 80.0, 60.0, 16.0, false);
  net.add("T3", 50.0, 95.0, 13.0, false);
  net.add("T4", 20.0, 70.0, 15.5, false);
  net.add("T5", 95.0, 25.0, 17.0, false);
  net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  net.fill(run, 3, 0.05);
  struct edit_sta& s3 = run.edit_sta[2];
  // Comes after fill, which would otherwise write coordinates over the zeros. Only the project's
  // row is cleared; net keeps the true position of S3 for the later comparison.
  s3.X1 = s3.X2 = s3.X3 = s3.X1rot = s3.X2rot = s3.X3rot = 0.0;
  s3.sel = 2;
  s3.d1rot = s3.d2rot = 1;  // computed from displaced targets, it is tilted a little
  return net;
}

void expect_adjusts_to_truth(project& run, const synthetic_network& net,
                             feedback::ScriptedFeedback& feedback) {
  // The answer has to be waiting before vornstart asks the question.
  feedback.expectDecision(0, "Do you want to compute new approximate values?");
  vorn engine(&run);
  // A failed ASSERT leaves just this function; the calling test carries on.
  ASSERT_GE(engine.vornstart(), 0);
  ASSERT_EQ(0, engine.vornL2());
  for (const true_point& p : net.points) {
    const engine_point& adjusted = engine.points[engine.vornsearch(p.name.c_str())];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.x[k], adjusted.xpt[k], 1e-9) << p.name << k;
  }
}

// Builds the normal matrix from the partials with weights 1 / sigma squared, inverts it, and takes
// the roots of its diagonal. The model must return its values in the order of sigmas, and no angle
// in it may jump by a full turn within the step.
std::vector<double> sigmas_by_differences(
    const std::function<std::vector<double>(const std::vector<double>&)>& model,
    const std::vector<double>& at, const std::vector<double>& sigmas) {
  const int n = static_cast<int>(at.size());
  const std::size_t m = sigmas.size();
  std::vector<std::vector<double>> partials(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double step = 1e-6;
    std::vector<double> up = at, down = at;
    up[k] += step;
    down[k] -= step;
    const std::vector<double> a = model(up), b = model(down);
    // Stored by unknown first, then by observation. Stepping to both sides cancels the
    // second-order error: for x squared at 3 the quotient is 6.
    for (std::size_t i = 0; i < m; ++i) partials[k].push_back((a[i] - b[i]) / (2.0 * step));
  }
  std::vector<double> normal(static_cast<std::size_t>(n * (n + 1) / 2), 0.0);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c <= r; ++c)
      for (std::size_t i = 0; i < m; ++i)
        normal[packed_index(r, c)] += partials[r][i] * partials[c][i] / (sigmas[i] * sigmas[i]);
  EXPECT_EQ(0, invert_packed(normal.data(), n));
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(std::sqrt(normal[packed_index(k, k)]));
  return out;
}

std::vector<double> numbers_after(const std::string& text, const std::string& marker, int line) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  // Skips the marker itself, so that a digit in it, as in T1, is not taken for a value.
  at += marker.size();
  for (int i = 0; i < line; ++i) {
    at = text.find('\n', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  // On a last line without a newline the length becomes huge, and substr cuts it at the end of the
  // text.
  std::istringstream in(text.substr(at, text.find('\n', at) - at));
  std::vector<double> out;
  // Stops at the first word that is not a number. Callers therefore check the size, which is also
  // 0 when the marker is absent.
  for (double x; in >> x;) out.push_back(x);
  return out;
}

}  // namespace engine_test
