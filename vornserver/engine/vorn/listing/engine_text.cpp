/*
 * Serves the engine's messages and its lookups by observation kind, so that callers can treat the
 * four kinds alike. Messages go both to the optional feedback receiver and to the listing.
 */
#include "listing/engine_text.h"

#include "project/listing.h"
#include "vorn/vorn.h"

const char* kind_word(int kind) {
  switch (kind) {
    case obs_distance: return "distance";
    case obs_height_difference: return "height difference";
    case obs_horizontal_direction: return "horizontal direction";
    case obs_zenith_angle: return "vertical angle";
    default: return "observation";
  }
}

void vorn::report(const std::string& line, const char* listing_end) {
  // Blank lines set a message apart in the listing only.
  const std::size_t text = line.find_first_not_of('\n');
  // A line of nothing but newlines reaches the feedback as an empty string, since the offset then
  // points at the terminator.
  if (pfeedback) pfeedback->feedback(line.c_str() + (text == std::string::npos ? line.size() : text));
  listing_printf(listing, "%s%s", line.c_str(), listing_end);
}

edit_mes* vorn::rows_of(int kind, int& count) {
  switch (kind) {
    case obs_distance: count = n_dist; return edit_dist;
    case obs_height_difference: count = n_difh; return edit_difh;
    case obs_horizontal_direction: count = n_dir1; return edit_dir1;
    case obs_zenith_angle: count = n_dir2; return edit_dir2;
    default: count = 0; return nullptr;
  }
}

// Returns a reference, so a caller can change the count itself. An unknown kind lands on ndir2,
// whereas rows_of answers it with null and zero.
int& vorn::count_of(int kind) {
  switch (kind) {
    case obs_distance: return ndist;
    case obs_height_difference: return ndifh;
    case obs_horizontal_direction: return ndir1;
    default: return ndir2;
  }
}
