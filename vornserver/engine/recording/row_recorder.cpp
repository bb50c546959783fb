/*
 * Forms the observation rows through the inherited norm_ functions and takes them in add_row,
 * without solving anything.
 */
#include "recording/row_recorder.h"

#include <algorithm>
#include <cmath>

void row_recorder::form_rows() {
  norm_dist();
  norm_difh();
  norm_dir1();
  norm_dir2();
  norm_height();
  norm_weight();
  norm_lump();
}

void row_recorder::add_row(int ncoef, int nother_coef, double l) {
  ++summary.rows;
  summary.largest_misclosure = std::max(summary.largest_misclosure, std::fabs(l));
  summary.sum_of_squares += l * l;
  if (!keep_rows_) return;
  recorded_row row;
  // emplace keeps the first coefficient of a repeated unknown; `ia`, `a`, `ib` and `b` are read
  // from index 1.
  for (int k = 1; k <= ncoef; ++k) repeated_index |= !row.coordinates.emplace(ia[k], a[k]).second;
  for (int k = 1; k <= nother_coef; ++k) repeated_index |= !row.others.emplace(ib[k], b[k]).second;
  row.l = l;
  rows.push_back(std::move(row));
}
