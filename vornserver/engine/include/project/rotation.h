#pragma once

// The rotation convention of an instrument station and the error ellipse of a
// 2x2 covariance block.
//
// Three angles a1, a2, a3 (radians, stored as a station's X1rot..X3rot) give
// M = Rx(a1) * Ry(a2) * Rz(a3), with
//   Rx(a) = [1 0 0; 0 cos a sin a; 0 -sin a cos a],
//   Ry(a) = [cos a 0 -sin a; 0 1 0; sin a 0 cos a],
//   Rz(a) = [cos a sin a 0; -sin a cos a 0; 0 0 1].
// M turns instrument-frame vectors into project-frame vectors: for a station S
// and a target P the instrument-frame vector is l = M^T (P - S), the direction
// atan2(l2, l1), the vertical angle asin(l3 / |l|).

// Fills `m` (row-major, m[row][column]) with M of the angles.
void rotation_matrix(double a1, double a2, double a3, double m[3][3]);

// Angles of a matrix built as M. Returns 0, or 1 (angles unset) when the
// gimbal case leaves a1 undetermined.
int matrix_to_angles(const double m[3][3], double& a1, double& a2, double& a3);

// Semi-axes and orientation (radians, in [0, pi]) of the error ellipse of the
// covariance block [a c; c b]; a squared semi-axis of 1e-14 or below gives a
// zero axis. The minor axis comes from the determinant over the squared major
// one, so that a long thin ellipse keeps it. Returns false when both variances
// are positive but the determinant lies within the rounding of the block's
// own entries: the block cannot tell the minor axis, which is then 0.
bool ellipse_axes(double a, double b, double c, double& major, double& minor, double& phi);
