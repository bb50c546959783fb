#pragma once

#include <array>

// Where an INSERT puts the entities of its block: a point p of the block goes
// to insertion + Rz(rotation) · diag(scales) · (p − base), with the base
// point of the block definition, the insertion point (codes 10, 20, 30), the
// scale factors (41, 42, 43) and the rotation about the drawing's z axis in
// degrees (50). A block placed inside another composes the two.
class DxfPlacement {
public:
  using Point = std::array<double, 3>;

  // Leaves every point where it is.
  DxfPlacement() = default;
  static DxfPlacement OfInsert(const Point& insertion, const Point& scales, double rotationDegrees,
                               const Point& base);

  // This placement applied after `inner`: the placement of a block inserted
  // inside a block that this one places.
  DxfPlacement Then(const DxfPlacement& inner) const;

  Point Apply(const Point& point) const;
  // The direction of `degrees` in the block, in degrees in the drawing.
  double Direction(double degrees) const;
  // How lengths in the drawing plane scale: the root of the plane part's area
  // scale, the scale itself for uniform scale factors.
  double PlaneScale() const;
  // Whether the plane part mirrors (the scale factors of x and y differ in sign).
  bool Mirrors() const;

private:
  std::array<double, 9> linear_{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
  Point offset_{};
};
