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

// The pixels of a line inside a clip rectangle, one a step: the first at
// (x, y) from the clip's top-left corner; each step moves by (ux, uy), and
// across by (vx, vy) too when `remainder`, raised by `rise`, reaches `run`
// (which it then loses).
struct Trace {
  std::int64_t x;
  std::int64_t y;
  int ux;
  int uy;
  int vx;
  int vy;
  std::int64_t remainder;
  std::int64_t rise;
  std::int64_t run;
  std::int64_t count;
};

// A line along u with 0 <= dv <= du, a and b in the turned frame (u along
// the line, v across; `mirrored` negates v, `transposed` swaps x and y);
// false when none of its pixels lies inside the clip.
template <class Wide>
bool SetUp(QPoint a, QPoint b, bool mirrored, bool transposed, const QRect& clip, Trace& trace) {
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
  if (above < 0 || below > dv) return false;
  if (dv > 0) {
    if (below > 0) first = std::max(first, CeilDiv(2 * du * below - du, 2 * dv));
    if (above < dv) last = std::min(last, CeilDiv(2 * du * above + du, 2 * dv) - 1);
  }
  if (first > last) return false;
  const Wide twiceDu = std::max<Wide>(2 * du, 1);
  const Wide start = 2 * dv * first + du;
  // A line that starts inside (most: an outline's short segments) starts
  // below one step across: no division.
  const bool within = start < twiceDu;
  const auto v = static_cast<std::int64_t>(a.y() + (within ? 0 : start / twiceDu));
  const auto u = static_cast<std::int64_t>(a.x() + first);
  trace.x = (transposed ? (mirrored ? -v : v) : u) - clip.left();
  trace.y = (transposed ? u : (mirrored ? -v : v)) - clip.top();
  trace.ux = transposed ? 0 : 1;
  trace.uy = transposed ? 1 : 0;
  trace.vx = transposed ? (mirrored ? -1 : 1) : 0;
  trace.vy = transposed ? 0 : (mirrored ? -1 : 1);
  trace.remainder = static_cast<std::int64_t>(within ? start : start % twiceDu);
  trace.rise = static_cast<std::int64_t>(2 * dv);
  trace.run = static_cast<std::int64_t>(twiceDu);
  trace.count = static_cast<std::int64_t>(last - first) + 1;
  return true;
}

// The pixels a line one pixel wide sets from a to b, both ends included,
// inside `clip`, as the trace gives them in order along the line; false
// when none lies inside. At each step along the longer axis the pixel
// nearest the ideal line, ties going to the larger coordinate after the
// line is turned to run left to right or top to bottom, so the pixels do not
// depend on which end is given first.
inline bool TraceLine(QPoint a, QPoint b, const QRect& clip, Trace& trace) {
  if (clip.isEmpty()) return false;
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
    return SetUp<std::int64_t>(a, b, mirrored, transposed, clip, trace);
  return SetUp<Int128>(a, b, mirrored, transposed, clip, trace);
}

// The pixels of the line from a to b inside `clip`, as TraceLine gives
// them: `visit(offset)` for each, the offset being (y - clip top) * stride
// + (x - clip left). Stops, returning false, at the first pixel `visit`
// returns false for.
template <class Visit>
bool WalkLine(QPoint a, QPoint b, const QRect& clip, std::int64_t stride, Visit&& visit) {
  Trace trace;
  if (!TraceLine(a, b, clip, trace)) return true;
  std::int64_t at = trace.y * stride + trace.x;
  const std::int64_t uStep = trace.uy * stride + trace.ux;
  const std::int64_t vStep = trace.vy * stride + trace.vx;
  std::int64_t remainder = trace.remainder;
  for (std::int64_t steps = trace.count; steps > 0; --steps) {
    if (!visit(at)) return false;
    remainder += trace.rise;
    // Without a branch: whether a step across is taken follows the slope,
    // which no predictor guesses (half the time at a slope of a half).
    const std::int64_t across = -static_cast<std::int64_t>(remainder >= trace.run);
    remainder -= trace.run & across;
    at += uStep + (vStep & across);
  }
  return true;
}

}  // namespace vesk::pixel_walk
