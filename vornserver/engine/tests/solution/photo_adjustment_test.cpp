// Whole runs of a photogrammetric project: three camera stations over twenty
// object points, error-free image coordinates, approximate values off the truth.

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/solution.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

using vec3 = std::array<double, 3>;

// Camera frame vector M^T d, M = Rx(a1) Ry(a2) Rz(a3) multiplied out here.
vec3 camera_frame(const vec3& angles, const vec3& d) {
  const double c1 = std::cos(angles[0]), s1 = std::sin(angles[0]);
  const double c2 = std::cos(angles[1]), s2 = std::sin(angles[1]);
  const double c3 = std::cos(angles[2]), s3 = std::sin(angles[2]);
  const double M[3][3] = {{c2 * c3, c2 * s3, -s2},
                          {s1 * s2 * c3 - c1 * s3, c1 * c3 + s1 * s2 * s3, s1 * c2},
                          {s1 * s3 + c1 * s2 * c3, c1 * s2 * s3 - s1 * c3, c1 * c2}};
  vec3 u{};
  // The sum runs over the first index of M, which applies the transpose. Swapping the indices
  // would rotate the wrong way and give a different image.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) u[k] += M[j][k] * d[j];
  return u;
}

// The camera behind the generated image files. SetUp starts the engine 0.3 off in focal length and
// at zero principal point offsets, so all three values have to be recovered. Unequal pixel sizes
// and image sides make a mix-up of the two axes show.
struct camera_truth {
  double focal = 24.0;  // mm
  double x0 = 0.05, y0 = -0.03;
  double pixel_x = 0.006, pixel_y = 0.0055;
  int npixel_x = 6000, npixel_y = 4000;
};

// SetUp builds one project from known truth: the image files come from the true values, the
// project entries from shifted ones. Each test then sets istat and constructs its own engine on
// run_.
class PhotoAdjustment : public EngineTest {
protected:
  static constexpr int points = 20;
  // Four corners and the middle of the grid are control points.
  static bool control(int t) { return t == 0 || t == 4 || t == 12 || t == 15 || t == 19; }
  static constexpr int stations = 3;

