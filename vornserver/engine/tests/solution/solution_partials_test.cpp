// Every coefficient of every observation row against a central finite difference
// of the row's misclosure, and every misclosure against an independent model.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "solution_support.h"

namespace engine_test {
namespace {

using vec3 = std::array<double, 3>;
using mat3 = std::array<vec3, 3>;

mat3 product(const mat3& m, const mat3& n) {
  mat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += m[i][k] * n[k][j];
  return p;
}

// M = Rx(a1) Ry(a2) Rz(a3) from the three elementary rotations of the station
// convention, multiplied out here rather than taken from the engine.
mat3 rotation(double a1, double a2, double a3) {
  const mat3 rx{{{1, 0, 0}, {0, std::cos(a1), std::sin(a1)}, {0, -std::sin(a1), std::cos(a1)}}};
  const mat3 ry{{{std::cos(a2), 0, -std::sin(a2)}, {0, 1, 0}, {std::sin(a2), 0, std::cos(a2)}}};
  const mat3 rz{{{std::cos(a3), std::sin(a3), 0}, {-std::sin(a3), std::cos(a3), 0}, {0, 0, 1}}};
  return product(product(rx, ry), rz);
}

double norm(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Where a point stands at an observation's epoch: scale * R * p + t when its lump
// lists that epoch, else where it is.
vec3 at_epoch(const solution_setup& setup, const engine_point& point, int epoch) {
  vec3 p{point.xpt[0], point.xpt[1], point.xpt[2]};
  if (epoch == 0 || point.lump == 0) return p;
  const engine_lump& lump = setup.lumps[point.lump - 1];
  for (int c = 0; c < lump.nep - 1; ++c) {
    if (lump.epochs[c] != epoch || lump.refepoch == epoch) continue;
    const mat3 R = rotation(lump.rx[c], lump.ry[c], lump.rz[c]);
    const vec3 t{lump.tx[c], lump.ty[c], lump.tz[c]};
    vec3 moved{};
    for (int k = 0; k < 3; ++k) {
      moved[k] = t[k];
      for (int j = 0; j < 3; ++j) moved[k] += lump.scale[c] * R[k][j] * p[j];
    }
    return moved;
  }
  return p;
}

// The station-frame vector from the observation's station to its target.
vec3 in_station_frame(const solution_setup& setup, const engine_observation& obs) {
  const vec3 A = at_epoch(setup, *obs.from, obs.epoch);
  const vec3 B = at_epoch(setup, *obs.to, obs.epoch);
  const mat3 M = rotation(obs.from->xex[0], obs.from->xex[1], obs.from->xex[2]);
  vec3 u{};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) u[k] += M[j][k] * (B[j] - A[j]);
  return u;
}

double model_distance(const solution_setup& setup, const engine_observation& obs) {
  const double D = norm(in_station_frame(setup, obs));
  return obs.typ == 1 ? obs.from->xex[4] * D + obs.from->xex[3] : D;
}

double model_height_difference(const solution_setup&, const engine_observation& obs) {
  return obs.to->xpt[2] + obs.h2 - obs.from->xpt[2] - obs.h1;
}

double model_horizontal(const solution_setup& setup, const engine_observation& obs) {
  const vec3 u = in_station_frame(setup, obs);
  return std::atan2(u[1], u[0]);
}

double model_vertical(const solution_setup& setup, const engine_observation& obs) {
  const vec3 u = in_station_frame(setup, obs);
  return std::asin(u[2] / norm(u));
}

// The rows one routine forms on `net`.
std::vector<recorded_row> rows_of(test_network& net, project& run, row_routine routine) {
  row_recorder solver(net.setup(run));
  (solver.*routine)();
  EXPECT_FALSE(solver.repeated_index);
  EXPECT_EQ(0, solver.skipped_rows());
  return solver.rows;
}

// Compares each coefficient (0 where the row has none) of the unknowns that
// `checked` accepts (all when empty) with the central difference
// -(l(x + h) - l(x - h)) / 2h, since l = w (observed - computed).
void expect_partials(test_network& net, project& run, row_routine routine, const char* label,
                     const std::function<bool(int unknown)>& checked = {}) {
  const std::vector<recorded_row> base = rows_of(net, run, routine);
  ASSERT_FALSE(base.empty()) << label;
  std::vector<double*> values = net.unknown_values();
  const int ncoord = net.coordinate_unknowns();
  for (int u = 0; u < static_cast<int>(values.size()); ++u) {
    if (checked && !checked(u)) continue;
    ASSERT_NE(nullptr, values[u]) << label << " unknown " << u;
    double& value = *values[u];
    const double x = value;
    const double h = 1e-6 * std::max(1.0, std::fabs(x));
    value = x + h;
    const std::vector<recorded_row> plus = rows_of(net, run, routine);
    value = x - h;
    const std::vector<recorded_row> minus = rows_of(net, run, routine);
    value = x;
    ASSERT_EQ(base.size(), plus.size());
    ASSERT_EQ(base.size(), minus.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
      const auto& part = u < ncoord ? base[i].coordinates : base[i].others;
      const auto found = part.find(u < ncoord ? u : u - ncoord);
      const double coefficient = found == part.end() ? 0.0 : found->second;
      double scale = 0.0;
      for (const auto& [index, c] : base[i].coordinates) scale = std::max(scale, std::fabs(c));
      for (const auto& [index, c] : base[i].others) scale = std::max(scale, std::fabs(c));
      const double difference = -(plus[i].l - minus[i].l) / (2.0 * h);
      EXPECT_NEAR(coefficient, difference,
                  1e-6 * std::max(std::fabs(coefficient), std::fabs(difference)) + 1e-8 * scale)
          << label << " row " << i << " unknown " << u;
    }
  }
}

class ObservationPartials : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    build_network();
  }

