/*
 * Draws thin solid lines and combines bitmaps by writing straight into the pixels of a QImage that
 * a painter is open on. Suits tests the pen and Of tests the painter; Of yields an object only
 * when plain pixel writes can stand for the painter's own drawing. The object keeps a raw pointer
 * to the pixels, so the image must outlive it and keep its buffer. Points are device pixels once
 * the offset is added, and drawing stays inside the clip.
 */
#include "vesk/model/painting/ThinLines.h"

#include "PixelWalk.h"

#include <QImage>
#include <QPaintDevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vesk {

// Width 0, Qt's cosmetic pen, passes too. Full alpha is required because Line overwrites pixels
// and never blends.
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
  // Coordinates are used as pixel positions, so even a translation is refused. Smoothing, opacity
  // or another composition mode would need blending.
  if (painter.deviceTransform().type() != QTransform::TxNone ||
      painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  // Cut to the image, because the clip is what keeps later writes within its memory.
  const QRect inside = clip & image->rect();
  return ThinLines(image->bits(), image->bytesPerLine(), inside, format == QImage::Format_RGB32);
}

// A painter with its own clipping is refused, since this overload takes the whole device as the
// clip.
std::optional<ThinLines> ThinLines::Of(QPainter& painter) {
  if (painter.hasClipping() || !painter.device()) return std::nullopt;
  return Of(painter, QRect(0, 0, painter.device()->width(), painter.device()->height()));
}

void ThinLines::Line(QPoint a, QPoint b, QRgb colour, QPoint offset) const {
  if (clip_.isEmpty()) return;
  // The walk's positions count in pixels from the clip's top left corner, hence the row length in
  // bytes divided by 4.
  auto* const corner = reinterpret_cast<QRgb*>(bits_ + clip_.top() * bytesPerLine_) + clip_.left();
  const QRgb ink = 0xFF000000u | colour;
  pixel_walk::WalkLine(a + offset, b + offset, clip_, bytesPerLine_ / 4, [corner, ink](std::int64_t at) {
    corner[at] = ink;
    return true;
  });
}

// False means that nothing was written, so the caller can still draw the bitmap another way.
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
    // The source column counts from the unclipped target: placed at -3, pixel x = 0 reads column
    // 3. The alpha byte is forced to full after either operation.
    for (int x = inside.left(); x <= inside.right(); ++x)
      to[x] = (isAnd ? from[x - placed.left()] & to[x] : from[x - placed.left()] | to[x]) | 0xff000000u;
  }
  return true;
}

void ThinLines::Polyline(const QPoint* points, int count, QRgb colour, QPoint offset) const {
  if (count == 1) Line(points[0], points[0], colour, offset);
  // Most segments of an outline crossing a band miss it: a cheaper test first.
  const QRect clip = clip_.translated(-offset);
  // Compares bounding boxes only, so a slanted segment may pass and still miss the clip. QRect's
  // bottom and right are inclusive, hence the strict comparisons.
  const auto misses = [&clip](QPoint a, QPoint b) {
    return std::max(a.y(), b.y()) < clip.top() || std::min(a.y(), b.y()) > clip.bottom() ||
           std::max(a.x(), b.x()) < clip.left() || std::min(a.x(), b.x()) > clip.right();
  };
  for (int i = 1; i < count; ++i)
    if (!misses(points[i - 1], points[i])) Line(points[i - 1], points[i], colour, offset);
}

}  // namespace vesk
