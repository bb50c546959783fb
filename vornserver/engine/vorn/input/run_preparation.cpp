/*
 * Gets the engine's points and unknowns ready for an adjustment: it computes approximate values
 * where wanted, moves coordinates to the local origin, numbers the unknowns and ties imported
 * weights to those numbers. The arrays n0 and n1 carry the state through these steps. They start
 * as status codes, and set_prepare overwrites the coordinate and rotation entries other than -1
 * with unknown numbers. The approximation steps read the codes and so must come before it, while
 * set_connect reads the numbers and must come after it.
 */
#include <vector>

#include "listing/engine_text.h"
#include "project/heap.h"
#include "project/listing.h"
#include "project/packed.h"
#include "vorn/approximation.h"
#include "vorn/vorn.h"

// An iapprox of 0 becomes 9 as soon as one point carries a code that asks for approximation. With
// any other value than 9 the codes stay untouched.
void vorn::trigapprox() {
  if (iapprox == 0) {
    for (int i = 0; i < npt && iapprox == 0; ++i)
      for (int k = 0; k < 3; ++k)
        if (points[i].n0[k] == code_to_approximate || points[i].n0[k] == code_fixed_in_approximated)
          iapprox = 9;
  }
  if (iapprox != 9) return;
  // A station known in one plane coordinate only gets the other, and its
  // orientation, from the approximation.
  for (int i = 0; i < nsta; ++i) {
    engine_point& p = points[i];
    bool marked = false;
    if (p.n0[0] == code_fixed && p.n0[1] == code_unknown) {
      p.n0[1] = code_to_approximate;
      marked = true;
    } else if (p.n0[0] == code_unknown && p.n0[1] == code_fixed) {
      p.n0[0] = code_to_approximate;
      marked = true;
    }
    if (marked && p.n1[2] == 1) p.n1[2] = code_to_approximate;
  }
}

// Returns the result of the approximation, or 0 when none was wanted. A nonzero result leaves
// iapprox set.
int vorn::vornapprox() {
  if (iapprox == 0 && pfeedback &&
      pfeedback->decision("Do you want to compute new approximate values?", "Approximation Info"))
    iapprox = 1;
  if (iapprox == 0) return 0;
  approximation approximate(pproject, points, dist, dir1, dir2, nsta, ntar, ndist, ndir1, ndir2,
                            ia1);
  // The object is local, so papprox is valid only during approx and is cleared straight after it.
  papprox = &approximate;
  const int result = approximate.approx(iapprox);
  papprox = nullptr;
  if (result == 0) iapprox = 0;
  // This runs after a failed approximation too: entries that are not fixed take their current
  // values as start values, fixed ones keep x0 and e0.
  for (int i = 0; i < npt; ++i) {
    engine_point& p = points[i];
    for (int k = 0; k < 3; ++k) {
      if (p.n0[k] != code_fixed) p.x0[k] = p.xpt[k];
      if (p.n1[k] != code_fixed) p.e0[k] = p.xex[k];
    }
  }
  return result;
}