  // Two stations, three targets and one lump epoch:
  // S1 a tracker with a distance-meter calibration, free coordinates (x weighted)
  // and free rotations, in the lump; S2 a fixed theodolite with a weighted rx, a
  // fixed ry and a free rz; T1 and T2 in the lump, T3 outside it with a weighted
  // height.
  void build_network() {
    const int s1 = net_.add_station("S1", 0.3, -0.2, 1.5);
    const int s2 = net_.add_station("S2", 12.0, 8.5, 1.2);
    const int t1 = net_.add_target("T1", 5.1, 7.3, 2.2);
    const int t2 = net_.add_target("T2", 9.4, -3.1, 0.8);
    const int t3 = net_.add_target("T3", -4.2, 6.6, 3.9);
    for (int p : {t1, t2, t3, s1}) net_.free_coordinates(p, {0, 1, 2});
    for (int k = 0; k < 3; ++k) net_.free_rotation(s1, k);
    net_.free_rotation(s2, 0);
    net_.free_rotation(s2, 2);
    net_.free_calibration(s1);

    const double xex1[5] = {0.01, -0.02, 0.3, 0.002, 1.00003};
    const double xex2[5] = {0.004, -0.003, -1.2, 0.0, 1.0};
    std::copy(xex1, xex1 + 5, net_.point(s1).xex);
    std::copy(xex2, xex2 + 5, net_.point(s2).xex);

    engine_point& S1 = net_.point(s1);
    S1.defdatum[0] = -1;
    S1.sxpt[0] = 0.004;
    S1.x0[0] = S1.xpt[0] + 0.0031;
    engine_point& S2 = net_.point(s2);
    S2.defdatum[3] = -1;
    S2.sxex[0] = 0.001;
    S2.e0[0] = S2.xex[0] + 0.0005;
    engine_point& T3 = net_.point(t3);
    T3.defdatum[2] = -1;
    T3.sxpt[2] = 0.0;  // a zero sigma weighs with the fixed factor
    T3.x0[2] = T3.xpt[2] - 0.002;

    const double params[7] = {0.01, -0.02, 0.005, 0.001, -0.002, 0.003, 1.0002};
    const int lump = net_.add_lump(7, 1, 1, 2, params);
    for (int p : {s1, t1, t2}) net_.point(p).lump = lump;

    using N = test_network;
    net_.observe(N::distance, s1, t1, 0, 0.0005).typ = 1;
    net_.observe(N::distance, s1, t2, 0, 0.0005, 2).typ = 1;  // both ends moved
    net_.observe(N::distance, t1, t3, 0, 0.0005, 2);          // from end moved
    net_.observe(N::distance, t3, t2, 0, 0.0005, 2);          // to end moved
    net_.observe(N::distance, s1, t1, 0, 0.0005, 5).typ = 1;  // epoch outside the lump
    net_.observe(N::distance, s2, t3, 0, 0.0005);

    net_.observe(N::height_difference, s1, t3, 0, 0.001);
    net_.observe(N::height_difference, t1, t2, 0, 0.001).h1 = 1.55;
    net_.observe(N::height_difference, s2, t1, 0, 0.001).h2 = 0.3;

    for (N::kind k : {N::horizontal, N::vertical}) {
      net_.observe(k, s1, t1, 0, 0.0003);
      net_.observe(k, s1, t2, 0, 0.0003, 2);
      net_.observe(k, s1, t3, 0, 0.0003);
      net_.observe(k, s2, t1, 0, 0.0003);
      net_.observe(k, s2, t3, 0, 0.0003);
      net_.observe(k, s2, t2, 0, 0.0003, 2);
      net_.observe(k, s1, t3, 0, 0.0003);  // back at S1: its rotation is built again
    }
    run_->sigma_dist = 1.2;
    run_->sigma_difh = 0.8;
    run_->sigma_dir1 = 1.1;
    run_->sigma_dir2 = 0.9;
  }

