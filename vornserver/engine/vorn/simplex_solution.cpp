// Set-up of the L1 solver: weights, rows and the variables of the tableau.

#include "vorn/simplex_solution.h"

#include <algorithm>
#include <new>

#include "project/fault_points.h"
#include "project/listing.h"
#include "project/memory_room.h"
#include "vorn/datum_border.h"
#include "vorn/observation_listing.h"

// Builds the tableau on which the simplex stages work. prepare fixes the sizes and the factor of
// each row, init_normal makes the unknowns the column variables, and add_row then appends one
// scaled equation per call and counts it in m. Residual variables are numbered from m, so
// assign_residual_basis and append_datum_rows can run only after the last equation.
// classify_variable decodes that numbering for the solver and the listings, and finish releases
// the arrays.
simplex_solution::simplex_solution(const solution_setup& setup) : solution(setup) {}

void simplex_solution::banner() {
  listing_printf(listing, "\n\nSimplex solution\n");
  listing_printf(listing, "Version 0.0\n");
  istat = -1;
}

int simplex_solution::prepare() {
  if (debug) {
    observation_lists lists{dist, ndist, difh, ndifh, dir1, ndir1, dir2, ndir2};
    list_observations(listing, *pproject, dim, lists);
  }
  if (nobsuv > 0) {
    // The tableau holds the geodetic rows, and its results list only them.
    listing_printf(listing, "\nprepare: the L1 adjustment takes no image coordinates; "
                            "adjust photographs by least squares\n");
    if (feedback) feedback->feedback("Simplex: the L1 adjustment takes no image coordinates");
    return -1;
  }
  // Has to precede the sizes below: it can lower total, which sets the length of the tableau rows,
  // of cost and of column_variable.
  if (nlump > 0) take_away_calibration();
  if (ndatum != 0 && (dim == 2 || dim == 3)) datum_centroid(pts, npt, dim, centroid);

  // The number of rows expected before the datum conditions; resolution refuses to solve when m
  // stays below it.
  M = geodetic_rows() + nspecial;
  const std::size_t rows = static_cast<std::size_t>(M + ndatum);
  if (!memory_fits(listing, feedback, "the simplex tableau",
                   array_bytes(array_bytes(rows, static_cast<std::size_t>(total)), sizeof(double))))
    return -1;
  try {
    t.clear();
    t.reserve(rows);
    pd.reserve(rows);
    delta.clear();
    delta.reserve(rows);
    tableau.clear();
    // Room only: the rows themselves are appended by add_row and append_datum_rows.
    tableau.reserve(rows);
    basis.clear();
    basis.reserve(rows);
    cost.assign(total, 0.0);
    column_variable.assign(total, 0);
  } catch (const std::bad_alloc& failure) {
    listing_printf(listing, "pb with matrix or others\n");
    report_allocation_failure(listing, feedback, "the simplex tableau", failure);
    return -1;
  }
  struct group {
    const engine_observation* obs;
    int count;
    double sigma;
  };
  for (const group& g : {group{dist, ndist, sigma_dist}, group{difh, ndifh, sigma_difh},
                         group{dir1, ndir1, sigma_dir1}, group{dir2, ndir2, sigma_dir2}}) {
    for (int i = 0; i < g.count; ++i) t.push_back(row_factor(g.sigma, g.obs[i].sval));
  }
  t.insert(t.end(), nspecial, 1e8);
  // t divides the equation in add_row, while pd is the cost of its residual in the objective; both
  // start from the same factor.
  pd = t;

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
      index = -1;
    }
  }
  // Dropped entries keep -1. With nother = 6 and unknowns 3 and 4 dropped, the table is 0, 1, 2,
  // -1, -1, 3, next ends at 4 and count is 2.
  std::vector<int> renumbered(dropped.size(), -1);
  int next = 0;
  for (std::size_t k = 0; k < dropped.size(); ++k) {
    if (!dropped[k]) renumbered[k] = next++;
  }
  const int count = nother - next;
  // Indices outside the old range, such as -1, stay as they are; nother must therefore keep its
  // old value until the last call.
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
  nother = next;
  total = ncoord + nother;
  if (debug) listing_printf(listing, "prepare: take away %d nuisance parameters\n", count);
}

