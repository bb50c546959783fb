// Rows of image coordinates: the collinearity condition of a camera at its
// station, with interior orientation and lens distortion.

#include <cmath>

#include "project/listing.h"
#include "vorn/solution.h"

namespace {

// Camera parameters by their place in engine_camera::param.
enum camera_parameter : int {
  focal_length = 0,
  offset_x = 1,
  offset_y = 2,
  affinity_1 = 3,
  affinity_2 = 4,
  radial_1 = 5,
  radial_2 = 6,
  radial_3 = 7,
  decentering_1 = 8,
  decentering_2 = 9,
};

}  // namespace

// Fills p step by step: the coordinate difference d, the same vector u in the station frame, the
// image-plane x and y, then the pixel coordinates U and V. A return of -1 leaves x, y, U and V
// unset, so the caller must not form rows from p.
int solution::image_coor(int i, const engine_camera& cam, image_projection& p) {
  const engine_observation& obs = obsu[i];
  for (int k = 0; k < 3; ++k) p.d[k] = obs.to->xpt[k] - obs.from->xpt[k];
  station_frame(p.d, p.u);
  // Everything below divides by u[2]. Only its magnitude is tested, so either sign goes on.
  if (std::fabs(p.u[2]) <= 1e-7) {
    listing_printf(listing, "image_coor: third local delta too small\n");
    return -1;
  }
  const double* q = cam.param;
  p.x = -q[focal_length] * p.u[0] / p.u[2];
  p.y = -q[focal_length] * p.u[1] / p.u[2];
  p.r2 = p.x * p.x + p.y * p.y;
  const double x = p.x, y = p.y, r2 = p.r2;
  // Horner form of radial_1 * r2 + radial_2 * r2^2 + radial_3 * r2^3. With all three at 1 and r2 =
  // 2 it gives ((2 + 1) * 2 + 1) * 2 = 14 = 2 + 4 + 8.
  const double dr = ((q[radial_3] * r2 + q[radial_2]) * r2 + q[radial_1]) * r2;
  // Corrections are added in image-plane units; the division by the pixel size and the shift by cx
  // come last. Without corrections, x = 0.5, pixel_x = 0.01 and cx = 1000 give U = -50 + 1000 =
  // 950.
  p.U = -(x + 2.0 * x * y * q[decentering_2] + (2.0 * x * x + r2) * q[decentering_1] + x * dr +
          y * q[affinity_2] - x * q[affinity_1] + q[offset_x]) /
            cam.pixel_x +
        cam.cx;
  // affinity_1 scales x only and so has no term here. A term changed here or in U needs the same
  // change in photo_extra, which holds the derivatives.
  p.V = -(y + (2.0 * y * y + r2) * q[decentering_2] + 2.0 * x * y * q[decentering_1] + y * dr +
          x * q[affinity_2] + q[offset_y]) /
            cam.pixel_y +
        cam.cy;
  return 0;
}

// Appends the derivatives by the coordinates of both points, by the quotient rule on focal_length
// * u[axis] / u[2]. The change of the distortion terms with position is left out.
void solution::photo_coefs(int i, int axis, const engine_camera& cam, double wp,
                           const image_projection& p) {
  const engine_observation& obs = obsu[i];
  const double* u = p.u;
  for (int k = 0; k < 3; ++k) {
    // With an identity rot, focal length 2 and u = (1, 0, 4), axis 0 gives e = 0.5 for k = 0 and
    // -0.125 for k = 2.
    const double e = (rot[k][axis] - u[axis] * rot[k][2] / u[2]) * cam.param[focal_length] / u[2];
    // Only the difference of the two points enters, so the station takes the opposite sign of the
    // target.
    append_coordinate(obs.from->n0[k], -wp * e);
    append_coordinate(obs.to->n0[k], wp * e);
  }
}

