#pragma once

#include <array>

namespace vesk {

// The six numbers of glOrtho or glFrustum.
struct ViewingVolume {
  double left = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double top = 0.0;
  double nearPlane = 0.0;
  double farPlane = 0.0;
  bool operator==(const ViewingVolume&) const = default;
};

// Half the height of the 3-D view's volume for a world extent (minimum X,
// Y, Z, maximum X, Y, Z): the largest absolute bound, truncated, plus 1, in
// single precision, so a drawing at negative coordinates fits as well as
// one at positive ones. Bounds that are no finite single-precision number
// (an empty extent's) are left out; with none left the result is 6, the
// half size of the view's placement box of 10 around the origin.
float ProjectionHalfSize(const std::array<double, 6>& extent);

// The volume of half size h for the aspect ratio (width / height): the
// longer side of the window gets h times the ratio. The planes are the
// view's, except that a perspective volume keeps 0 < near < far (near at
// least 0.1, far at least near + 1) and an orthographic one near != far,
// as OpenGL refuses anything else.
ViewingVolume ProjectionVolume(float h, double aspect, bool orthographic, float nearPlane,
                               float farPlane);

}  // namespace vesk