  void SetUp() override {
    EngineTest::SetUp();
    // The trailing 1 and stations match the single edit_cam entry and the three edit_image entries
    // filled below.
    ASSERT_EQ(0, run_.projectalloc(stations, points, 0, 0, 0, 0, 0, 0, 1, stations));
    run_.photo = 1;
    run_.dim = 3;
    run_.itermax = 20;
    run_.valstop = 1e-7;
    run_.sigma_photo = 1.0;
    for (int t = 0; t < points; ++t) {
      // Five columns by four rows, with uneven heights. Point t = 8 lies at 4 * 3 = 12, 5 * 1 = 5
      // and 0.7 * (56 % 6) = 1.4. Height differences help to separate the focal length from the
      // camera distance.
      truth_points_[t] = {4.0 * (t % 5), 5.0 * (t / 5), 0.7 * ((t * 7) % 6)};
      // Free points start a few centimetres off.
      const double off = control(t) ? 0.0 : 0.03 * ((t % 3) - 1) + 0.02;
      // The shift is -0.01, 0.02 or 0.05 for free points, depending on t % 3, and zero for control
      // points, which have to sit exactly on the truth because they are not adjusted.
      target(run_, t, ("P" + std::to_string(t + 1)).c_str(), truth_points_[t][0] + off,
             truth_points_[t][1] - off, truth_points_[t][2] + 0.5 * off);
      // Minus one holds a coordinate fixed. Five control points leave 15 free ones, which gives
      // the 45 point unknowns counted further down.
      if (control(t)) run_.edit_tar[t].d1 = run_.edit_tar[t].d2 = run_.edit_tar[t].d3 = -1;
    }
    truth_stations_ = {{{-4.0, -3.0, 30.0}, {22.0, -2.0, 32.0}, {9.0, 24.0, 29.0}}};
    truth_angles_ = {{{0.06, -0.08, 0.3}, {-0.05, 0.09, -0.7}, {0.1, 0.02, 2.0}}};
    edit_cam& cam = run_.edit_cam[0];
    cam.use = 1;
    set_name(cam.name, "C1");
    cam.npixel_x = camera_.npixel_x;
    cam.npixel_y = camera_.npixel_y;
    cam.pixel_x = camera_.pixel_x;
    cam.pixel_y = camera_.pixel_y;
    // Only the first three parameters, focal length and the two principal point offsets, are
    // estimated; the tests expect nparam to be 3 because of this. The others stay fixed at -1, in
    // line with images generated without distortion.
    for (int k = 0; k < camera_param_count; ++k) cam.status[k] = k < 3 ? 1 : -1;
    cam.param[0] = camera_.focal + 0.3;  // principal point offsets start at 0

    for (int s = 0; s < stations; ++s) {
      const std::string name = "S" + std::to_string(s + 1);
      const vec3& x = truth_stations_[s];
      // Positions start up to 0.2 off and angles up to 0.02 rad off, near enough for the iteration
      // to converge within itermax steps.
      station(run_, s, name.c_str(), x[0] + 0.2, x[1] - 0.15, x[2] + 0.1);
      run_.edit_sta[s].X1rot = truth_angles_[s][0] + 0.01;
      run_.edit_sta[s].X2rot = truth_angles_[s][1] - 0.01;
      run_.edit_sta[s].X3rot = truth_angles_[s][2] + 0.02;
      const std::string file = "image" + std::to_string(s + 1) + ".txt";
      // The file has to exist before a test calls vornstart, and image.file must carry the same
      // name. The blunder test rewrites the first file after SetUp for this reason.
      write_image_file(file, s);
      edit_image& image = run_.edit_image[s];
      image.kind = 1;
      set_name(image.file, file);
      set_name(image.station, name);
      set_name(image.camera, "C1");
    }
  }

  // The image coordinates station s sees, from the collinearity of a camera
  // with principal point offsets and no distortion.
  void write_image_file(const std::string& file, int s) {
    std::ofstream out(file);
    for (int t = 0; t < points; ++t) {
      vec3 d;
      for (int k = 0; k < 3; ++k) d[k] = truth_points_[t][k] - truth_stations_[s][k];
      const vec3 u = camera_frame(truth_angles_[s], d);
      // Metric image coordinates lose the principal point offset, are divided by the pixel size
      // and are moved to an origin at the image corner. A point on the camera axis (u[0] = u[1] =
      // 0) gets U = -0.05 / 0.006 + 3000 = 2991.67 and V = 0.03 / 0.0055 + 2000 = 2005.45.
      const double U = (camera_.focal * u[0] / u[2] - camera_.x0) / camera_.pixel_x +
                       camera_.npixel_x / 2.0;
      const double V = (camera_.focal * u[1] / u[2] - camera_.y0) / camera_.pixel_y +
                       camera_.npixel_y / 2.0;
      char line[96];
      // The name fills eight columns, which the blunder test relies on when it skips them. Nine
      // decimals of a pixel keep the rounding far below the tolerances of expect_truth.
      std::snprintf(line, sizeof line, "%-8s %.9f %.9f\n", ("P" + std::to_string(t + 1)).c_str(),
                    U, V);
      out << line;
    }
  }