void solution::photo_extra(int i, int axis, const engine_camera& cam, double wp,
                           const image_projection& p, const rotation_terms& terms) {
  const engine_observation& obs = obsu[i];
  const double* d = p.d;
  const double* u = p.u;
  const double ratio = u[axis] / u[2];
  // Rotation unknowns are appended only where the from point is a station; the camera terms below
  // do not depend on this.
  if (is_station(obs.from)) {
    const double f = wp * cam.param[focal_length] / u[2];
    const int* n1 = obs.from->n1;
    // Quotient rule again: the change of u[axis] less ratio times the change of u[2].
    append_other(n1[0], f * ((rot[2][axis] * d[1] - rot[1][axis] * d[2]) -
                             (rot[2][2] * d[1] - rot[1][2] * d[2]) * ratio));
    const double G = axis == 0 ? terms.cg : terms.sg;
    append_other(n1[1], f * (G * u[2] + (terms.ca * terms.sb * d[2] + terms.sa * terms.sb * d[1] +
                                         terms.cb * d[0]) *
                                            ratio));
    // The third rotation turns u[0] and u[1] into each other and leaves u[2] alone, hence no ratio
    // term.
    append_other(n1[2], axis == 0 ? -f * u[1] : f * u[0]);
  }

  // Camera parameters enter with the image-plane coordinates held fixed.
  const int* unknown = cam.status;
  const double x = p.x, y = p.y, r2 = p.r2;
  const double r4 = r2 * r2, r6 = r4 * r2;
  // These signs follow from the minus in front of the bracket in U and V: a term added inside it
  // gets -wp, while affinity_1, subtracted there, gets +wp.
  append_other(unknown[focal_length], wp * ratio);
  if (axis == 0) {
    append_other(unknown[offset_x], -wp);
    append_other(unknown[affinity_1], wp * x);
    append_other(unknown[affinity_2], -wp * y);
    append_other(unknown[radial_1], -wp * x * r2);
    append_other(unknown[radial_2], -wp * x * r4);
    append_other(unknown[radial_3], -wp * x * r6);
    append_other(unknown[decentering_1], -wp * (2.0 * x * x + r2));
    append_other(unknown[decentering_2], -2.0 * wp * x * y);
  } else {
    append_other(unknown[offset_y], -wp);
    append_other(unknown[affinity_2], -wp * x);
    append_other(unknown[radial_1], -wp * y * r2);
    append_other(unknown[radial_2], -wp * y * r4);
    append_other(unknown[radial_3], -wp * y * r6);
    append_other(unknown[decentering_1], -2.0 * wp * x * y);
    append_other(unknown[decentering_2], -wp * (2.0 * y * y + r2));
  }
}

// Forms the u row and then the v row of pair i. The projection is checked before the first
// start_row, so a pair yields both rows or none.
bool solution::photo_rows(int i, const rotation_terms& terms) {
  // Each pair is imaged by its own camera, even where one station holds images
  // of several cameras.
  const engine_camera& cam = cams[obsu[i].typ];
  image_projection p;
  if (image_coor(i, cam, p) != 0) {
    listing_printf(listing, "norm_photo: Pb in image_coor at obs %d\n", i);
    return false;
  }
  const engine_observation* pair[2] = {&obsu[i], &obsv[i]};
  const double pixel[2] = {cam.pixel_x, cam.pixel_y};
  const double computed[2] = {p.U, p.V};
  for (int axis = 0; axis < 2; ++axis) {
    const double w = row_factor(sigma_photo, pair[axis]->sval);
    // The derivatives are in image-plane units but the rows are in pixels: w = 2 with a pixel of
    // 0.01 gives wp = 200. The right-hand side is already in pixels and takes w alone.
    const double wp = w / pixel[axis];
    start_row();
    photo_coefs(i, axis, cam, wp, p);
    photo_extra(i, axis, cam, wp, p, terms);
    emit_row((pair[axis]->val - computed[axis]) * w);
  }
  return true;
}

// Runs over all pairs and records in formed_pairs which of them got rows; photo_formed and the
// count in skipped let later steps tell them apart.
void solution::photo_pass(const std::function<void(int i)>& before_pair) {
  skipped[kind_image] = 0;
  formed_pairs.assign(static_cast<std::size_t>(nobsuv), 0);
  // Null at the start, so that the first pair computes its rotation. Pairs of one station that are
  // not consecutive still work, at the cost of computing it again.
  const engine_point* station = nullptr;
  rotation_terms terms{};
  for (int i = 0; i < nobsuv; ++i) {
    // Consecutive pairs of one station share its rotation.
    if (obsu[i].from != station) {
      station = obsu[i].from;
      terms = station_rotation(3, i);
    }
    // Called even for a pair that then fails, which lets visit_rows set its row number to 2 * i
    // and stay in step past skipped pairs.
    if (before_pair) before_pair(i);
    if (photo_rows(i, terms))
      formed_pairs[static_cast<std::size_t>(i)] = 1;
    else
      skipped[kind_image] += 2;  // only this pair: the others keep their rows
  }
}

// The null argument makes an empty std::function, which photo_pass tests before calling.
void solution::norm_photo() { photo_pass(nullptr); }
