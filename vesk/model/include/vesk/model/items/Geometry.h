#pragma once

// Plain geometry values of the model, in the layout the document format stores.

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

// Integer device or logical point.
struct DevicePoint {
  int x = 0;
  int y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// Pair of doubles: plane coordinates, scales and origins.
struct DPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const DPoint&) const = default;
};

// Rectangle with inclusive left/top and exclusive right/bottom edges; it may
// be inverted (right < left or bottom < top) while a view drags it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const Rect&) const = default;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Negative while inverted.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // The same rectangle with left <= right and top <= bottom.
  Rect Normalized() const;
  void Inflate(int by) {
    left -= by;
    top -= by;
    right += by;
    bottom += by;
  }
  // Whether the point lies inside the normalised rectangle.
  bool Contains(DevicePoint p) const;
};

// The value truncated toward zero, held to the range of int; NaN gives 0.
// Inline: a picture maps every point through it.
inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<int>::min();
  constexpr double high = std::numeric_limits<int>::max();
  // The conversion truncates toward zero itself, and the clamp keeps it in range.
  return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace vesk