  // Compares the adjusted points, stations, rotations and camera with the truth. In engine.points
  // the stations come first, so target t is found at stations + t.
  void expect_truth(const vorn& engine, const char* label) {
    for (int t = 0; t < points; ++t)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(truth_points_[t][k], engine.points[stations + t].xpt[k], 1e-6)
            << label << " point " << t << " axis " << k;
    for (int s = 0; s < stations; ++s)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(truth_stations_[s][k], engine.points[s].xpt[k], 1e-6) << label;
        // Angles get a tighter bound than positions: at about 30 units of distance, 1e-8 rad moves
        // a ray by only 3e-7.
        EXPECT_NEAR(truth_angles_[s][k], engine.points[s].xex[k], 1e-8) << label;
      }
    const engine_camera& cam = engine.cams[0];
    EXPECT_NEAR(camera_.focal, cam.param[0], 1e-7) << label;
    EXPECT_NEAR(camera_.x0, cam.param[1], 1e-7) << label;
    EXPECT_NEAR(camera_.y0, cam.param[2], 1e-7) << label;
  }

  project run_{&feedback_, "photo.inp"};
  std::array<vec3, points> truth_points_;
  std::array<vec3, stations> truth_stations_;
  std::array<vec3, stations> truth_angles_;
  camera_truth camera_;
};

TEST_F(PhotoAdjustment, ReachesTheTruthWithEitherLeastSquaresSolver) {
  // The solver is chosen through a pointer to member function, so the same checks run on both
  // drivers. Gauss-Jordan is run with statistics only.
  const struct {
    int istat;
    int (vorn::*driver)();
    const char* label;
  } runs[] = {{0, &vorn::vornL2, "compact, adjustment only"},
              {1, &vorn::vornL2, "compact, with statistics"},
              {1, &vorn::vornjordan, "Gauss-Jordan, with statistics"}};
  for (const auto& r : runs) {
    run_.istat = r.istat;
    vorn engine(&run_);
    ASSERT_EQ(0, engine.vornstart()) << r.label;
    // One observation record per image point, 3 * 20 = 60, each with a u and a v row.
    ASSERT_EQ(stations * points, engine.nobsuv) << r.label;
    ASSERT_EQ(3, engine.cams[0].nparam) << r.label;
    ASSERT_EQ(0, (engine.*r.driver)()) << r.label;
    expect_truth(engine, r.label);
    // 120 image coordinates, 45 point, 9 station, 9 rotation and 3 camera unknowns.
    ASSERT_NE(nullptr, engine.temp_res);
    // 120 rows less 66 unknowns. The control points fix position, orientation and scale, so no
    // datum defect changes the count.
    EXPECT_EQ(54, engine.temp_res->dof) << r.label;
    const std::string listing = listing_text(run_);
    // Without statistics the run lists photo coordinates and writes the rejects file. The
    // remaining checks concern the statistics output, so this run skips them.
    if (r.istat == 0) {
      EXPECT_NE(std::string::npos, listing.find("photo coordinates (pixel and 1/1000th unit)"));
      EXPECT_NE(std::string::npos, read_file("rejects").find("\nCamera information\n"));
      continue;
    }
    EXPECT_NE(std::string::npos, listing.find("\nvariance component for photo "));
    EXPECT_NE(std::string::npos, listing.find("\nphoto coordinates residuals in pixels\n"));
    // The redundancy numbers of the image rows (pixels, unit weight) add up to
    // the degree of freedom, and none lies outside [0, 1].
    double redundancy = 0.0;
    for (int i = 0; i < engine.nobsuv; ++i) {
      for (const engine_observation* obs : {&engine.obsu[i], &engine.obsv[i]}) {
        // sres is the square root of the redundancy number here, hence the bound on sres itself
        // and the square in the sum.
        EXPECT_LE(obs->sres, 1.0 + 1e-12);
        EXPECT_NEAR(0.0, obs->res, 1e-6);
        redundancy += obs->sres * obs->sres;
      }
    }
    EXPECT_NEAR(54.0, redundancy, 1e-6) << r.label;
  }
}

