// The simplex stages of the L1 solver on its condensed tableau.

#include <algorithm>
#include <cmath>
#include <new>

#include "project/listing.h"
#include "vorn/engine_threads.h"
#include "vorn/simplex_solution.h"
#include "vorn/thread_pool.h"

namespace {

// Reduced costs and tableau elements this small are rounding noise.
constexpr double noise = 1e-10;

// Fewest tableau rows worth handing to a thread in one piece.
constexpr int row_block = 64;

}  // namespace

// Solves the L1 problem in up to three runs of iterate. With a datum, the first run drives the
// artificial variables out of the basis and their columns are deleted; the next brings the
// unknowns in, and the last trades residuals against each other. Each iteration picks a column
// with search1 or search2 and a row with search_row, then pivots in exchange, which keeps tableau,
// delta, cost, basis and column_variable in step. The results are taken from the final basis.
int simplex_solution::resolution() {
  if (skipped_rows() > 0 || m < M) {
    listing_printf(listing,
                   "\nSimplex: %d observation rows could not be formed at the approximate "
                   "values; the L1 adjustment needs every observation\n",
                   skipped_rows() > 0 ? skipped_rows() : M - m);
    return rows_missing;
  }
  assign_residual_basis();
  const int n = total;
  // Debug listings name rows as they go: one thread keeps their order.
  thread_pool pool(debug ? 1 : std::max(1, std::min(engine_threads(), m / row_block)));
  // The current extent of the tableau. columns shrinks with the artificial columns, while total
  // and m stay fixed because they define the variable numbers.
  int rows = m;
  int columns = n;

  if (ndatum != 0) {
    append_datum_rows();
    rows = m + ndatum;
    // This run prices only the datum rows. Their right-hand sides are 0, so the cost starts at 0
    // as well.
    global_cost = 0.0;
    for (int j = 0; j < columns; ++j) {
      cost[j] = 0.0;
      for (int i = m; i < rows; ++i) cost[j] += tableau[i][j] * pd[i];
    }
    listing_printf(listing, "\nSimplex loop for artificial variables\n");
    if (debug) {
      print_unknowns();
      debugsimplex(rows, columns);
    }
    iterate(0, rows, columns, ndatum, nullptr, pool);
    if (remove_artificial_columns(rows, columns) != 0) return no_datum;
  }

  stage_costs(rows, columns);
  listing_printf(listing, "\nSimplex loop first step\n");
  if (debug) {
    print_unknowns();
    debugsimplex(rows, columns);
  }
  // Each pivot brings in one unknown, and after the datum run n - ndatum columns are left.
  iterate(1, rows, columns, n - ndatum, nullptr, pool);

  std::vector<int> iobsout;
  try {
    // One flag for each variable number below the artificial ones, which are out of the tableau by
    // now.
    iobsout.assign(2 * static_cast<std::size_t>(m) + 2 * static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "pb with allocation of iobsout\n");
    return -8;
  }
  listing_printf(listing, "\nSimplex loop second step\n");
  if (debug) {
    print_unknowns();
    debugsimplex(rows, columns);
  }
  iterate(2, rows, columns, m - n, &iobsout, pool);

  // Overwrites delta, so nothing may iterate on the tableau after this.
  take_results(rows);
  list_results();
  return 0;
}

// Pivots until something stops it and returns the reason: -1 when no column improves the cost, -2
// when no row can leave, -3 when the limit is reached. iobsout selects search2 and carries the
// variables barred from returning.
int simplex_solution::iterate(int stage, int rows, int columns, int limit,
                              std::vector<int>* iobsout, thread_pool& pool) {
  int result = -1;
  for (int iter = 0;; ++iter) {
    if (iter >= limit) {
      result = -3;
      break;
    }
    int entering = -1, column = -1;
    result = iobsout != nullptr ? search2(rows, columns, entering, column, *iobsout)
                                : search1(rows, columns, entering, column);
    if (result < 0) break;
    const int row = search_row(rows, column);
    if (row < 0) {
      result = row;
      break;
    }
    listing_printf(listing, "iter %4d  new %4d  old %4d    cost %15.6lf\n", iter, entering,
                   basis[row], global_cost);
    // A residual that left the basis in the second step never enters again.
    if (iobsout != nullptr) (*iobsout)[basis[row]] = -1;
    // Comes last because it replaces basis[row], which the listing and the mark above still need
    // as the leaving variable.
    exchange(rows, columns, entering, column, row, pool);
  }
  const std::string text = format_text("end of of phase %d with res=%d", stage, result);
  listing_printf(listing, "%s\n", text.c_str());
  if (feedback != nullptr) feedback->feedback(text.c_str());
  return result;
}

