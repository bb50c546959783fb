// Set-up of the L1 solver: weights, and the rows and conditions of each pass.

#include "vorn/simplex_solution.h"

#include <algorithm>

#include "project/listing.h"
#include "vorn/datum_border.h"
#include "vorn/observation_listing.h"

simplex_solution::simplex_solution(const solution_setup& setup) : solution(setup) {}

void simplex_solution::banner() {
  listing_printf(listing, "\n\nSimplex solution\n");
  listing_printf(listing, "Version 0.0\n");
  istat = -1;
}

// Sets up what the passes share and returns -1 when the run cannot go on. Calibration unknowns
// must go first, because that lowers total, which sizes moved_ further down.
int simplex_solution::prepare() {
  if (debug) {
    observation_lists lists{dist, ndist, difh, ndifh, dir1, ndir1, dir2, ndir2};
    list_observations(listing, *pproject, dim, lists);
  }
  if (nobsuv > 0) {
    // The programme holds the geodetic rows, and its results list only them.
    listing_printf(listing, "\nprepare: the L1 adjustment takes no image coordinates; "
                            "adjust photographs by least squares\n");
    if (feedback) feedback->feedback("Simplex: the L1 adjustment takes no image coordinates");
    return -1;
  }
  if (nlump > 0) take_away_calibration();
  if (ndatum != 0 && (dim == 2 || dim == 3)) datum_centroid(pts, npt, dim, centroid);

  // The number of rows a complete pass must deliver; resolution compares m with it.
  M = geodetic_rows() + nspecial;
  struct group {
    const engine_observation* obs;
    int count;
    double sigma;
  };
  // add_row finds its factor by row number alone, so the groups must stand here in the order in
  // which their rows arrive.
  t.clear();
  for (const group& g : {group{dist, ndist, sigma_dist}, group{difh, ndifh, sigma_difh},
                         group{dir1, ndir1, sigma_dir1}, group{dir2, ndir2, sigma_dir2}}) {
    for (int i = 0; i < g.count; ++i) t.push_back(row_factor(g.sigma, g.obs[i].sval));
  }
  t.insert(t.end(), nspecial, 1e8);
  // add_row divides a row by t[k] and gives it the weight pd[k]. While the two are equal they
  // cancel in the product: a coefficient 2 with factor 4 is stored as 0.5 with weight 4.
  pd = t;
  moved_.assign(static_cast<std::size_t>(total), 0.0);
  pass_ = 0;
  starting_ = true;
  start_pass_ = 0;

  if (feedback != nullptr &&
      feedback->decision("Do you want to balance the observations?", "Simplex Choice")) {
    if (balance_observations() != 0) return -1;
  }
  m = 0;
  return 0;
}

void simplex_solution::take_away_calibration() {
  // Calibration unknowns are dropped from an L1 run with lumps; every other
  // unknown behind them moves down so that the numbering stays dense.
  std::vector<char> dropped(nother > 0 ? nother : 0, 0);
  for (int s = 0; s < nsta; ++s) {
    for (int k = 3; k < 5; ++k) {
      int& index = pts[s].n1[k];
      if (index >= 0 && index < nother) dropped[index] = 1;
      // An unknown shared by several stations is flagged once in dropped, so it is also taken off
      // the count only once.
      index = -1;
    }
  }
  std::vector<int> renumbered(dropped.size(), -1);
  int next = 0;
  for (std::size_t k = 0; k < dropped.size(); ++k) {
    // With nother = 5 and unknowns 1 and 3 dropped, 0, 2 and 4 become 0, 1 and 2, and next ends at
    // 3. A remaining reference to 1 or 3 turns into -1.
    if (!dropped[k]) renumbered[k] = next++;
  }
  const int count = nother - next;
  auto renumber = [&](int& index) {
    if (index >= 0 && index < nother) index = renumbered[index];
  };
  for (int s = 0; s < nsta; ++s) {
    for (int k = 0; k < 3; ++k) renumber(pts[s].n1[k]);
  }
  for (int c = 0; c < ncam; ++c) {
    for (int k = 0; k < camera_param_count; ++k) renumber(cams[c].status[k]);
  }
  for (int l = 0; l < nlump; ++l) {
    // The seven unknowns of a transformation stay consecutive.
    for (int j = 0; j < lumps[l].nep - 1; ++j) renumber(lumps[l].iunk[j]);
  }
  // Changed only after the last index is renumbered, because renumber tests each index against the
  // old nother.
  nother = next;
  total = ncoord + nother;
  if (debug) listing_printf(listing, "prepare: take away %d nuisance parameters\n", count);
}

void simplex_solution::init_normal() {
  problem_.clear(total);
  m = 0;
}

// Takes one row from a and b with their indices ia and ib, which are filled from element 1. With
// design_ set, the scaled row goes there without its misclosure, and neither problem_ nor m
// changes; otherwise it joins problem_ as row m.
void simplex_solution::add_row(int ncoef, int nother_coef, double l) {
  const int k = design_ != nullptr ? static_cast<int>(design_->size()) : m;
  // Entries added here stay in t and pd, so after init_normal has set m back to 0 the same row
  // finds them again in the next pass.
  if (k >= static_cast<int>(t.size())) {
    // A row beyond the geodetic ones arrives weighted and costs 1.
    t.push_back(1.0);
    pd.push_back(1.0);
  }
  const double w = t[k];
  // Indices within each part are distinct, and the two parts never meet.
  constexpr std::size_t most = sizeof(ia) / sizeof(ia[0]) + sizeof(ib) / sizeof(ib[0]);
  int columns[most];
  double values[most];
  int count = 0;
  for (int i = 1; i <= ncoef; ++i) {
    columns[count] = ia[i];
    values[count++] = a[i] / w;
  }
  for (int i = 1; i <= nother_coef; ++i) {
    columns[count] = ncoord + ib[i];
    values[count++] = b[i] / w;
  }
  if (design_ != nullptr) {
    std::vector<std::pair<int, double>> entries;
    for (int e = 0; e < count; ++e)
      if (values[e] != 0.0) entries.emplace_back(columns[e], values[e]);
    std::sort(entries.begin(), entries.end());
    design_->push_back(std::move(entries));
    return;
  }
  problem_.rows.add(columns, values, count);
  problem_.misclosure.push_back(l / w);
  problem_.weight.push_back(pd[k]);
  ++m;
}

// Sorts the terms into one list per condition, so the order in which they arrive does not matter.
// A condition without terms is still passed on, with a count of 0.
void simplex_solution::append_datum_conditions() {
  std::vector<std::vector<std::pair<int, double>>> conditions(static_cast<std::size_t>(ndatum));
  for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid))
    conditions[term.condition].emplace_back(term.unknown, term.coefficient);
  for (const auto& condition : conditions) {
    std::vector<int> columns;
    std::vector<double> values;
    for (const auto& [unknown, coefficient] : condition) {
      columns.push_back(unknown);
      values.push_back(coefficient);
    }
    problem_.conditions.add(columns.data(), values.data(), static_cast<int>(columns.size()));
  }
}

void simplex_solution::finish() {
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  std::vector<double>().swap(t);
  std::vector<double>().swap(delta);
  std::vector<double>().swap(pd);
  std::vector<double>().swap(residuals);
  std::vector<double>().swap(moved_);
  problem_ = l1_problem();
  program_.forget_basis();
}
