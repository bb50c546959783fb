// Cameras, images and image coordinate files entering a run.

#include <fstream>
#include <string>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/image_lines.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Binary mode keeps the bytes as given, so the "\r\n" in one test reaches the parser unchanged. An
// existing file is replaced, and the temporary stream closes at the end of the statement, so the
// text is on disk before the engine opens the file.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Stations S1 (used) and S2 (not used), targets P1, P1234567, P3, P4 and P5
// (not used), camera C1 and one image taken with it from S1, its coordinates
// in "img1.txt".
class PhotoInput : public EngineTest {
protected:
  // Fills the rows for one camera and one image, although projectalloc is given 2 for the cameras.
  // The second camera row stays unfilled, which is why the tests expect ncam to be 1 until one of
  // them fills that row as well.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(2, 5, 0, 0, 0, 0, 0, 0, 2, 1));
    run_.photo = 1;
    run_.dim = 3;
    // The sigma a pair falls back on when its line gives none. It differs from the sigmas written
    // in the test files, so the source of a value can be told from the result.
    run_.sigma_photo = 0.8;
    station(run_, 0, "S1", 0.0, 0.0, 10.0);
    station(run_, 1, "S2", 5.0, 0.0, 10.0);
    run_.edit_sta[1].sel = 0;
    const char* names[] = {"P1", "P1234567", "P3", "P4", "P5"};
    for (int t = 0; t < 5; ++t) target(run_, t, names[t], t, 1.0, 0.0);
    run_.edit_tar[4].sel = 0;
    camera(0, "C1", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    image(0, "img1.txt", "S1", "C1");
  }

  // Fills row i with values chosen to expose mix-ups: the two pixel sizes differ, and param[k] is
  // 20.0 for k = 0 and 0.001 * k after that, so param[9] is 0.009 and a shifted or swapped
  // parameter shows.
  void camera(int i, const char* name, std::array<int, camera_param_count> status) {
    edit_cam& row = run_.edit_cam[i];
    row.use = 1;
    set_name(row.name, name);
    row.npixel_x = 4001;
    row.npixel_y = 3000;
    row.pixel_x = 0.006;
    row.pixel_y = 0.0065;
    for (int k = 0; k < camera_param_count; ++k) {
      row.status[k] = status[k];
      row.param[k] = k == 0 ? 20.0 : 0.001 * k;
    }
  }

  // Kind 1 asks for the image to be used. fill_vorn writes -1 into the same field when it leaves
  // the image out, so the row is both input and result.
  void image(int i, const char* file, const char* station_name, const char* camera_name) {
    edit_image& row = run_.edit_image[i];
    row.kind = 1;
    set_name(row.file, file);
    set_name(row.station, station_name);
    set_name(row.camera, camera_name);
  }

  project run_{&feedback_, "run.inp"};
};

// Pins the threshold from both sides: three counted lines drop the image, four keep it. In the
// third case P1, P1234567, P3 and the bare P4 count, which makes four, while P5 and Q7 do not; the
// bare P4 gives no numbers, so three pairs result.
TEST_F(PhotoInput, AnImageNeedsMoreThanThreeLinesNamingUsedPoints) {
  const std::string used = "P1       1 2\nP1234567 3 4\nP3       5 6\n";
  const struct {
    const char* label;
    std::string file;  // empty: no file
    const char* station;
    bool used;
    int pairs;
  } cases[] = {
      {"three usable lines", used, "S1", false, 0},
      {"four usable lines", used + "P4       7 8\n", "S1", true, 4},
      // A used point's line counts even without numbers, but gives no pair.
      {"unknown and unused points do not count",
       used + "P5       7 8\nQ7       7 8\nP4\n", "S1", true, 3},
      {"an unused station", used + "P4       7 8\n", "S2", false, 0},
      {"no file", "", "S1", false, 0},
  };
  for (const auto& c : cases) {
    // The cases share one file name and one project. Without the removal, the last case would find
    // the file of the case before it.
    std::filesystem::remove("img1.txt");
    if (!c.file.empty()) write_file("img1.txt", c.file);
    // A refused image leaves -1 here. The first case is refused, so the second would start with an
    // image already switched off if the kind were not set again.
    run_.edit_image[0].kind = 1;
    set_name(run_.edit_image[0].station, c.station);
    vorn engine(&run_);
    // Leaving an image out is not an error: the conversion still returns 0, and the refusal shows
    // in the kind and in the number of pairs.
    ASSERT_EQ(0, engine.fill_vorn()) << c.label;
    EXPECT_EQ(c.used ? 1 : -1, run_.edit_image[0].kind) << c.label;
    EXPECT_EQ(c.pairs, engine.nobsuv) << c.label;
    EXPECT_EQ(1, engine.ncam) << c.label;
  }
}