// Must run once per filled network, since for typ 1 and 2 a second run would subtract the origin
// from xpt again.
void vorn::set_prepare() {
  if (typ == 1) {
    for (int i = 0; i < npt; ++i) {
      double* x = points[i].xpt;
      for (int k = 0; k < 3; ++k) x[k] -= x0[k];
      // The squared term is the curvature of the earth: with r = 6371000, a point 1000 from the
      // origin gains about 0.078 in height. It needs the coordinates already shifted by the lines
      // above.
      points[i].h = (x[0] * x[0] + x[1] * x[1]) / (2.0 * (r + h0 + x[2])) + h0 + x[2];
    }
  } else if (typ == 2) {
    for (int i = 0; i < npt; ++i) {
      engine_point& p = points[i];
      p.xpt[0] -= x0[0];
      p.xpt[1] -= x0[1];
      // Here the height is given and the local third coordinate derived from it, the reverse of
      // typ 1, so h is saved before xpt[2] is reduced.
      p.h = p.xpt[2];
      if (dim == 3)
        p.xpt[2] -= (p.xpt[0] * p.xpt[0] + p.xpt[1] * p.xpt[1]) / (2.0 * (r + p.h)) + h0;
    }
  }

  ncoord = 3 * npt - (ia1[0] + ia1[1] + ia1[2]);
  nnuis = 3 * nsta - (ia1[3] + ia1[4] + ia1[5]) + ia1[6] + ia1[7];
  // Camera unknowns continue the nuisance numbering, and the lump unknowns follow them.
  for (int c = 0; c < ncam; ++c) {
    engine_camera& cam = cams[c];
    for (int k = 0; k < cam.nparam && k < camera_param_count; ++k)
      if (cam.status[k] != -1) cam.status[k] = nnuis++;
  }
  for (int l = 0; l < nlump; ++l) {
    engine_lump& lump = lumps[l];
    // A lump with nep epochs gets nep - 1 blocks of seven unknowns: nep = 3 at nnuis = 20 gives
    // iunk 20 and 27 and leaves nnuis at 34.
    for (int j = 0; j < lump.nep - 1; ++j) {
      lump.iunk[j] = nnuis;
      nnuis += 7;
    }
  }
  nunk = ncoord + nnuis;

  int rotations = 0;
  for (int i = 0; i < npt; ++i) {
    engine_point& p = points[i];
    std::copy(std::begin(p.xpt), std::end(p.xpt), std::begin(p.x0));
    std::copy(std::begin(p.xex), std::end(p.xex), std::begin(p.e0));
    if (i < nsta)
      for (int k = 0; k < 3; ++k) rotations += p.n1[k] != -1;
  }

  // Targets take the first coordinate unknowns, stations follow.
  int next = 0;
  // A point with three unknown coordinates gets three consecutive numbers, which set_connect
  // relies on; -1 stays as the mark of no unknown.
  auto number_coordinates = [&](int first, int last) {
    for (int i = first; i < last; ++i)
      for (int k = 0; k < 3; ++k)
        if (points[i].n0[k] != -1) points[i].n0[k] = next++;
  };
  number_coordinates(nsta, npt);
  number_coordinates(0, nsta);
  // Nuisance numbers start again at 0, apart from the coordinate numbers.
  int nuisance = 0;
  for (int i = 0; i < nsta; ++i)
    for (int k = 0; k < 3; ++k)
      if (points[i].n1[k] != -1) points[i].n1[k] = nuisance++;

  // Calibration unknowns follow the rotations: per row its constant, then its
  // scale, one number shared by every station using it. References are
  // compared with the row numbers before any is replaced.
  std::vector<int> references(static_cast<std::size_t>(nsta) * 2);
  for (int i = 0; i < nsta; ++i) {
    references[2 * i] = points[i].n1[3];
    references[2 * i + 1] = points[i].n1[4];
  }
  int calibration = rotations;
  for (int row = 0; row < pproject->n_calib; ++row) {
    // With 6 rotations, two stations that share the constant of row 0 both get n1[3] = 6, and the
    // next slot in use gets 7. A slot no station refers to takes no number.
    for (int slot = 0; slot < 2; ++slot) {
      bool used = false;
      for (int i = 0; i < nsta; ++i) {
        if (references[2 * i + slot] != row) continue;
        points[i].n1[3 + slot] = calibration;
        used = true;
      }
      if (used) ++calibration;
    }
  }
}

// Turns lcon from point indices into first unknown numbers and drops imported points that cannot
// be connected, cutting Qcon, nimport and nweighted to match. Without a usable point the
// connection is switched off, which is no error.
int vorn::set_connect() {
  // The coordinates of the dimension must all be unknowns with consecutive numbers: in 3D, 12, 13,
  // 14 gives 12, while 12, -1, 13 gives -1.
  auto first_unknown = [&](int point) {
    const int* n0 = points[point].n0;
    const int v = dim == 1 ? n0[2] : n0[0];
    if (v == -1) return -1;
    if (dim >= 2 && n0[1] != v + 1) return -1;
    if (dim == 3 && n0[2] != v + 2) return -1;
    return v;
  };
  std::vector<int> kept;          // positions in lcon of the usable points
  std::vector<int> unknowns;      // their first coordinate unknowns
  for (int j = 0; j < nimport; ++j) {
    const int v = first_unknown(lcon[j]);
    if (v < 0) {
      report(format_text("set_connect: %s cannot be used in connected net", points[lcon[j]].name));
      continue;
    }
    kept.push_back(j);
    unknowns.push_back(v);
  }
  if (kept.empty()) {
    report("set_connect: put back icon to 0 because no connection");
    icon = 0;
    nweighted -= dim * nimport;
    return 0;
  }

  const int dropped = nimport - static_cast<int>(kept.size());
  if (dropped > 0) {
    // The imported weights belong to all points together: the weights of the
    // kept ones come from the inverse of their part of the covariance.
    const int order = dim * nimport;
    const int kept_order = dim * static_cast<int>(kept.size());
    std::vector<double> covariance(Qcon, Qcon + static_cast<long>(order) * (order + 1) / 2);
    invert_packed(covariance.data(), order);
    std::vector<double> part(static_cast<std::size_t>(kept_order) * (kept_order + 1) / 2);
    for (int a = 0; a < kept_order; ++a)
      for (int b = 0; b <= a; ++b) {
        // Maps an index of the reduced matrix to the full one: with dim = 3 and kept = {0, 2}, a =
        // 4 is coordinate 1 of position 2, so row 7. As kept is ascending, row never falls below
        // col.
        const int row = kept[static_cast<std::size_t>(a / dim)] * dim + a % dim;
        const int col = kept[static_cast<std::size_t>(b / dim)] * dim + b % dim;
        part[packed_index(a, b)] = covariance[packed_index(row, col)];
      }
    if (invert_packed(part.data(), kept_order) != 0)
      report("set_connect: covariance of the kept imported points is singular");
    std::copy(part.begin(), part.end(), Qcon);
    nweighted -= dim * dropped;
    nimport = static_cast<int>(kept.size());
  }
  // Overwritten only now, because the steps above still read lcon as point indices.
  for (std::size_t j = 0; j < unknowns.size(); ++j) lcon[j] = unknowns[j];
  return 0;
}
