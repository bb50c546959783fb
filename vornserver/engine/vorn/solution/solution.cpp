/*
 * Sets up a network solution from prepared inputs and supplies the buffer in which observation
 * rows are built. A row begins with start_row, gathers coefficients through append_coordinate and
 * append_other, and leaves through emit_row; these share a, ia, b and ib and must run in that
 * order. The points and observations stay in the caller's arrays, which must outlive the object.
 */
#include "vorn/solution.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>

#include "feedback/Feedback.h"
#include "project/sigma_floor.h"

// setup.pproject is read at once and must not be null. The class count and half range start at ten
// classes of width 1, from -5 to 5.
solution::solution(const solution_setup& setup)
    : feedback(setup.pproject->pfeedback),
      pproject(setup.pproject),
      name(setup.pproject->name),
      listing(setup.pproject->listing),
      istat(setup.pproject->istat),
      debug(setup.pproject->debug),
      dim(setup.pproject->dim),
      typ(setup.pproject->typ),
      r(setup.pproject->r),
      x0{setup.pproject->x0[0], setup.pproject->x0[1], setup.pproject->x0[2]},
      h0(setup.pproject->h0),
      itermax(setup.pproject->itermax),
      valstop(setup.pproject->valstop),
      pi(4.0 * std::atan(1.0)),
      pts(setup.pts),
      dist(setup.dist),
      difh(setup.difh),
      dir1(setup.dir1),
      dir2(setup.dir2),
      nsta(setup.nsta),
      ntar(setup.ntar),
      npt(setup.nsta + setup.ntar),
      ndist(setup.ndist),
      ndifh(setup.ndifh),
      ndir1(setup.ndir1),
      ndir2(setup.ndir2),
      nweighted(setup.nweighted),
      nspecial(setup.nspecial),
      sigma_dist(setup.sigma_dist),
      sigma_difh(setup.sigma_difh),
      sigma_dir1(setup.sigma_dir1),
      sigma_dir2(setup.sigma_dir2),
      s0(setup.s0),
      reduction(setup.reduction),
      ncoord(setup.ncoord),
      nother(setup.nother),
      ndatum(setup.ndatum),
      total(setup.total),
      datum{setup.datum[0], setup.datum[1], setup.datum[2], setup.datum[3],
            setup.datum[4], setup.datum[5], setup.datum[6]},
      centroid{},
      rot{},
      a{},
      b{},
      ia{},
      ib{},
      level(95.0),
      nclass(10),
      half_range(5.0),
      nlump(setup.nlump),
      lumps(setup.lumps),
      conmode(setup.conmode),
      nexport(setup.nexport),
      nimport(setup.nimport),
      lcon(setup.lcon),
      Qcon(setup.Qcon),
      nobsuv(setup.nobsuv),
      obsu(setup.obsu),
      obsv(setup.obsv),
      sigma_photo(setup.sigma_photo),
      ncam(setup.ncam),
      cams(setup.cams),
      stats(setup.stats) {}

// norm_directions clears the count of its own kind before each pass, so its left-out rows do not
// pile up over the iterations.
int solution::skipped_rows() const {
  return std::accumulate(skipped.begin(), skipped.end(), 0);
}

cofactor_matrix solution::cofactors() const { return cofactor_matrix(inverse.data(), total); }

int solution::weightless_rows() const {
  return std::accumulate(weightless_count.begin(), weightless_count.end(), 0);
}

void solution::report_singular(const std::string& where) const {
  if (feedback) feedback->feedback((std::string(feedback::singularLine) + where).c_str());
}

// A row is weighted relative to its type: type_sigma 0.002 and sigma 0.004 give 0.5. The lower
// bound keeps a ratio of zero from becoming a zero divisor.
double solution::row_factor(double type_sigma, double sigma) {
  // The L1 solver divides its rows by this factor.
  return sigma_replaced(sigma) ? replaced_sigma_row_factor
                               : std::max(type_sigma / sigma, std::numeric_limits<double>::min());
}

std::vector<double> solution::start_offsets() const {
  std::vector<double> offsets(static_cast<std::size_t>(std::max(ncoord, 0)), 0.0);
  for (int p = npt - 1; p >= 0; --p)  // written backwards, so the first point wins
    for (int k = 2; k >= 0; --k) {
      const int unknown = pts[p].n0[k];
      // The offset leads from the current position back to the start: x0 10.0 and xpt 10.2 give
      // -0.2.
      if (unknown >= 0 && unknown < ncoord) offsets[unknown] = pts[p].x0[k] - pts[p].xpt[k];
    }
  return offsets;
}

void solution::start_row() {
  // Clearing the counts is enough, since old values then lie beyond them. Without this the next
  // row would merge into the last one.
  ia[0] = 0;
  ib[0] = 0;
}

namespace {

// Appends `coefficient` of `index` to one part of the row buffer (1-based,
// count in entry 0). Entries of one index are merged so that a solver may treat
// every index of a row as distinct (two ends in one lump epoch share its
// parameters). A negative index is not an unknown and adds nothing.
void append_entry(double* values, int* indices, [[maybe_unused]] int capacity, int index,
                  double coefficient) {
  if (index < 0) return;
  for (int k = 1; k <= indices[0]; ++k) {
    if (indices[k] == index) {
      values[k] += coefficient;
      return;
    }
  }
  // The assert vanishes when NDEBUG is defined, so callers must keep within the capacity
  // themselves.
  assert(indices[0] < capacity && "row buffer room");
  const int k = ++indices[0];
  indices[k] = index;
  values[k] = coefficient;
}

}  // namespace

void solution::append_coordinate(int unknown, double coefficient) {
  append_entry(a, ia, 7, unknown, coefficient);
}

void solution::append_other(int index, double coefficient) {
  // Three station rotations and seven parameters for each of two lump epochs come to 17.
  append_entry(b, ib, 17, index, coefficient);
}

void solution::emit_row(double l) {
  if (row_sink) {
    // The sink is handed only l and finds the coefficients in a, ia, b and ib, which the next row
    // overwrites.
    row_sink(l);
    return;
  }
  add_row(ia[0], ib[0], l);
}
