// The close-range photo check: quartic roots, camera angles, and a camera
// resected from the points of "closephoto.in".

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "precheck_support.h"
#include "project/closephoto.h"
#include "project/listing.h"

namespace engine_test {
namespace {

TEST(SolveQuartic, FindsEveryRealRoot) {
  // Turns chosen roots into coefficients, so the expected answer is known in advance. The roots 1,
  // 2, 3, 4 give -10, 35, -50, 24.
  auto expanded = [](std::array<double, 4> r) {
    // (t - r0)(t - r1)(t - r2)(t - r3) as t^4 + a t^3 + b t^2 + c t + d.
    return std::array<double, 4>{
        -(r[0] + r[1] + r[2] + r[3]),
        r[0] * r[1] + r[0] * r[2] + r[0] * r[3] + r[1] * r[2] + r[1] * r[3] + r[2] * r[3],
        -(r[0] * r[1] * r[2] + r[0] * r[1] * r[3] + r[0] * r[2] * r[3] + r[1] * r[2] * r[3]),
        r[0] * r[1] * r[2] * r[3]};
  };
  // The special cases aim at terms that vanish after the shift by the mean root. Roots 1 to 4 have
  // mean 2.5 and become -1.5, -0.5, 0.5, 1.5, a polynomial in even powers. For t^4 + t - 2 only
  // the root 1 is listed; the other real one is checked by its residual.
  const struct {
    const char* name;
    std::array<double, 4> coefficients;
    int count;
    std::vector<double> known;
  } cases[] = {
      {"four spread roots", expanded({-1.5, 0.5, 2.0, 7.0}), 4, {-1.5, 0.5, 2.0, 7.0}},
      {"symmetric roots (no odd term once depressed)",
       expanded({1.0, 2.0, 3.0, 4.0}),
       4,
       {1.0, 2.0, 3.0, 4.0}},
      {"t^4 + t - 2 (no square term once depressed)", {0.0, 0.0, 1.0, -2.0}, 2, {1.0}},
      {"t^4 + 1", {0.0, 0.0, 0.0, 1.0}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [a, b, cc, d] = c.coefficients;
    double roots[4];
    const int count = solve_quartic(a, b, cc, d, roots);
    // Must stop the test on a mismatch, since roots is not initialised and the loops read count
    // elements of it.
    ASSERT_EQ(c.count, count);
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(0.0, (((roots[i] + a) * roots[i] + b) * roots[i] + cc) * roots[i] + d, 1e-9);
    // Searches by value, so the order in which the solver delivers the roots does not matter.
    for (double known : c.known)
      EXPECT_TRUE(std::any_of(roots, roots + count, [known](double r) {
        return std::fabs(r - known) < 1e-9;
      })) << known;
  }
}

// R of omega, phi, kappa, written out from the camera model.
void camera_rotation(double o, double p, double k, double r[3][3]) {
  const double co = std::cos(o), so = std::sin(o), cp = std::cos(p), sp = std::sin(p),
               ck = std::cos(k), sk = std::sin(k);
  const double rows[3][3] = {{cp * ck, co * sk + so * sp * ck, so * sk - co * sp * ck},
                             {-cp * sk, co * ck - so * sp * sk, so * ck + co * sp * sk},
                             {sp, -so * cp, co * cp}};
  std::copy(&rows[0][0], &rows[0][0] + 9, &r[0][0]);
}

TEST(PhotoAngles, RoundTripIncludingNearlyVerticalPhi) {
  for (const std::array<double, 3> angles :
       {std::array{0.1, 0.2, 0.3}, std::array{0.4, 1.5, -0.6}, std::array{0.4, -1.55, 2.0}}) {
    // At phi 1.5 the cosine is about 0.07, at -1.55 about 0.02. The elements holding omega or
    // kappa times that cosine become small, which is where precision is easily lost.
    double r[3][3];
    camera_rotation(angles[0], angles[1], angles[2], r);
    // No tested angle is near 9, so an output left unset fails the comparison.
    double o = 9.0, p = 9.0, k = 9.0;
    ASSERT_EQ(0, photo_angles(r, o, p, k));
    EXPECT_NEAR(angles[0], o, 1e-9);
    EXPECT_NEAR(angles[1], p, 1e-9);
    EXPECT_NEAR(angles[2], k, 1e-9);
  }
}

using ClosePhoto = EngineTest;

TEST_F(ClosePhoto, InputsWithoutEnoughToComputeSaySo) {
  const struct {
    const char* input;  // null: no input file
    const char* output;
  } cases[] = {
      {nullptr, "No input file\n"},
      {"", "No focal length on line 1\n"},
      {"focal 50\n1 0 0 0 0 0\n", "No focal length on line 1\n"},
      {"50\n1 0 0 0 0 0\n2 1 0 0 1\n\n3 1 1 0 1 1\n",
       "f=   50.000\nSkipped line 3: not a point\nn=2\nOnly 2 targets\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input ? c.input : "no file");
    std::filesystem::remove("closephoto.in");
    if (c.input) std::ofstream("closephoto.in") << c.input;
    {
      // The inner block destroys job before its output file is read back.
      closephoto job("closephoto.out");
      ASSERT_TRUE(job.ready());
      // Insufficient input still returns 0; the text in the output file is the only sign of it.
      EXPECT_EQ(0, job.compute("closephoto.in"));
    }
    EXPECT_EQ(c.output, read_file("closephoto.out"));
  }
}

class PhotoCheck : public EngineTest {
protected:
  // One image taken from station S1 (sel `station_sel`) with camera CAM.
  project& build(int photo, int station_sel) {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    EXPECT_EQ(0, run_->projectalloc(1, 0, 0, 0, 0, 0, 0, 0, 1, 1));
    run_->photo = photo;
    put_station(*run_, 0, {"S1", {0.0, 0.0, 0.0}}, 0, station_sel);
    run_->edit_cam[0].use = 1;
    set_name(run_->edit_cam[0].name, "CAM");
    run_->edit_image[0].kind = 2;
    set_name(run_->edit_image[0].file, "img1.txt");
    // The image refers to its station and camera by name, not by index, so these strings must
    // match the rows above.
    set_name(run_->edit_image[0].station, "S1");
    set_name(run_->edit_image[0].camera, "CAM");
    return *run_;
  }
  std::unique_ptr<project> run_;
};

TEST_F(PhotoCheck, ProjectWithoutPhotosWritesNothing) {
  project& run = build(0, 2);
  // Taken before the check, so the later comparison shows that the check added nothing to the
  // listing.
  const std::string header = listing_text(run);
  testing::internal::CaptureStdout();
  run.check_photo();
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(header, listing_text(run));
  EXPECT_TRUE(feedback_.lines().empty());
  EXPECT_FALSE(std::filesystem::exists("closephoto.out"));
}

TEST_F(PhotoCheck, ImageWithoutStationOrCameraIsReported) {
  project& run = build(1, 2);
  set_name(run.edit_image[0].station, "S9");
  // The camera row keeps its matching name, yet an unused row does not count as a camera.
  run.edit_cam[0].use = 0;
  testing::internal::CaptureStdout();
  run.check_photo();
  EXPECT_EQ("\ncheck_photo: TO DO\n", testing::internal::GetCapturedStdout());
  // A missing station does not end the check: the camera is still looked up and reported.
  EXPECT_EQ((std::vector<std::string>{"check_photo: no station for image 0\n",
                                      "check_photo: no camera for image 0\n"}),
            feedback_.lines());
  EXPECT_NE(std::string::npos,
            listing_text(run).find("image 0  with station S9  and camera CAM\n"
                                   "file: img1.txt with coordinate system is 2\n"));
}

TEST_F(PhotoCheck, CameraIsResectedFromFourPoints) {
  const double f = 50.0;
  // The centre lies about 30 below the object points, so q[2] stays well away from zero in the
  // divisions below.
  const double centre[3] = {1.5, -2.0, -30.0};
  const double angles[3] = {0.1, -0.05, 0.3};
  double r[3][3];
  camera_rotation(angles[0], angles[1], angles[2], r);
  const double object[4][3] = {
      {-8.0, -6.0, 0.5}, {9.0, -5.0, 2.0}, {7.0, 8.0, 0.0}, {-6.0, 7.0, 4.0}};
  std::string input = format_text("%.1f\n", f);
  for (int i = 0; i < 4; ++i) {
    double q[3];
    // Moves the point into the camera frame: the offset from the centre, multiplied by the
    // rotation. Dividing by q[2] and scaling by f then gives the image coordinates.
    for (int k = 0; k < 3; ++k)
      q[k] = r[k][0] * (object[i][0] - centre[0]) + r[k][1] * (object[i][1] - centre[1]) +
             r[k][2] * (object[i][2] - centre[2]);
    // Twelve decimals keep the rounding of the text far below the 1e-6 demanded of the result. The
    // carriage returns make the reader cope with both kinds of line end.
    input += format_text("%d %.12f %.12f %.12f %.12f %.12f\r\n", i + 1, object[i][0], object[i][1],
                         object[i][2], f * q[0] / q[2], f * q[1] / q[2]);
    if (i == 1) input += "3 not a point\n";
  }
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // check_photo reads it.
  std::ofstream("closephoto.in") << input;

  project& run = build(1, 2);
  testing::internal::CaptureStdout();
  run.check_photo();
  EXPECT_EQ("\ncheck_photo: TO DO\nmust compute approx for station: S1\n",
            testing::internal::GetCapturedStdout());
  const std::string out = read_file("closephoto.out");
  // The bad line is left out of the count: five lines follow the focal length, but n is 4.
  EXPECT_EQ(0u, out.find("f=   50.000\nSkipped line 4: not a point\nn=4\n")) << out;
  const std::vector<double> found = numbers_after(out, "o,p,k:  ", 0);
  ASSERT_EQ(3u, found.size()) << out;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(angles[k], found[k], 1e-6) << k;
  const std::vector<double> position = numbers_after(out, "X,Y,Z: ", 0);
  ASSERT_EQ(3u, position.size()) << out;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], position[k], 1e-6) << k;
  EXPECT_EQ(2, run.edit_sta[0].sel);  // the check changes nothing
}

}  // namespace
}  // namespace engine_test
