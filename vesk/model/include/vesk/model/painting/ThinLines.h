#pragma once

#include <optional>

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace vesk {

// Lines one pixel wide, solid and opaque, written straight into the 32-bit
// pixels of an image inside a clip rectangle. They make most of the ink of a
// plan, and a painter sets up and clips each line anew for every band of a
// picture drawn on several threads; here a line is cut to the clip rectangle
// by arithmetic, so drawing it in bands costs what drawing it once does.
//
// A line from a to b sets one pixel per step along its longer axis, both end
// points included: at each step the one nearest the ideal line, ties going
// to the larger coordinate after the line is turned to run left to right or
// top to bottom. The pixels do not depend on which end is given first, nor on
// the clip rectangle other than through which of them lie inside it.
class ThinLines {
public:
  // Whether a pen draws thin lines: solid, at most a pixel wide, one opaque
  // colour.
  static bool Suits(const QPen& pen);
  // The pixels the painter paints, clipped to `clip` (device pixels), when
  // what it would paint with a pen that suits is exactly what these lines
  // set: an image of 32-bit pixels of its own, no transformation, no
  // antialiasing, full opacity, source-over. Otherwise none: draw with the
  // painter.
  static std::optional<ThinLines> Of(QPainter& painter, const QRect& clip);
  // The painter's own clip: none set (the whole device), else none at all.
  static std::optional<ThinLines> Of(QPainter& painter);

  // The line from a to b, both ends included, every point moved by `offset`.
  void Line(QPoint a, QPoint b, QRgb colour, QPoint offset = {}) const;
  // The segments joining `count` points in turn.
  void Polyline(const QPoint* points, int count, QRgb colour, QPoint offset = {}) const;
  // An image of opaque pixels (RGB32) put on the pixels under `target`, moved
  // by `offset`, with the raster operation AND or OR, as a painter does (the
  // result opaque): the symbols of objects. Only where the target is the
  // image's size and the pixels drawn on are opaque too (RGB32); false: draw
  // with the painter. A painter sets up every such drawing at length, and
  // asks for a process-wide thread pool under a lock, which threads
  // drawing at once wait for.
  bool Combine(const QImage& image, const QRect& target, QPainter::CompositionMode mode,
               QPoint offset = {}) const;

private:
  ThinLines(uchar* bits, qsizetype bytesPerLine, const QRect& clip, bool opaque)
      : bits_(bits), bytesPerLine_(bytesPerLine), clip_(clip), opaque_(opaque) {}
  uchar* bits_;
  qsizetype bytesPerLine_;
  QRect clip_;
  bool opaque_;  // the image drawn on is RGB32
};

}  // namespace vesk