// An artificial variable that is not among the columns is still basic. Finding fewer than ndatum
// of them therefore means that a condition was not released, and the call fails.
int simplex_solution::remove_artificial_columns(int rows, int& columns) {
  for (int k = 0; k < ndatum; ++k) {
    int found = -1;
    for (int j = columns - 1; j >= 0 && found < 0; --j) {
      if (classify_variable(column_variable[j]).type == artificial) found = j;
    }
    if (found < 0) {
      listing_printf(listing,
                     "\nSimplex: the datum conditions cannot be met; %d of %d artificial "
                     "variables stay in the basis\n",
                     ndatum - k, ndatum);
      return -1;
    }
    // The row elements, column_variable and cost share the column index, so the same position has
    // to go from all of them.
    for (int i = 0; i < rows; ++i) tableau[i].erase(tableau[i].begin() + found);
    column_variable.erase(column_variable.begin() + found);
    cost.erase(cost.begin() + found);
    --columns;
  }
  return 0;
}

// Prices all rows afresh. Costs 1, 4, 2 become 0.25, 1, 0.5, while a set with none above 1 stays
// as it is. global_cost holds the negated objective: a sum of 12.5 is kept as -12.5 and rises
// towards 0 as exchange adds each gain.
void simplex_solution::stage_costs(int rows, int columns) {
  double largest = 1.0;
  for (int i = 0; i < rows; ++i) largest = std::fmax(largest, pd[i]);
  for (int i = 0; i < rows; ++i) pd[i] /= largest;
  global_cost = 0.0;
  for (int i = 0; i < rows; ++i) global_cost -= delta[i] * pd[i];
  for (int j = 0; j < columns; ++j) {
    cost[j] = 0.0;
    for (int i = 0; i < rows; ++i) cost[j] += tableau[i][j] * pd[i];
  }
}

// Puts a variable's complement in its column. The cost is left to the caller, since for a residual
// it does not simply change sign.
void simplex_solution::negate_column(int rows, int column) {
  for (int i = 0; i < rows; ++i) tableau[i][column] = -tableau[i][column];
}

// Considers only unknowns and takes the steepest gain in either direction. Costs 3, -5, 2 select
// column 1 with its complement entering, result 2 and a new cost of 5.
int simplex_solution::search1(int rows, int columns, int& entering, int& column) {
  double best = 0.0;
  int result = -1;
  for (int j = 0; j < columns; ++j) {
    const variable_class v = classify_variable(column_variable[j]);
    if (v.type != positive_unknown && v.type != negative_unknown) continue;
    const double c = cost[j];
    if (c > best) {
      result = 1;
      entering = column_variable[j];
      column = j;
      best = c;
      continue;
    }
    if (std::fabs(c) < noise) {
      cost[j] = 0.0;
      if (debug) listing_printf(listing, "in search1: put cost[%d] to 0.\n", j);
    }
    if (-c > best) {
      result = 2;
      entering = v.complement;
      column = j;
      best = -c;
    }
  }
  // Done after the scan, because a later column may still win and a rejected one must remain
  // unchanged.
  if (result == 2) {
    negate_column(rows, column);
    cost[column] = best;
  }
  return result;
}

// Considers only residuals, passing over variables that iobsout marks with -1. As in search1,
// result 2 means that the complement enters and its column has been negated.
int simplex_solution::search2(int rows, int columns, int& entering, int& column,
                              const std::vector<int>& iobsout) {
  double best = 0.0;
  int result = -1;
  for (int j = 0; j < columns; ++j) {
    const int variable = column_variable[j];
    const variable_class v = classify_variable(variable);
    if (v.type != residual_part && v.type != opposite_residual_part) continue;
    const double c = cost[j];
    if (c > best) {
      if (iobsout[variable] == -1) {
        if (debug) listing_printf(listing, "Observation %d already discarded in step2\n", variable);
        continue;
      }
      result = 1;
      entering = variable;
      column = j;
      best = c;
      continue;
    }
    // Entering the complement frees the residual of its own cost twice over.
    double calt = -c - 2.0 * pd[v.index];
    // With pd = 1, a cost of -5 gives the complement a gain of 3, but a cost of -1.5 gives -0.5
    // and no reason to enter.
    if (calt == 0.0) continue;
    if (std::fabs(calt) < noise) {
      calt = 0.0;
      if (debug) listing_printf(listing, "in search2: put calt to 0. for j=%d\n", j);
    }
    if (calt > best) {
      if (iobsout[v.complement] == -1) {
        if (debug) listing_printf(listing, "Observation %d already discarded in step2\n", variable);
        continue;
      }
      result = 2;
      entering = v.complement;
      column = j;
      best = calt;
    }
  }
  if (result == 2) {
    negate_column(rows, column);
    cost[column] = best;
  }
  return result;
}