// The third and fourth numbers of a line are the sigmas of u and v, and a missing one is taken
// from sigma_photo. "P1234567 1 2 0.5" therefore gives 0.5 for u and 0.8 for v. Six lines give
// five pairs, because the first P3 line has one number.
TEST_F(PhotoInput, LinesGiveImageCoordinatesAndTheirSigmas) {
  write_file("img1.txt",
             "P1234567 12.5 -3.25\n"
             "P1234567 1 2 0.5\n"
             "P1       7 8 0.25 0.75\r\n"
             "P3       5\n"                                    // one number: no pair
             "P3      " + std::string(100, ' ') + "3.5 4.5\n"  // one line, however long
             "P4       +1e1 6\n");
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(5, engine.nobsuv);
  const struct {
    const char* point;
    double u, v, su, sv;
  } pairs[] = {{"P1234567", 12.5, -3.25, 0.8, 0.8}, {"P1234567", 1.0, 2.0, 0.5, 0.8},
               {"P1", 7.0, 8.0, 0.25, 0.75},        {"P3", 3.5, 4.5, 0.8, 0.8},
               {"P4", 10.0, 6.0, 0.8, 0.8}};
  // A pair is stored as two observations at the same index, u in obsu and v in obsv, in the order
  // of the file. Both must share the station and the very same target point, hence the comparison
  // of pointers and not of names.
  for (int i = 0; i < 5; ++i) {
    const engine_observation& u = engine.obsu[i];
    const engine_observation& v = engine.obsv[i];
    EXPECT_STREQ(pairs[i].point, u.to->name) << i;
    EXPECT_EQ(u.to, v.to);
    EXPECT_EQ(&engine.points[0], u.from);
    EXPECT_EQ(&engine.points[0], v.from);
    EXPECT_EQ(0, u.typ);
    EXPECT_EQ(0, v.typ);
    EXPECT_EQ(pairs[i].u, u.val) << i;
    EXPECT_EQ(pairs[i].v, v.val) << i;
    EXPECT_EQ(pairs[i].su, u.sval) << i;
    EXPECT_EQ(pairs[i].sv, v.sval) << i;
    EXPECT_EQ(0, u.epoch);
  }
  // Every pair ties its station and its point twice.
  EXPECT_EQ(10, engine.points[0].ntie);
  const int named = engine.vornsearch("P1234567");
  // The result is used as an index next, so a failed search has to stop the test here. P1234567
  // occurs in two pairs, and two ties for each make 4.
  ASSERT_LE(0, named);
  EXPECT_EQ(4, engine.points[named].ntie);
}

// In the engine's status array 0 marks an estimated parameter and -1 one that is not. C1 uses its
// first three parameters and gets the three-parameter model. C2 has a fourth one in use, status 2,
// which is enough for the ten-parameter model; its statuses 4 and 3 both become -1.
TEST_F(PhotoInput, CameraStatusesChooseTheModelAndItsUnknowns) {
  run_.n_cam = 2;
  camera(0, "C1", {1, 1, 1, -1, -1, -1, -1, -1, -1, -1});
  camera(1, "C2", {4, 3, 1, 2, -1, -1, -1, -1, -1, -1});
  write_file("img1.txt", "P1       1 2\nP1234567 3 4\nP3       5 6\nP4       7 8\n");
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(2, engine.ncam);
  const engine_camera& three = engine.cams[0];
  EXPECT_STREQ("C1", three.name);
  EXPECT_EQ(3, three.nparam);
  EXPECT_EQ(0.006, three.pixel_x);
  // Half of the 4001 pixels. The odd count is deliberate input: an integer division would give
  // 2000 and fail here.
  EXPECT_EQ(2000.5, three.cx);
  EXPECT_EQ(1500.0, three.cy);
  EXPECT_EQ(0.0065, three.pixel_y);
  EXPECT_EQ(20.0, three.param[0]);
  EXPECT_DOUBLE_EQ(0.009, three.param[9]);
  const std::array<int, camera_param_count> estimated_three{0, 0, 0, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(std::equal(estimated_three.begin(), estimated_three.end(), three.status));
  // Six unused parameters leave the full model; fixed and weighted ones are held.
  const engine_camera& ten = engine.cams[1];
  EXPECT_EQ(10, ten.nparam);
  const std::array<int, camera_param_count> estimated_ten{-1, -1, 0, 0, -1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(std::equal(estimated_ten.begin(), estimated_ten.end(), ten.status));
  EXPECT_NE(std::string::npos, listing_text(run_).find("no weighted implemented yet\n"));
}

// The pairs are listed from the engine's arrays, so fill_vorn has to run first. The first and the
// last pair are both looked up, and 7.25 checks that decimals survive.
TEST_F(PhotoInput, ShowMeasuresListsTheImagePairs) {
  write_file("img1.txt", "P1       1 2\nP1234567 3 4\nP3       5 6\nP4       7.25 8\n");
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  engine.showmeasures();
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("\nVertival angles      ndir2 = 0\n"
                                    "\nImage coordinates    nobsuv= 4\n"
                                    "  S1  P1             1.00000        2.000000     0\n"));
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("  S1  P4             7.25000        8.000000     0\n"));
}

