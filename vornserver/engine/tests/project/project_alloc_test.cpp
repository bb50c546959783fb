/*
 * Exercises projectalloc and the project state around it: how ten counts become row arrays, how
 * the run name becomes the listing name, what a refused or repeated call leaves behind, and what
 * the constructor sets. Each test builds a project from a relative run name, calls projectalloc,
 * then reads the project's fields, the listing text or the recorded feedback lines. The counts are
 * passed in the order sta, tar, dist, difh, dir1, dir2, calib, rel, cam, image. A return of 0
 * means that rows and listing are ready, and -3 that no listing was opened.
 */
#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "project/heap.h"
#include "project/project.h"

namespace engine_test {
namespace {

using ProjectAlloc = EngineTest;

TEST_F(ProjectAlloc, ListingNameIsTheRunNameWithItsLastExtensionReplacedByOut) {
  // The dot in this directory's name must not be taken for an extension: "data.v2/run" has to give
  // "data.v2/run.out", not "data.out". The directory has to exist first, since the listing is
  // opened inside it.
  std::filesystem::create_directory("data.v2");
  const struct {
    const char* run;
    const char* listing;
  } cases[] = {{"run.inp", "run.out"},
               {"run", "run.out"},
               {"a.b.c", "a.b.out"},
               {"net.v1.inp", "net.v1.out"},
               {"net.v2.inp", "net.v2.out"},
               {"data.v2/run", "data.v2/run.out"},
               {"data.v2/run.inp", "data.v2/run.out"},
               {"./run.inp", "./run.out"}};
  for (const auto& c : cases) {
    project run(&feedback_, c.run);
    ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) << c.run;
    // projectalloc rewrites name in place, so from here on the project holds the listing name and
    // no longer the run name it was given.
    EXPECT_STREQ(c.listing, run.name);
    EXPECT_EQ(std::string("\n\nFile: ") + c.listing + "\n", listing_text(run));
  }
  EXPECT_TRUE(feedback_.lines().empty());
}

TEST_F(ProjectAlloc, CountsSizeZeroFilledRowsAndNegativeCountsGiveNoArray) {
  project run(&feedback_, "run.inp");
  // The -1 goes to difh and the -5 to cam. Both must end as a count of 0 with a null array, the
  // same state that the plain 0 gives dir1.
  ASSERT_EQ(0, run.projectalloc(2, 3, 4, -1, 0, 1, 2, 1, -5, 1));
  EXPECT_EQ(2, run.n_sta);
  EXPECT_EQ(3, run.n_tar);
  EXPECT_EQ(4, run.n_dist);
  EXPECT_EQ(0, run.n_difh);
  EXPECT_EQ(nullptr, run.edit_difh);
  EXPECT_EQ(0, run.n_dir1);
  EXPECT_EQ(nullptr, run.edit_dir1);
  EXPECT_EQ(1, run.n_dir2);
  EXPECT_EQ(2, run.n_calib);
  EXPECT_EQ(1, run.n_rel);
  EXPECT_EQ(0, run.n_cam);
  EXPECT_EQ(nullptr, run.edit_cam);
  EXPECT_EQ(1, run.n_image);
  for (int i = 0; i < run.n_tar; ++i) {
    EXPECT_EQ('\0', run.edit_tar[i].name[0]);
    EXPECT_EQ(0, run.edit_tar[i].sel);
    EXPECT_EQ(0.0, run.edit_tar[i].X3);
  }
  // Every calibration row can list every station.
  for (int i = 0; i < run.n_calib; ++i) {
    ASSERT_NE(nullptr, run.edit_calib[i].stations);
    for (int s = 0; s < run.n_sta; ++s) EXPECT_EQ(0, run.edit_calib[i].stations[s]);
  }
}

TEST_F(ProjectAlloc, UnopenableListingGivesMinusThreeAndLeavesRowsAlone) {
  // Nothing creates the directory "missing", so the listing cannot be opened. The requested counts
  // of 2 must then not show up in the project, or later loops would walk null arrays.
  project run(&feedback_, "missing/run.inp");
  EXPECT_EQ(-3, run.projectalloc(2, 2, 2, 2, 2, 2, 2, 2, 2, 2));
  EXPECT_EQ(std::vector<std::string>{"projectalloc: Cannot open missing/run.out file"},
            feedback_.lines());
  EXPECT_EQ(nullptr, run.listing);
  EXPECT_EQ(0, run.n_sta);
  EXPECT_EQ(nullptr, run.edit_sta);
}

TEST_F(ProjectAlloc, RunNamesThatDoNotFitAreRefusedWithALine) {
  {
    // Too long for the field at all: the project keeps no name and cannot open a listing.
    const std::string long_name(200, 'x');
    project run(&feedback_, long_name.c_str());
    EXPECT_STREQ("", run.name);
    EXPECT_TRUE(feedback_.saw("project: run name: name does not fit in 127 bytes"));
    EXPECT_EQ(-3, run.projectalloc(1, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(feedback_.saw("projectalloc: No run name"));
    EXPECT_EQ(nullptr, run.edit_sta);
  }
  {
    // Fits, but leaves no room for ".out": refused, the name stays as given.
    const std::string name(125, 'y');
    // There is no dot to cut at, so the listing name would need 125 + 4 = 129 bytes, two more than
    // the field holds.
    project run(&feedback_, name.c_str());
    EXPECT_EQ(name, run.name);
    EXPECT_EQ(-3, run.projectalloc(1, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(feedback_.saw("does not fit in 127 bytes"));
    EXPECT_EQ(name, run.name);
    // This has to stay ahead of the next block, whose successful call does create a listing.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));  // no listing was opened
  }
  {
    // The longest name that leaves room for the extension.
    const std::string name(123, 'z');
    // 123 + 4 = 127 bytes fills the field exactly.
    project run(&feedback_, name.c_str());
    EXPECT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(name + ".out", run.name);
  }
}

TEST_F(ProjectAlloc, SecondCallReleasesTheFirstRowsResultsAndListing) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(3, 3, 3, 3, 3, 3, 3, 3, 3, 3));
  // This line must be gone from the listing after the second call, which starts the file afresh
  // with its header.
  std::fputs("first run\n", run.listing);
  run.runresults = heap_alloc<result>(1);
  run.runresults->dim = 3;
  // typ is a block of its own hanging off the result, so releasing runresults has to release both.
  run.runresults->typ = heap_alloc<int>(4);
  ASSERT_EQ(0, run.projectalloc(1, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(nullptr, run.runresults);
  EXPECT_EQ(1, run.n_sta);
  EXPECT_EQ(0, run.n_tar);
  EXPECT_EQ(nullptr, run.edit_tar);
  EXPECT_EQ("\n\nFile: run.out\n", listing_text(run));
}

// Leaks and double frees show under the sanitizers when these projects go.
TEST_F(ProjectAlloc, DestructionIsCleanInEveryState) {
  { project never_allocated(&feedback_, "run.inp"); }
  {
    project failed(&feedback_, "missing/run.inp");
    EXPECT_EQ(-3, failed.projectalloc(1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
  }
  {
    project filled(&feedback_, "run.inp");
    ASSERT_EQ(0, filled.projectalloc(2, 2, 1, 1, 1, 1, 1, 1, 1, 1));
    // Half-allocated: the rows after a failure stay null.
    heap_free(filled.edit_rel);
    heap_free(filled.edit_cam);
    heap_free(filled.edit_image);
    // Only the first of the two rows gets its lists, so destruction meets a filled row and an
    // unfilled one.
    filled.n_lump = 2;
    filled.edit_lump = heap_alloc<edit_lump>(2);
    struct edit_lump& lump = filled.edit_lump[0];
    lump.n = 2;
    lump.epochs = heap_alloc<int>(2);
    lump.epoch_status = heap_alloc<int>(2);
    for (double** list : {&lump.scale, &lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry,
                          &lump.rz})
      *list = heap_alloc<double>(2);
  }
}

TEST_F(ProjectAlloc, ReportFilesGoBesideTheListing) {
  std::filesystem::create_directory("job");
  project there(&feedback_, "job/run.inp");
  ASSERT_EQ(0, there.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ("job/rejects", there.report_path("rejects"));
  project here(&feedback_, "run.inp");
  ASSERT_EQ(0, here.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ("simili.out", here.report_path("simili.out"));
}

TEST_F(ProjectAlloc, ConstructorSetsTheDefaults) {
  project run(&feedback_, "run.inp");
  EXPECT_EQ(&feedback_, run.pfeedback);
  // The name is still the one passed in; the ".out" form appears only with projectalloc.
  EXPECT_STREQ("run.inp", run.name);
  EXPECT_EQ(nullptr, run.listing);
  EXPECT_EQ(1, run.istat);
  EXPECT_EQ(3, run.dim);
  EXPECT_EQ(6371000.0, run.r);
  EXPECT_EQ(9, run.itermax);
  EXPECT_EQ(5e-8, run.valstop);
  EXPECT_EQ(1.0, run.sigma_photo);
  EXPECT_EQ(1.0, run.sigma_dir2);
  EXPECT_STREQ("", run.confile);
  EXPECT_DOUBLE_EQ(3.14159265358979323846, run.pi);
  EXPECT_FALSE(std::filesystem::exists("run.out"));  // opens no file
}

}  // namespace
}  // namespace engine_test