// Ratio test: the smallest delta over a positive column element decides how far the entering
// variable can grow before a basic residual or artificial variable reaches zero. Values 6 and 4
// with elements 3 and 1 give 2 and 4, so the first row leaves. -2 means that no row limits the
// growth.
int simplex_solution::search_row(int rows, int column) const {
  const int n = total;
  double best = 1e20;
  int row = -2;
  for (int i = 0; i < rows; ++i) {
    // Unknowns in the basis are free and never leave it.
    if (basis[i] < 2 * n || !(tableau[i][column] > 0.0)) continue;
    const double ratio = delta[i] / tableau[i][column];
    // On equal ratios the later row wins.
    if (ratio <= best) {
      best = ratio;
      row = i;
    }
  }
  return row;
}

// Only non-basic columns are stored, so the pivot column is rewritten to describe the leaving
// variable. Pivot row 2, 4 with delta 6 and another row 3, 5 with delta 10, pivoting on the 2,
// give f = 1.5: the other row becomes -1.5, -1 with delta 1, the pivot row 0.5, 2 with delta 3.
void simplex_solution::exchange(int rows, int columns, int entering, int column, int row,
                                thread_pool& pool) {
  std::vector<double>& pivot_row = tableau[row];
  const double p = pivot_row[column];
  // Each pass changes every row apart from the others, so rows are shared
  // out; the pivot row itself only changes between the passes.
  pool.for_each(rows, row_block, [&](int i) {
    if (i == row || tableau[i][column] == 0.0) return;
    std::vector<double>& target = tableau[i];
    const double f = target[column] / p;
    if (std::fabs(f) <= noise) {
      if (debug)
        listing_printf(listing, "in exchange do nothing at line %d  (col %d)\n", i, column);
      return;
    }
    for (int j = 0; j < columns; ++j) {
      if (j != column) target[j] -= f * pivot_row[j];
    }
    target[column] = -f;
    delta[i] -= f * delta[row];
  });
  // Only now may the pivot row be scaled: the pass above already divides by p in f and needs the
  // old row and the old delta[row].
  for (int j = 0; j < columns; ++j) pivot_row[j] /= p;
  pivot_row[column] = 1.0 / p;
  delta[row] /= p;

  pool.for_each(rows, row_block, [&](int i) {
    for (int j = 0; j < columns; ++j) {
      double& value = tableau[i][j];
      if (value != 0.0 && std::fabs(value) < noise) {
        value = 0.0;
        if (debug) listing_printf(listing, "in exchange put a[%d][%d] to 0.\n", i, j);
      }
    }
  });
  pool.for_each(rows, row_block, [&](int i) {
    // search_row lets no unknown limit the step, so the value of a basic unknown can drop below
    // zero here. Negating the row and naming the complement keeps delta non-negative, as the next
    // ratio test requires.
    if (!(delta[i] < 0.0)) return;
    if (debug) listing_printf(listing, "in exchange turn around delta[%d]=%15.9lf\n", i, delta[i]);
    delta[i] = -delta[i];
    for (int j = 0; j < columns; ++j) tableau[i][j] = -tableau[i][j];
    // An artificial variable has no complement: its condition is an equation,
    // so the turned row keeps it.
    const variable_class v = classify_variable(basis[i]);
    if (v.complement >= 0) basis[i] = v.complement;
  });

  // Uses the scaled pivot row. Clearing the element first leaves -g / p for the leaving variable:
  // g = 5 and p = 2 give -2.5.
  const double g = cost[column];
  cost[column] = 0.0;
  for (int j = 0; j < columns; ++j) cost[j] -= g * pivot_row[j];
  global_cost += g * delta[row];
  // The leaving variable must be saved to the column before basis[row] is overwritten. entering is
  // passed in because it may be the complement of what the column held.
  column_variable[column] = basis[row];
  basis[row] = entering;
}
