#include "vesk/model/painting/ThinLines.h"

#include <QImage>
#include <QPaintDevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace vesk {
namespace {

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

}  // namespace

bool ThinLines::Suits(const QPen& pen) {
  return pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && pen.brush().style() == Qt::SolidPattern &&
         pen.color().alpha() == 255;
}

std::optional<ThinLines> ThinLines::Of(QPainter& painter, const QRect& clip) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  // Shared pixels would be copied by asking for them, behind the painter's back.
  if (!image->isDetached() || image->devicePixelRatio() != 1.0) return std::nullopt;
  if (painter.deviceTransform().type() != QTransform::TxNone ||
      painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QRect inside = clip & image->rect();
  return ThinLines(image->bits(), image->bytesPerLine(), inside, format == QImage::Format_RGB32);
}

std::optional<ThinLines> ThinLines::Of(QPainter& painter) {
  if (painter.hasClipping() || !painter.device()) return std::nullopt;
  return Of(painter, QRect(0, 0, painter.device()->width(), painter.device()->height()));
}

void ThinLines::Line(QPoint a, QPoint b, QRgb colour, QPoint offset) const {
  if (clip_.isEmpty()) return;
  a += offset;
  b += offset;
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
  if (near(a) && near(b) && near(clip_.topLeft()) && near(clip_.bottomRight()))
    Walk<std::int64_t>(a, b, mirrored, transposed, colour);
  else
    Walk<Int128>(a, b, mirrored, transposed, colour);
}

bool ThinLines::Combine(const QImage& image, const QRect& target, QPainter::CompositionMode mode,
                        QPoint offset) const {
  const bool isAnd = mode == QPainter::RasterOp_SourceAndDestination;
  if (!opaque_ || image.format() != QImage::Format_RGB32 || target.size() != image.size() ||
      (!isAnd && mode != QPainter::RasterOp_SourceOrDestination))
    return false;
  const QRect placed = target.translated(offset);
  const QRect inside = placed & clip_;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y - placed.top()));
    auto* to = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_);
    for (int x = inside.left(); x <= inside.right(); ++x)
      to[x] = (isAnd ? from[x - placed.left()] & to[x] : from[x - placed.left()] | to[x]) | 0xff000000u;
  }
  return true;
}

void ThinLines::Polyline(const QPoint* points, int count, QRgb colour, QPoint offset) const {
  if (count == 1) Line(points[0], points[0], colour, offset);
  // Most segments of an outline crossing a band miss it: a cheaper test first.
  const QRect clip = clip_.translated(-offset);
  const auto misses = [&clip](QPoint a, QPoint b) {
    return std::max(a.y(), b.y()) < clip.top() || std::min(a.y(), b.y()) > clip.bottom() ||
           std::max(a.x(), b.x()) < clip.left() || std::min(a.x(), b.x()) > clip.right();
  };
  for (int i = 1; i < count; ++i)
    if (!misses(points[i - 1], points[i])) Line(points[i - 1], points[i], colour, offset);
}

template <class Wide>
void ThinLines::Walk(QPoint a, QPoint b, bool mirrored, bool transposed, QRgb colour) const {
  // The clip rectangle in the turned frame: u along the line, v across.
  Wide uMin = transposed ? clip_.top() : clip_.left();
  Wide uMax = transposed ? clip_.bottom() : clip_.right();
  Wide vMin = transposed ? clip_.left() : clip_.top();
  Wide vMax = transposed ? clip_.right() : clip_.bottom();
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
  if (above < 0 || below > dv) return;
  if (dv > 0) {
    if (below > 0) first = std::max(first, CeilDiv(2 * du * below - du, 2 * dv));
    if (above < dv) last = std::min(last, CeilDiv(2 * du * above + du, 2 * dv) - 1);
  }
  if (first > last) return;
  const Wide twiceDu = std::max<Wide>(2 * du, 1);
  const Wide start = 2 * dv * first + du;
  const auto v = static_cast<std::int64_t>(a.y() + start / twiceDu);
  auto remainder = static_cast<std::int64_t>(start % twiceDu);
  const auto u = static_cast<std::int64_t>(a.x() + first);
  const qsizetype stride = bytesPerLine_ / 4;
  const std::int64_t x = transposed ? (mirrored ? -v : v) : u;
  const std::int64_t y = transposed ? u : (mirrored ? -v : v);
  auto* pixel = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_) + x;
  const qsizetype uStep = transposed ? stride : 1;
  const qsizetype vStep = transposed ? (mirrored ? -1 : 1) : (mirrored ? -stride : stride);
  const auto rise = static_cast<std::int64_t>(2 * dv);
  const auto run = static_cast<std::int64_t>(twiceDu);
  const QRgb ink = 0xFF000000u | colour;
  for (auto steps = static_cast<std::int64_t>(last - first); steps >= 0; --steps) {
    *pixel = ink;
    pixel += uStep;
    remainder += rise;
    if (remainder >= run) {
      remainder -= run;
      pixel += vStep;
    }
  }
}

}  // namespace vesk