  // Observed values = the independent model plus small, distinct misclosures.
  void observe_near_model() {
    const solution_setup setup = net_.setup(*run_);
    auto fill = [&](engine_observation* obs, int count, auto model) {
      for (int i = 0; i < count; ++i) obs[i].val = model(setup, obs[i]) + 0.0001 * (i + 1);
    };
    fill(setup.dist, setup.ndist, model_distance);
    fill(setup.difh, setup.ndifh, model_height_difference);
    fill(setup.dir1, setup.ndir1, model_horizontal);
    fill(setup.dir2, setup.ndir2, model_vertical);
  }
};

TEST_F(ObservationPartials, EveryCoefficientIsThePartialDerivativeOfItsRow) {
  observe_near_model();
  const struct {
    row_routine routine;
    const char* label;
  } groups[] = {
      {&row_recorder::norm_dist, "distances"},
      {&row_recorder::norm_difh, "height differences"},
      {&row_recorder::norm_dir1, "horizontal directions"},
      {&row_recorder::norm_dir2, "vertical directions"},
      {&row_recorder::norm_weight, "weighted values"},
      {&row_recorder::norm_lump, "lump conditions"},
  };
  for (const auto& group : groups) expect_partials(net_, *run_, group.routine, group.label);
}

TEST_F(ObservationPartials, MisclosuresFollowTheIndependentModel) {
  observe_near_model();
  const solution_setup setup = net_.setup(*run_);
  const struct {
    row_routine routine;
    const engine_observation* obs;
    int count;
    double type_sigma;
  } groups[] = {
      {&row_recorder::norm_dist, setup.dist, setup.ndist, run_->sigma_dist},
      {&row_recorder::norm_difh, setup.difh, setup.ndifh, run_->sigma_difh},
      {&row_recorder::norm_dir1, setup.dir1, setup.ndir1, run_->sigma_dir1},
      {&row_recorder::norm_dir2, setup.dir2, setup.ndir2, run_->sigma_dir2},
  };
  for (const auto& group : groups) {
    const std::vector<recorded_row> rows = rows_of(net_, *run_, group.routine);
    ASSERT_EQ(static_cast<std::size_t>(group.count), rows.size());
    for (int i = 0; i < group.count; ++i) {
      // Every observation was made 0.0001 * (i + 1) above its model value.
      const double w = group.type_sigma / group.obs[i].sval;
      EXPECT_NEAR(w * 0.0001 * (i + 1), rows[i].l, 1e-9 * w) << "row " << i;
    }
  }
}


// Image coordinates of a pinhole camera without distortion: c u_a / u2 over the
// pixel size, from the principal point, u being the point in the camera frame.
double pinhole(const solution_setup& setup, const engine_observation& obs, int axis) {
  const engine_camera& cam = setup.cams[obs.typ];
  const vec3 u = in_station_frame(setup, obs);
  const double pixel = axis == 0 ? cam.pixel_x : cam.pixel_y;
  return cam.param[0] * u[axis] / (u[2] * pixel) + (axis == 0 ? cam.cx : cam.cy);
}