// Four usable lines let the image pass the line count, so the conversion gets as far as looking up
// its camera.
TEST_F(PhotoInput, AnUnknownCameraStopsTheConversion) {
  write_file("img1.txt", "P1       1 2\nP1234567 3 4\nP3       5 6\nP4       7 8\n");
  set_name(run_.edit_image[0].camera, "C9");
  vorn engine(&run_);
  EXPECT_EQ(-8, engine.fill_vorn());
  // The listing breaks the message after the image number, whereas the feedback receives it as one
  // line with a space.
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("fill_photo:Pb at image 0\nwith camera C9\n"));
  EXPECT_TRUE(feedback_.saw("fill_photo:Pb at image 0 with camera C9"));
}

TEST_F(PhotoInput, ACameraWithoutPixelSizeIsRefused) {
  write_file("img1.txt", "P1       1 2\nP1234567 3 4\nP3       5 6\nP4       7 8\n");
  // The x size stays valid, so this shows that one bad size is enough for a refusal.
  run_.edit_cam[0].pixel_y = 0.0;
  vorn engine(&run_);
  EXPECT_EQ(-8, engine.fill_vorn());
  EXPECT_TRUE(feedback_.saw("fill_photo: camera C1 has no valid pixel size"));
}

TEST_F(PhotoInput, AFileThatGrewSinceItWasCountedIsRefused) {
  const std::string four = "P1       1 2\nP1234567 3 4\nP3       5 6\nP4       7 8\n";
  write_file("img1.txt", four);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(4, engine.nobsuv);
  // Filled again for the pairs it has room for, the file now holds one more.
  write_file("img1.txt", four + "P1       9 9\n");
  // fill_photo is called directly, so the lines are not counted again: the arrays still have room
  // for the four pairs of the first pass. The fifth line must end in an error and not in a write
  // past their end.
  EXPECT_EQ(-2, engine.fill_photo());
  EXPECT_NE(std::string::npos, listing_text(run_).find("fill_photo: Pb in counting\n"));
}

// Checks the line parser alone, without a project or an engine. The explicit length 11 in the NUL
// case is needed because a string built from the literal alone would end at that byte. For a line
// without numbers, values[0] must read 0.0.
TEST(ImageLines, NameColumnsAndNumbers) {
  const struct {
    std::string line;
    std::string name;
    int count;
    double first;
  } cases[] = {
      {"P1       1.5 -2e-3 x 4", "P1", 2, 1.5},       // numbers end at the first word that is none
      {"  P2     +1 2 3 4 5", "P2", 4, 1.0},           // at most four numbers
      {"P3       nan 2", "P3", 0, 0.0},                // only finite numbers
      {"P4       1,5 2", "P4", 0, 0.0},                // C locale: no decimal comma
      {"P5", "P5", 0, 0.0},                            // a short line has no numbers
      {std::string("P\0x     1 2", 11), "", 2, 1.0},  // a NUL byte makes the name unusable
      {"ABCDEFGH1 2", "ABCDEFGH", 2, 1.0},             // the name is columns 1 to 8
  };
  for (const auto& c : cases) {
    const image_line parsed = parse_image_line(c.line);
    EXPECT_EQ(c.name, parsed.name) << c.line;
    EXPECT_EQ(c.count, parsed.count) << c.line;
    EXPECT_EQ(c.first, parsed.values[0]) << c.line;
  }
}

}  // namespace
}  // namespace engine_test
