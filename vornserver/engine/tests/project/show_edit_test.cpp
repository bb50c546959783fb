/*
 * Pins the exact text that show_edit adds to the listing, once for a project with mixed rows and
 * once for an empty one. projectalloc has to come first, since it opens the listing and makes the
 * rows that the test then fills; its "File:" header therefore leads both expected strings.
 */
#include <string>

#include "engine_fixture.h"
#include "project/project.h"

namespace engine_test {
namespace {

using ShowEdit = EngineTest;

TEST_F(ShowEdit, ListsEveryPointRowAndOnlyTheCamerasAndImagesInUse) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(2, 1, 0, 0, 0, 0, 0, 0, 2, 3));
  set_name(run.edit_sta[0].name, "S1");
  // Only this station gets a typ; S2 keeps the zero of its fresh row and is expected as "of type
  // 0".
  run.edit_sta[0].typ = 2;
  set_name(run.edit_sta[1].name, "S2");
  run.edit_sta[1].sel = -1;  // listed whatever its sel
  set_name(run.edit_tar[0].name, "T1");
  run.photo = 1;
  // Skipped rows do not renumber the rest: CAM is still listed as 1, and the images as 0 and 2.
  run.edit_cam[0].use = 0;
  set_name(run.edit_cam[0].name, "unused");
  run.edit_cam[1].use = 1;
  set_name(run.edit_cam[1].name, "CAM");
  run.edit_cam[1].param[0] = 24.5;
  run.edit_cam[1].npixel_x = 3000;
  run.edit_cam[1].npixel_y = 2000;
  run.edit_cam[1].pixel_x = 0.0078;
  run.edit_cam[1].pixel_y = 0.0079;
  // kind selects the wording as well as the listing: 1 prints "in cornered pixel", 2 prints "in
  // centered world unit", and 0 leaves the image out.
  run.edit_image[0].kind = 1;
  set_name(run.edit_image[0].file, "img1.txt");
  set_name(run.edit_image[0].camera, "CAM");
  set_name(run.edit_image[0].station, "S1");
  run.edit_image[1].kind = 0;
  set_name(run.edit_image[1].file, "skipped.txt");
  run.edit_image[2].kind = 2;
  set_name(run.edit_image[2].file, "img3.txt");
  set_name(run.edit_image[2].camera, "CAM");
  set_name(run.edit_image[2].station, "S2");

  run.show_edit();

  EXPECT_EQ("\n\nFile: run.out\n"
            "\nSummary of the Edit structures in project\n"
            "\nStructure edit_sta\n"
            "    0   S1      of type 2\n"
            "    1   S2      of type 0\n"
            "\nStructure edit_tar\n"
            "    0   T1\n"
            "\nProject with photogrammetric data\n"
            "\nStructure edit_cam\n"
            "    1   CAM\n"
            "        focal in mm    24.50\n"
            "        number of pixels  3000  2000\n"
            "        dimension in mm 0.0078000 0.0079000\n"
            "\nStructure edit_image\n"
            "    0   img1.txt  in cornered pixel\n"
            "        CAM\n"
            "        S1\n"
            "    2   img3.txt  in centered world unit\n"
            "        CAM\n"
            "        S2\n"
            "\nEnd of Summary of the Edit structures in project\n",
            listing_text(run));
}

// A structure without rows loses its heading too, so only the opening and closing lines follow the
// file header.
TEST_F(ShowEdit, EmptyProjectWritesOnlyTheFrame) {
  project run(&feedback_, "run");
  ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  run.show_edit();
  EXPECT_EQ("\n\nFile: run.out\n"
            "\nSummary of the Edit structures in project\n"
            "\nEnd of Summary of the Edit structures in project\n",
            listing_text(run));
}

}  // namespace
}  // namespace engine_test
