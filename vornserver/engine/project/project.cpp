/*
 * Sets up and tears down the project's storage. The constructor sets defaults and stores the run
 * name; projectalloc then turns that name into the listing name, drops what an earlier call made,
 * opens the listing and allocates the row arrays from the given counts. release undoes this and
 * serves both the destructor and a repeated projectalloc. After projectalloc has opened the
 * listing, name holds the listing's file name, whose directory part report_path reuses for other
 * report files.
 */
#include "project/project.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "project/heap.h"
#include "project/listing.h"
#include "project/names.h"

namespace {

// Position just past the directory part of a path; the listing name and the
// report files work on the file part only, so "../run.inp" keeps its "..".
std::size_t file_part_start(std::string_view path) {
  // For "../run.inp" the slash is at 2 and the result is 3; without a slash the whole path is the
  // file part.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

project::project(Feedback* feedback, const char* run_name)
    : pfeedback(feedback),
      name{},
      listing(nullptr),
      istat(1),
      debug(0),
      dim(3),
      typ(0),
      r(6371000.0),
      x0{0.0, 0.0, 0.0},
      h0(0.0),
      itermax(9),
      valstop(5e-8),
      edit_sta(nullptr),
      n_sta(0),
      edit_tar(nullptr),
      n_tar(0),
      edit_dist(nullptr),
      n_dist(0),
      edit_difh(nullptr),
      n_difh(0),
      edit_dir1(nullptr),
      n_dir1(0),
      edit_dir2(nullptr),
      n_dir2(0),
      edit_calib(nullptr),
      n_calib(0),
      photo(0),
      edit_cam(nullptr),
      n_cam(0),
      edit_image(nullptr),
      n_image(0),
      sigma_photo(1.0),
      unit(0),
      reduction(0),
      sigma_dist(1.0),
      sigma_difh(1.0),
      sigma_dir1(1.0),
      sigma_dir2(1.0),
      lump_method(0),
      edit_lump(nullptr),
      n_lump(0),
      confile{},
      edit_rel(nullptr),
      n_rel(0),
      runresults(nullptr),
      pi(4.0 * std::atan(1.0)) {
  // A null run name counts as empty, and one that does not fit leaves name empty; projectalloc
  // then refuses to start.
  put_name(name, run_name ? std::string_view(run_name) : std::string_view(), pfeedback,
           "project: run name");
}

project::~project() { release(); }

void project::tell(const std::string& line) const {
  if (pfeedback) pfeedback->feedback(line.c_str());
}

void project::release() {
  if (runresults) freerun(runresults);
  runresults = nullptr;
  heap_free(edit_sta);
  heap_free(edit_tar);
  heap_free(edit_dist);
  heap_free(edit_difh);
  heap_free(edit_dir1);
  heap_free(edit_dir2);
  if (edit_lump) {
    for (int i = 0; i < n_lump; ++i) {
      struct edit_lump& lump = edit_lump[i];
      heap_free(lump.epochs);
      heap_free(lump.epoch_status);
      for (double** list : {&lump.scale, &lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry,
                            &lump.rz})
        heap_free(*list);
    }
  }
  heap_free(edit_lump);
  // The lists inside the rows go before the array that holds their pointers. The null test matters
  // because projectalloc sets the counts before it allocates, so n_calib can be positive while
  // edit_calib is still null.
  if (edit_calib) {
    for (int i = 0; i < n_calib; ++i) heap_free(edit_calib[i].stations);
  }
  heap_free(edit_calib);
  heap_free(edit_rel);
  heap_free(edit_cam);
  heap_free(edit_image);
  // Cleared after the loops above, which still need n_lump and n_calib.
  n_sta = n_tar = n_dist = n_difh = n_dir1 = n_dir2 = 0;
  n_calib = n_rel = n_cam = n_image = n_lump = 0;
  if (listing) std::fclose(listing);
  listing = nullptr;
}

int project::projectalloc(int nsta, int ntar, int ndist, int ndifh, int ndir1, int ndir2,
                          int ncalib, int nrel, int ncam, int nimage) {
  const std::string_view run(name);
  if (run.empty()) {
    tell("projectalloc: No run name for the listing file");
    return -3;
  }
  // Only the last extension goes: "net.v1.inp" and "net.v2.inp" keep apart.
  const std::size_t file_start = file_part_start(run);
  std::size_t dot = run.rfind('.');
  // A dot in the directory part is no extension: "../run" has its last dot at 1, before the file
  // part at 3, and becomes "../run.out".
  if (dot != std::string_view::npos && dot < file_start) dot = std::string_view::npos;
  const std::string listing_name =
      std::string(run.substr(0, dot == std::string_view::npos ? run.size() : dot)) + ".out";
  if (listing_name.size() + 1 > sizeof name) {
    tell(format_text("projectalloc: Listing file name %s does not fit in %zu bytes",
                     listing_name.c_str(), sizeof name - 1));
    return -3;
  }

  // A second call starts afresh: the first call's rows and listing belong to it.
  release();
  // run is a view into name, so the new name had to be built as a separate string before this line
  // wipes the buffer.
  std::memset(name, 0, sizeof name);
  std::memcpy(name, listing_name.data(), listing_name.size());

  listing = std::fopen(name, "w");
  if (!listing) {
    tell(format_text("projectalloc: Cannot open %s file", name));
    return -3;
  }
  listing_printf(listing, "\n\nFile: %s\n", name);

  n_sta = std::max(nsta, 0);
  n_tar = std::max(ntar, 0);
  n_dist = std::max(ndist, 0);
  n_difh = std::max(ndifh, 0);
  n_dir1 = std::max(ndir1, 0);
  n_dir2 = std::max(ndir2, 0);
  n_calib = std::max(ncalib, 0);
  n_rel = std::max(nrel, 0);
  n_cam = std::max(ncam, 0);
  n_image = std::max(nimage, 0);

  // Allocates one array; false when a wanted array could not be made.
  auto allocate = [](auto*& array, int count) {
    array = heap_alloc<std::remove_reference_t<decltype(*array)>>(count);
    // An empty array is no failure, whatever pointer comes back for a count of 0.
    return count < 1 || array != nullptr;
  };
  // The code tells which array failed; the arrays made before it stay allocated until release.
  if (!allocate(edit_sta, n_sta)) return -1;
  if (!allocate(edit_tar, n_tar)) return -2;
  if (!allocate(edit_dist, n_dist)) return -3;
  if (!allocate(edit_difh, n_difh)) return -4;
  if (!allocate(edit_dir1, n_dir1)) return -5;
  if (!allocate(edit_dir2, n_dir2)) return -6;
  if (!allocate(edit_calib, n_calib)) return -7;
  for (int i = 0; i < n_calib; ++i)
    if (!allocate(edit_calib[i].stations, n_sta)) return -7;
  if (!allocate(edit_rel, n_rel)) return -8;
  if (!allocate(edit_cam, n_cam)) return -9;
  if (!allocate(edit_image, n_image)) return -10;
  return 0;
}

std::string project::report_path(const char* file_name) const {
  const std::string_view run(name);
  // With name "data/net.out" and file_name "resect.out" this gives "data/resect.out".
  return std::string(run.substr(0, file_part_start(run))) + file_name;
}
