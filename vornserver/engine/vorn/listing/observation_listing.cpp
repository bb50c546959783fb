/*
 * Prints the observations in fixed columns: distances, height differences, directions and, if
 * there are any, photo coordinates. Each row names the two end points and gives value and sigma.
 * Directions and the second angle list go through the project's raw conversions, while the other
 * kinds are printed as stored.
 */
#include "vorn/observation_listing.h"

#include "project/listing.h"

namespace {

void list_values(std::FILE* listing, const engine_observation* obs, int count) {
  for (int i = 0; i < count; ++i) {
    listing_printf(listing, "%8s  %8s%22.5lf%15.5lf\n", obs[i].from->name, obs[i].to->name,
                   obs[i].val, obs[i].sval);
  }
}

// Angles in gon: values by the reading convention, sigmas by the plain factor.
void list_angles(std::FILE* listing, const project& run, const engine_observation* obs,
                 int count, bool horizontal) {
  for (int i = 0; i < count; ++i) {
    const double value = horizontal ? run.htoraw(1, obs[i].val) : run.vtoraw(1, obs[i].val);
    const double sigma = horizontal ? run.htoraw(0, obs[i].sval) : run.vtoraw(0, obs[i].sval);
    listing_printf(listing, "%8s  %8s%22.5lf%15.5lf\n", obs[i].from->name, obs[i].to->name,
                   value, sigma);
  }
}

// Equal counts let both lists be walked with one index and share a row. With unequal counts, index
// i need not mean the same sight, so each list is printed on its own.
void list_directions(std::FILE* listing, const project& run, int dim,
                     const observation_lists& lists) {
  listing_printf(listing, "directions\n");
  if (lists.ndir1 != lists.ndir2) {
    list_angles(listing, run, lists.dir1, lists.ndir1, true);
    // In two dimensions an empty second list ends the section here, without the separating blank
    // line.
    if (dim == 2 && lists.ndir2 == 0) return;
    listing_printf(listing, "\n");
    list_angles(listing, run, lists.dir2, lists.ndir2, false);
    return;
  }
  for (int i = 0; i < lists.ndir1; ++i) {
    const engine_observation& h = lists.dir1[i];
    const engine_observation& v = lists.dir2[i];
    // A shared row needs the same two point objects in both lists, as pointers are compared and
    // not names. Otherwise only the index and names of both entries are listed, without values.
    if (h.from == v.from && h.to == v.to) {
      listing_printf(listing, "%8s  %8s%22.5lf%15.5lf%15.5lf%10.5lf\n", h.from->name,
                     h.to->name, run.htoraw(1, h.val), run.vtoraw(1, v.val),
                     run.htoraw(0, h.sval), run.vtoraw(0, v.sval));
    } else {
      listing_printf(listing, "dir1%4d %8s  %8s\ndir2%4d %8s  %8s\n", i, h.from->name,
                     h.to->name, i, v.from->name, v.to->name);
    }
  }
}

}  // namespace

void list_observations(std::FILE* listing, const project& run, int dim,
                       const observation_lists& lists) {
  listing_printf(listing, "distances\n");
  list_values(listing, lists.dist, lists.ndist);
  listing_printf(listing, "height differences\n");
  list_values(listing, lists.difh, lists.ndifh);
  list_directions(listing, run, dim, lists);
  if (lists.nobsuv == 0) return;
  listing_printf(listing, "photo coordinates\n");
  for (int i = 0; i < lists.nobsuv; ++i) {
    // obsu and obsv are parallel arrays: the last column is the second coordinate, not a sigma.
    listing_printf(listing, "%8s  %8s%22.5lf%15.5lf\n", lists.obsu[i].from->name,
                   lists.obsu[i].to->name, lists.obsu[i].val, lists.obsv[i].val);
  }
}