// A run of image coordinates alone hands its statistics on in the results
// record, as its standard deviations there are scaled by them.
TEST_F(PhotoAdjustment, ResultsRecordCarriesTheStatisticsOfAnImagesOnlyRun) {
  for (const int istat : {0, 1}) {
    run_.istat = istat;
    double sigma0 = 0.0, s0post = 0.0;
    {
      // The inner block destroys the engine before the results record is read, so the record has
      // to outlive it in the project. The two sigmas are copied out first for the comparison.
      vorn engine(&run_);
      ASSERT_EQ(0, engine.vornstart());
      ASSERT_EQ(0, engine.vornL2());
      ASSERT_NE(nullptr, engine.temp_res);
      sigma0 = engine.sigma0;
      s0post = engine.temp_res->s0post;
    }
    ASSERT_NE(nullptr, run_.runresults) << istat;
    EXPECT_EQ(54, run_.runresults->dof) << istat;
    EXPECT_GT(sigma0, 0.0);
    // Exact equality is intended: the record has to carry the same number, not one computed again.
    EXPECT_EQ(sigma0, run_.runresults->s0) << istat;
    EXPECT_EQ(s0post, run_.runresults->s0post) << istat;
  }
}

TEST_F(PhotoAdjustment, DataSnoopingFindsABlunderInAnImage) {
  // Three pixels too much on u of P8 in the first image (its eighth pair).
  std::ifstream in("image1.txt");
  std::string text, line;
  for (int t = 0; std::getline(in, line); ++t) {
    if (t == 7) {
      char moved[96];
      double u = 0.0, v = 0.0;
      // Reading starts behind the eight name columns, so the digit in P8 is not taken for a
      // coordinate.
      ASSERT_EQ(2, std::sscanf(line.c_str() + 8, "%lf %lf", &u, &v));
      std::snprintf(moved, sizeof moved, "%-8s %.9f %.9f", "P8", u + 3.0, v);
      line = moved;
    }
    text += line + "\n";
  }
  // The input is closed before the same file is opened for writing. The temporary output stream
  // closes at the end of its statement, so the engine finds the complete new text.
  in.close();
  std::ofstream("image1.txt") << text;

  run_.istat = 1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.vornstart());
  ASSERT_EQ(0, engine.vornL2());
  int largest = -1;
  double largest_z = 0.0;
  // Even i stands for the u row and odd i for the v row of pair i / 2. A row with zero sres has no
  // standardised residual and counts as 0, which avoids a division by zero.
  for (int i = 0; i < 2 * engine.nobsuv; ++i) {
    const engine_observation& obs = i % 2 == 0 ? engine.obsu[i / 2] : engine.obsv[i / 2];
    const double z = obs.sres > 0.0 ? std::fabs(obs.res / obs.sres) : 0.0;
    if (z > largest_z) largest_z = z, largest = i;
  }
  // Index 14 is the u row of the eighth pair, the very coordinate that was moved.
  EXPECT_EQ(2 * 7, largest);
  int a = 0, n = 0, b = 0, c = 0, d = 0;
  vorn::flagdecode(engine.obsu[7].flags, a, n, b, c, d);
  EXPECT_EQ(1, n);  // flagged by the normal test
  // Only a lower bound, since least squares spreads part of a blunder over other residuals, which
  // may be flagged too.
  EXPECT_LE(1, engine.temp_res->types[kind_image].nnorm);
  EXPECT_EQ(0, engine.temp_res->types[kind_image].chi2);  // never run for images
  const std::string listing = listing_text(run_);
  const std::size_t table = listing.find("\nphoto coordinates residuals in pixels\n");
  ASSERT_NE(std::string::npos, table);
  // Searching from the table heading onwards keeps an earlier mention of the same station and
  // point from satisfying the check.
  EXPECT_NE(std::string::npos, listing.find("\nS1 P8 ", table));
  EXPECT_NE(std::string::npos, listing.find("\nhistogram of photo coordinates residuals\n", table));
}

TEST_F(PhotoAdjustment, TheL1NormRefusesImageCoordinates) {
  run_.istat = -1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.vornstart());
  // The start succeeds; the refusal comes from the L1 driver itself, as a return code and a line
  // in the listing.
  EXPECT_EQ(-2, engine.vornL1());
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("prepare: the L1 adjustment takes no image coordinates"));
}

}  // namespace
}  // namespace engine_test
