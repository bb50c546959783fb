#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace vesk::pixel_walk {

// Products of two coordinate differences and a coordinate need more than 64
// bits far out; only the set-up of a line uses them.
__extension__ using Int128 = __int128;
// Coordinates up to this far out keep those products in 64 bits.
constexpr int near64 = 1 << 28;

// Rounds n / d up, for d > 0.
template <class Wide>
Wide CeilDiv(Wide n, Wide d) {
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// A line along u with 0 <= dv <= du, a and b in the turned frame (u along
// the line, v across; `mirrored` negates v, `transposed` swaps x and y).
template <class Wide, class Visit>
bool Walk(QPoint a, QPoint b, bool mirrored, bool transposed, const QRect& clip, std::int64_t stride,
          Visit& visit) {
  // The clip rectangle in the turned frame.
  Wide uMin = transposed ? clip.top() : clip.left();
  Wide uMax = transposed ? clip.bottom() : clip.right();
  Wide vMin = transposed ? clip.left() : clip.top();
  Wide vMax = transposed ? clip.right() : clip.bottom();
  if (mirrored) vMin = -std::exchange(vMax, -vMin);
  const Wide du = Wide{b.x()} - a.x();
  const Wide dv = Wide{b.y()} - a.y();
  // Step k sets v = a.v + floor((2 dv k + du) / 2 du): the nearest pixel,
  // halves going up. The steps inside the clip's columns...
  Wide first = std::max<Wide>(0, uMin - a.x());
  Wide last = std::min<Wide>(du, uMax - a.x());
  // ...and rows, found by solving for k rather than walking to them.
  const Wide below = vMin - a.y();
  const Wide above = vMax - a.y();
  if (above < 0 || below > dv) return true;
  if (dv > 0) {
    if (below > 0) first = std::max(first, CeilDiv(2 * du * below - du, 2 * dv));
    if (above < dv) last = std::min(last, CeilDiv(2 * du * above + du, 2 * dv) - 1);
  }
  if (first > last) return true;
  const Wide twiceDu = std::max<Wide>(2 * du, 1);
  const Wide start = 2 * dv * first + du;
  const auto v = static_cast<std::int64_t>(a.y() + start / twiceDu);
  auto remainder = static_cast<std::int64_t>(start % twiceDu);
  const auto u = static_cast<std::int64_t>(a.x() + first);
  const std::int64_t x = transposed ? (mirrored ? -v : v) : u;
  const std::int64_t y = transposed ? u : (mirrored ? -v : v);
  std::int64_t at = (y - clip.top()) * stride + (x - clip.left());
  const std::int64_t uStep = transposed ? stride : 1;
  const std::int64_t vStep = transposed ? (mirrored ? -1 : 1) : (mirrored ? -stride : stride);
  const auto rise = static_cast<std::int64_t>(2 * dv);
  const auto run = static_cast<std::int64_t>(twiceDu);
  for (auto steps = static_cast<std::int64_t>(last - first); steps >= 0; --steps) {
    if (!visit(at)) return false;
    at += uStep;
    remainder += rise;
    if (remainder >= run) {
      remainder -= run;
      at += vStep;
    }
  }
  return true;
}

// The pixels a line one pixel wide sets from a to b, both ends included,
// inside `clip`: `visit(offset)` for each, in order along the line, the
// offset being (y - clip top) * stride + (x - clip left). At each step
// along the longer axis the pixel nearest the ideal line, ties going to the
// larger coordinate after the line is turned to run left to right or top to
// bottom, so the pixels do not depend on which end is given first. Stops,
// returning false, at the first pixel `visit` returns false for.
template <class Visit>
bool WalkLine(QPoint a, QPoint b, const QRect& clip, std::int64_t stride, Visit&& visit) {
  if (clip.isEmpty()) return true;
  // Turned so that the line runs along x, left to right, rising by at most
  // a pixel a step.
  const bool transposed = std::abs(std::int64_t{b.y()} - a.y()) > std::abs(std::int64_t{b.x()} - a.x());
  if (transposed) {
    a = a.transposed();
    b = b.transposed();
  }
  if (b.x() < a.x()) std::swap(a, b);
  const bool mirrored = b.y() < a.y();
  if (mirrored) {
    a.setY(-a.y());
    b.setY(-b.y());
  }
  const auto near = [](QPoint p) { return std::abs(p.x()) < near64 && std::abs(p.y()) < near64; };
  if (near(a) && near(b) && near(clip.topLeft()) && near(clip.bottomRight()))
    return Walk<std::int64_t>(a, b, mirrored, transposed, clip, stride, visit);
  return Walk<Int128>(a, b, mirrored, transposed, clip, stride, visit);
}

}  // namespace vesk::pixel_walk