// Two cameras over four object points: S1 holds images of both cameras, S2 of
// the first; every coordinate, rotation and camera parameter is an unknown.
class ImagePartials : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    const int s1 = net_.add_station("S1", 0.4, -0.3, 10.0);
    const int s2 = net_.add_station("S2", 6.0, 1.0, 9.0);
    const double targets[4][3] = {{-2.0, 1.5, 0.3}, {3.5, -2.5, 1.8}, {5.0, 4.0, 0.0},
                                  {1.0, 0.5, 2.2}};
    std::vector<int> points;
    for (int t = 0; t < 4; ++t)
      points.push_back(net_.add_target("T" + std::to_string(t + 1), targets[t][0],
                                       targets[t][1], targets[t][2]));
    for (int p : points) net_.free_coordinates(p, {0, 1, 2});
    const double angles[2][3] = {{0.05, -0.03, 0.4}, {-0.04, 0.06, -1.1}};
    for (int s : {s1, s2}) {
      net_.free_coordinates(s, {0, 1, 2});
      for (int k = 0; k < 3; ++k) {
        net_.point(s).xex[k] = angles[s][k];
        net_.free_rotation(s, k);
      }
    }
    const double params[camera_param_count] = {20.0};
    const int c1 = net_.add_camera("C1", 0.006, 0.0065, 2000.0, 1500.0, params);
    const int c2 = net_.add_camera("C2", 0.009, 0.008, 1200.0, 900.0, params);
    net_.camera(c2).param[0] = 35.0;
    for (int c : {c1, c2})
      for (int k = 0; k < camera_param_count; ++k) net_.free_camera_parameter(c, k);
    for (int p : points) net_.observe_image(c1, s1, p, 0.0, 0.0, 0.5, 0.7);
    for (int p : points) net_.observe_image(c2, s1, p, 0.0, 0.0, 0.5, 0.5);
    for (int p : points) net_.observe_image(c1, s2, p, 0.0, 0.0, 1.0, 2.0);
    run_->sigma_photo = 1.5;
  }

  // Observed = the pinhole model plus 0.1 (i + 1) pixels on u and 0.2 (i + 1) on v.
  void observe_near_model() {
    const solution_setup setup = net_.setup(*run_);
    for (int i = 0; i < setup.nobsuv; ++i) {
      setup.obsu[i].val = pinhole(setup, setup.obsu[i], 0) + 0.1 * (i + 1);
      setup.obsv[i].val = pinhole(setup, setup.obsv[i], 1) + 0.2 * (i + 1);
    }
  }
};

TEST_F(ImagePartials, WithoutDistortionRowsFollowThePinholeModel) {
  observe_near_model();
  const solution_setup setup = net_.setup(*run_);
  const std::vector<recorded_row> rows = rows_of(net_, *run_, &row_recorder::norm_photo);
  ASSERT_EQ(static_cast<std::size_t>(2 * setup.nobsuv), rows.size());
  for (int i = 0; i < setup.nobsuv; ++i) {
    // Each row weighs with the image sigma factor over the coordinate's own sigma.
    const double wu = run_->sigma_photo / setup.obsu[i].sval;
    const double wv = run_->sigma_photo / setup.obsv[i].sval;
    EXPECT_NEAR(wu * 0.1 * (i + 1), rows[2 * i].l, 1e-9) << "u of pair " << i;
    EXPECT_NEAR(wv * 0.2 * (i + 1), rows[2 * i + 1].l, 1e-9) << "v of pair " << i;
  }
  expect_partials(net_, *run_, &row_recorder::norm_photo, "image coordinates");
}

TEST_F(ImagePartials, CameraParametersArePartialDerivativesUnderDistortion) {
  const double distortion[camera_param_count] = {0.0,  0.01, -0.02, 1e-4, -2e-4,
                                                 1e-4, -1e-6, 1e-8, 1e-5, -2e-5};
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k < camera_param_count; ++k) net_.camera(c).param[k] = distortion[k];
  observe_near_model();
  // The focal length and the geometry enter the distortion too, which their
  // coefficients leave out: only the other camera parameters are exact.
  std::vector<int> exact;
  for (int c = 0; c < 2; ++c)
    for (int k = 1; k < camera_param_count; ++k)
      exact.push_back(net_.coordinate_unknowns() + net_.camera(c).status[k]);
  expect_partials(net_, *run_, &row_recorder::norm_photo, "distortion", [&](int unknown) {
    return std::find(exact.begin(), exact.end(), unknown) != exact.end();
  });
}

TEST_F(ImagePartials, APointInTheCameraPlaneLosesOnlyItsPair) {
  // S2 moves to the origin looking along its z axis; T2 lies exactly 1e-7 off
  // the plane through its centre, and T3 well off it.
  engine_point& S2 = net_.point(1);
  S2.xpt[2] = 0.0;
  for (int k = 0; k < 3; ++k) S2.xex[k] = 0.0;
  net_.point(3).xpt[2] = 1e-7;
  net_.point(4).xpt[2] = 0.5;
  row_recorder solver(net_.setup(*run_));
  solver.norm_photo();
  // Pair 9 (S2 to T2) is left out; the pairs after it keep their rows.
  EXPECT_EQ(2, solver.skipped_rows(kind_image));
  EXPECT_EQ(2, solver.skipped_rows());
  EXPECT_EQ(2u * 12 - 2, solver.rows.size());
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("image_coor: third local delta too small\n"
                                            "norm_photo: Pb in image_coor at obs 9\n"));
  EXPECT_EQ(listing.find("image_coor:"), listing.rfind("image_coor:"));
}

}  // namespace
}  // namespace engine_test
