// The iteration loop shared by every solver, the observation loop of one pass
// and the application of the corrections.

#include <cmath>
#include <exception>
#include <new>

#include "project/listing.h"
#include "project/memory_room.h"
#include "vorn/solution.h"

// Solves the adjustment by repeated linearisation and turns exceptions into return codes. After
// prepare(), each pass builds the normal equations at the current values, solves them into delta,
// checks delta for non-finite numbers and adds it to points, cameras, lumps and datum. Passes
// repeat until the largest coordinate correction is within valstop, a correction runs away or
// itermax is reached. Failures end with finish(), while a successful run with istat other than 0
// leaves that call to the inversion. stop_after() serves the inversion as well.
int solution::run() {
  failure_stage stage{"the preparation of the normal equations", -2};
  try {
    return iterate(stage);
  } catch (const std::exception& failure) {
    return stop_after(failure, stage);
  }
}

// A return of 0 does not imply that finish() has been called: with istat other than 0 the solver
// stays open for inversion().
int solution::iterate(failure_stage& stage) {
  banner();
  if (prepare() != 0) {
    listing_printf(listing, "\nProgram stops in prepare\n");
    finish();
    return -2;
  }
  if (feedback) feedback->feedback("Start resolution...");
  if (istat == -2) return 0;  // error propagation: the inversion alone follows
  stage = {"the adjustment passes", -3};

  // Beyond this size a correction means the iterations run away.
  const double limit = std::fmax(1.0 / valstop, 1e6);
  int pass = 0;
  bool converged = false;
  for (;;) {
    // The coefficients depend on the coordinates that the previous pass corrected, so the
    // equations are rebuilt from scratch.
    init_normal();
    build_normal();
    if (resolution() != 0) {
      listing_printf(listing, "\nProgram stops in resolution\n");
      finish();
      return -3;
    }
    // A correction that is not a number would pass every size test and leave
    // NaN coordinates behind: it stops the run before anything is corrected.
    for (int j = 0; j < total; ++j) {
      if (std::isfinite(delta[j])) continue;
      diverged(pass, j);
      return -4;
    }
    // Applied before the size tests, so the small corrections of the converging pass are part of
    // the result.
    apply_delta(pass);
    if (!tests_convergence()) {  // a single pass
      converged = true;
      break;
    }
    double largest = 0.0;
    // Only coordinates decide on convergence; angles, scales and other unknowns have different
    // units and are not compared with valstop.
    for (int j = 0; j < ncoord; ++j) {
      const double size = std::fabs(delta[j]);
      if (size > largest) largest = size;
      if (size > limit) {
        diverged(pass, j);
        return -4;
      }
    }
    // Such a pass is repeated without counting toward itermax and without a convergence test.
    if (start_pass_done(largest)) continue;
    if (feedback) feedback->feedback(format_text("      Iteration %2d %22.7lf", pass, largest).c_str());
    converged = largest <= valstop;
    // Passes count from 0, so itermax 10 allows eleven counted solutions.
    if (converged || pass >= itermax) break;
    ++pass;
  }

  stage = {"the listing of the results", -3};
  auto analyse_residuals = [&] {
    if (justout() != 0 && feedback) feedback->feedback("Pb with justout()");
  };
  if (!converged) {
    listing_printf(listing, "\nNo convergence after %d iterations\n", pass);
    // The analysis is least squares'; an L1 run (istat -1) has its own lists.
    if (istat >= 0) analyse_residuals();
    finish();
    return -4;
  }
  if (tests_convergence() && feedback) feedback->feedback("The solution has converged");
  corrections();
  final_results(pass);
  if (istat != 0) return 0;  // the inversion follows and finishes the solver
  analyse_residuals();
  finish();
  return 0;
}

int solution::stop_after(const std::exception& failure, const failure_stage& stage) {
  // Running out of memory has its own report; anything else is described by the exception's own
  // text.
  if (const auto* memory = dynamic_cast<const std::bad_alloc*>(&failure)) {
    report_allocation_failure(listing, feedback, stage.what, *memory);
  } else {
    listing_printf(listing, "\n*** %s failed: %s ***\n", stage.what, failure.what());
    if (feedback) feedback->feedback(format_text("%s failed: %s", stage.what, failure.what()).c_str());
  }
  listing_printf(listing, "\nProgram stops in %s\n", stage.what);
  inverted = false;  // a failed run exports nothing
  finish();
  return stage.code;
}

void solution::diverged(int pass, int unknown) {
  if (feedback) {
    feedback->feedback(format_text("Problem at iteration %2d with delta[%d] %lf", pass, unknown,
                                   delta[unknown])
                           .c_str());
  }
  finish();
}