void simplex_solution::init_normal() {
  for (int j = 0; j < total; ++j) column_variable[j] = j;
}

void simplex_solution::add_row(int ncoef, int nother_coef, double l) {
  // With design_ set, rows are collected there as sparse lists and m does not advance, so the size
  // of design_ numbers the row.
  const int k = design_ != nullptr ? static_cast<int>(design_->size()) : m;
  if (k >= static_cast<int>(t.size())) {
    // A row beyond the geodetic ones arrives weighted and costs 1.
    t.push_back(1.0);
    pd.push_back(1.0);
  }
  const double w = t[k];
  std::vector<double> row = tableau_row();
  // The coefficient arrays are read from 1, but the indices they hold are columns from 0. Adding
  // lets an unknown named twice in one equation collect both coefficients.
  for (int i = 1; i <= ncoef; ++i) row[ia[i]] += a[i] / w;
  for (int i = 1; i <= nother_coef; ++i) row[ncoord + ib[i]] += b[i] / w;
  l /= w;
  if (design_ != nullptr) {
    std::vector<std::pair<int, double>> entries;
    for (int j = 0; j < total; ++j)
      if (row[j] != 0.0) entries.emplace_back(j, row[j]);
    design_->push_back(std::move(entries));
    return;
  }
  // The right-hand side must not be negative for the starting basis. With l = -3 the row is
  // negated, 3 is stored and the residual part is basic; with l = 3 the opposite part is, giving a
  // residual of -3. Both equal -l at zero unknowns.
  const bool opposite = l >= 0.0;
  if (!opposite) {
    l = -l;
    for (double& value : row) value = -value;
  }
  tableau.push_back(std::move(row));
  opposite_.push_back(opposite);
  delta.push_back(l);
  basis.push_back(0);  // set once the row count is known
  ++m;
}

std::vector<double> simplex_solution::tableau_row() const {
  const std::size_t n = static_cast<std::size_t>(total);
  return sized_allocation("a row of the simplex tableau", n * sizeof(double),
                          [n] { return std::vector<double>(n, 0.0); });
}

// For total = 6 and m = 10, row 3 gets variable 25 if it is marked opposite, else 15.
void simplex_solution::assign_residual_basis() {
  const int n = total;
  for (int k = 0; k < m; ++k) basis[k] = opposite_[k] ? 2 * n + m + k : 2 * n + k;
}

// Condition c lands in row m + c with right-hand side 0 and its own artificial variable in the
// basis. m itself is not raised, because the numbering of the residuals depends on it.
void simplex_solution::append_datum_rows() {
  const int n = total;
  for (int c = 0; c < ndatum; ++c) {
    tableau.push_back(tableau_row());
    delta.push_back(0.0);
    t.push_back(1.0);
    pd.push_back(1.0);
    basis.push_back(2 * m + 2 * n + c);
  }
  for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid)) {
    tableau[m + term.condition][term.unknown] = term.coefficient;
  }
}

// Gives the complement, the type and the index within that type. With total = 6 and m = 10,
// variable 17 is residual part 5 with complement 27, and 27 leads back to 17; 32 is the first
// artificial variable, whose complement is -1.
simplex_solution::variable_class simplex_solution::classify_variable(int v) const {
  const int n = total;
  if (v < n) return {v + n, positive_unknown, v};
  if (v < 2 * n) return {v - n, negative_unknown, v - n};
  if (v < 2 * n + m) return {v + m, residual_part, v - 2 * n};
  if (v < 2 * n + 2 * m) return {v - m, opposite_residual_part, v - 2 * n - m};
  return {-1, artificial, v - 2 * n - 2 * m};
}

// Swapping with an empty temporary gives the memory back, which clear() would not. The corrections
// in delta go too, so they must have been read before; residuals is left alone.
void simplex_solution::finish() {
  std::vector<double>().swap(t);
  std::vector<double>().swap(delta);
  std::vector<double>().swap(cost);
  std::vector<double>().swap(pd);
  std::vector<int>().swap(column_variable);
  std::vector<int>().swap(basis);
  std::vector<std::vector<double>>().swap(tableau);
  std::vector<char>().swap(opposite_);
}