// Adds the rows of each kind that is present. Weighted values enter only for conmode below 2.
void solution::build_normal() {
  if (ndist > 0) norm_dist();
  if (ndifh > 0) norm_difh();
  if (ndir1 > 0) norm_dir1();
  if (ndir2 > 0) norm_dir2();
  if (nspecial > 0) norm_height();
  if (nweighted > 0 && conmode < 2) norm_weight();
  if (nlump > 0) norm_lump();
  if (nobsuv > 0) norm_photo();
  if (debug == 9) {
    listing_printf(listing, "start debugnormal...\n");
    debugnormal();
    listing_printf(listing, "end debugnormal!\n");
  }
}

void solution::apply_delta(int pass) {
  // delta holds coordinates, then other unknowns, then datum rows. n1, camera status and iunk
  // count from the second block and need ncoord added.
  const int first_datum = ncoord + nother;
  if (debug != 0 && istat != -1) {
    listing_printf(listing, "\nSolution iteration # %d\n", pass);
    for (int k = 0; k < ncoord; ++k)
      listing_printf(listing, "first unknown #%3d = %25.15lf\n", k, delta[k]);
    for (int k = 0; k < nother; ++k)
      listing_printf(listing, "other unknown #%3d = %25.15lf\n", k, delta[ncoord + k]);
    for (int k = first_datum; k < total; ++k)
      listing_printf(listing, "datum unknown #%3d = %25.15lf\n", k - first_datum, delta[k]);
  }

  for (int p = 0; p < npt; ++p) {
    engine_point& point = pts[p];
    for (int k = 0; k < 3; ++k)
      if (point.n0[k] >= 0) point.xpt[k] += delta[point.n0[k]];
    // Only stations carry orientation and distance meter values, so targets stop here.
    if (p >= nsta) continue;
    for (int k = 0; k < 5; ++k)
      if (point.n1[k] >= 0) point.xex[k] += delta[ncoord + point.n1[k]];
  }
  for (int c = 0; c < ncam; ++c) {
    engine_camera& cam = cams[c];
    for (int k = 0; k < cam.nparam && k < camera_param_count; ++k)
      if (cam.status[k] >= 0) cam.param[k] += delta[ncoord + cam.status[k]];
  }
  for (int l = 0; l < nlump; ++l) {
    engine_lump& lump = lumps[l];
    // The reference epoch needs no transformation, hence one fewer than the number of epochs.
    for (int j = 0; j < lump.nep - 1; ++j) {
      // The seven unknowns of a transformation are consecutive, in the column order that
      // lump_partials() uses.
      const double* d = &delta[ncoord + lump.iunk[j]];
      lump.tx[j] += d[0];
      lump.ty[j] += d[1];
      lump.tz[j] += d[2];
      lump.rx[j] += d[3];
      lump.ry[j] += d[4];
      lump.rz[j] += d[5];
      reduce_angle(lump.rx[j]);
      reduce_angle(lump.ry[j]);
      reduce_angle(lump.rz[j]);
      lump.scale[j] += d[6];
    }
  }
  if (dim == 3 && typ != 0) {
    for (int p = 0; p < npt; ++p) {
      engine_point& point = pts[p];
      if (point.defdatum[2] == -3) continue;  // special height points keep theirs
      const double x = point.xpt[0], y = point.xpt[1], z = point.xpt[2];
      // Must follow the coordinate update. With x = 10000, y = z = h0 = 0 and r = 6371000, the
      // curvature term gives h of about 7.848.
      point.h = (x * x + y * y) / (2.0 * (r + h0 + z)) + h0 + z;
    }
  }

  if (ndatum == 0 || istat == -1) return;
  // Datum parameter corrected by each datum row, by dimension and row count:
  // translations first, then rotations, then scale.
  const double* d = &delta[first_datum];
  auto add = [&](int parameter, int row) { datum[parameter] += d[row]; };
  if (dim == 1) {
    add(2, 0);
  } else if (dim == 2) {
    add(0, 0);
    add(1, 1);
    add(5, 2);
    if (ndatum == 4) add(6, 3);
  } else {
    for (int k = 0; k < 3; ++k) add(k, k);
    // With four or five rows, row 3 is the rotation about z, stored as parameter 5; the two other
    // rotations get no correction.
    if (ndatum == 4 || ndatum == 5) {
      add(5, 3);
      if (ndatum == 5) add(6, 4);
    } else if (ndatum >= 6) {
      for (int k = 3; k < 6; ++k) add(k, k);
      if (ndatum == 7) add(6, 6);
    }
  }
}

void solution::reduce_angle(double& angle) {
  const double turn = 8.0 * std::atan(1.0);
  // Truncation toward zero keeps the sign: 7.0 becomes about 0.717 and -7.0 about -0.717, while an
  // angle within one turn is left as it is.
  const double k = std::trunc(angle / turn);
  if (k != 0.0) angle -= k * turn;
}
