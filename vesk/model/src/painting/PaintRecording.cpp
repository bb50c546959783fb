#include "vesk/model/painting/PaintRecording.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>

#include <QRawFont>

#include "GlyphRuns.h"
#include "vesk/model/painting/QtConversions.h"
#include "vesk/model/painting/ThinLines.h"

namespace vesk {
namespace {

// The box of the points, widened by the pen: its width, and a pixel each
// way for the rasteriser's rounding.
QRect BoundsOf(std::span<const QPoint> points, const QPen& pen) {
  if (points.empty()) return {};
  int left = points[0].x();
  int right = left;
  int top = points[0].y();
  int bottom = top;
  for (const QPoint& p : points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  const int margin = pen.width() + 2;
  return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin);
}

}  // namespace

PaintRecording::PaintRecording(QSize deviceSize, int dotsPerInchX, int dotsPerInchY)
    : deviceSize_(deviceSize), dotsPerInchX_(dotsPerInchX), dotsPerInchY_(dotsPerInchY) {}

void PaintRecording::Restart(QSize deviceSize, int dotsPerInchX, int dotsPerInchY) {
  deviceSize_ = deviceSize;
  dotsPerInchX_ = dotsPerInchX;
  dotsPerInchY_ = dotsPerInchY;
  entries_.clear();
  pens_.clear();
  recentPens_.Clear();
  thinPens_.clear();
  brushes_.clear();
  fonts_.clear();
  points_.clear();
  texts_.clear();
  imageCalls_.clear();
  images_.clear();
  recentImages_.Clear();
  directs_.clear();
  partsUsed_ = 0;
  rows_.made = false;
  shapes_.Forget();
}

void PaintRecording::Push(const Entry& entry) {
  rows_.made = false;
  entries_.push_back(entry);
}

int PaintRecording::PenIndex(const QPen& pen) {
  const int found = recentPens_.Find([&](int at) { return pens_[static_cast<std::size_t>(at)] == pen; });
  if (found >= 0) return found;
  pens_.push_back(pen);
  // A dashed pen makes its dash pattern in its shared data when first asked
  // for it; made here, the threads that play the recording only read it
  // (made by two at once, one copy leaked and the dashes could come out wrong).
  static_cast<void>(pens_.back().dashPattern());
  thinPens_.push_back(ThinLines::Suits(pen) ? pen.color().rgb() : 0);
  const int added = static_cast<int>(pens_.size()) - 1;
  recentPens_.Add(added);
  return added;
}

int PaintRecording::BrushIndex(const QBrush& brush) {
  if (brushes_.empty() || !(brushes_.back() == brush)) brushes_.push_back(brush);
  return static_cast<int>(brushes_.size()) - 1;
}

void PaintRecording::AddShape(Kind kind, std::span<const QPoint> points, const QPen& pen,
                              const QBrush* brush) {
  Entry entry(kind);
  entry.pen = PenIndex(pen);
  if (brush) entry.brush = BrushIndex(*brush);
  entry.first = static_cast<int>(points_.size());
  entry.count = static_cast<int>(points.size());
  entry.bounds = BoundsOf(points, pen);
  points_.insert(points_.end(), points.begin(), points.end());
  Push(entry);
}

void PaintRecording::Polyline(std::span<const QPoint> points, const QPen& pen) {
  AddShape(Kind::polyline, points, pen, nullptr);
}

void PaintRecording::Polygon(std::span<const QPoint> points, const QPen& pen, const QBrush& brush) {
  AddShape(Kind::polygon, points, pen, &brush);
}

void PaintRecording::Ellipse(const QRect& rect, const QPen& pen, const QBrush& brush) {
  const QPoint corners[] = {rect.topLeft(), rect.bottomRight()};
  AddShape(Kind::ellipse, corners, pen, &brush);
}

void PaintRecording::FillRect(const QRect& rect, const QColor& colour) {
  Entry entry(Kind::fillRect);
  entry.brush = BrushIndex(QBrush(colour));
  entry.bounds = rect.normalized();
  Push(entry);
}

int PaintRecording::AddFont(const LogFont& font, int pixelHeight) {
  fonts_.push_back({font, pixelHeight, shapes_.FontId(font, pixelHeight)});
  return static_cast<int>(fonts_.size()) - 1;
}

void PaintRecording::Text(QPoint at, QString text, int font, const QPen& pen, const QRect& bounds,
                          const QFont& made, const QPaintDevice* device) {
  Entry entry(Kind::text);
  entry.pen = PenIndex(pen);
  entry.font = font;
  entry.first = static_cast<int>(texts_.size());
  entry.bounds = bounds;
  const ShapedText* shaped =
      shapes_.Find(text, fonts_[static_cast<std::size_t>(font)].shapeFont, made, device);
  texts_.push_back({at, std::move(text), shaped});
  Push(entry);
}

void PaintRecording::Image(const QRect& target, const QImage& image, QPainter::CompositionMode mode) {
  Entry entry(Kind::image);
  entry.first = static_cast<int>(imageCalls_.size());
  entry.bounds = target.normalized();
  const qint64 key = image.cacheKey();
  int at = recentImages_.Find([&](int i) { return images_[static_cast<std::size_t>(i)].cacheKey() == key; });
  if (at < 0) {
    images_.push_back(image);
    at = static_cast<int>(images_.size()) - 1;
    recentImages_.Add(at);
  }
  imageCalls_.push_back({target, at, mode});
  Push(entry);
}

void PaintRecording::Direct(const QRect& bounds, DirectPaint paint) {
  Entry entry(Kind::direct);
  entry.first = static_cast<int>(directs_.size());
  entry.bounds = bounds;
  directs_.push_back(std::move(paint));
  Push(entry);
}

PaintRecording& PaintRecording::AddPart() {
  if (partsUsed_ == parts_.size())
    parts_.push_back(std::make_unique<PaintRecording>(deviceSize_, dotsPerInchX_, dotsPerInchY_));
  PaintRecording& part = *parts_[partsUsed_];
  Entry entry(Kind::part);
  entry.first = static_cast<int>(partsUsed_++);
  Push(entry);
  return part;
}

// The fonts a playback draws with, made when first used and shared with the
// playbacks of its parts, which mostly use the same ones: making a font and
// its face is costly, and a picture is played in many bands.
struct PaintRecording::PlayedFonts {
  struct Made {
    LogFont font;
    int pixelHeight;
    QFont made;
    std::optional<QRawFont> face;
  };
  // Stable addresses: a playback keeps pointers to them.
  std::deque<Made> made;
  // Draws the laid-out texts with the playback's painter.
  GlyphRuns runs;

  Made& For(const FontKey& key) {
    for (Made& m : made)
      if (m.pixelHeight == key.pixelHeight && m.font == key.font) return m;
    return made.emplace_back(Made{key.font, key.pixelHeight, ToQFont(key.font, key.pixelHeight), std::nullopt});
  }
};

void PaintRecording::Replay(QPainter& painter, const QRect& area, QPoint offset) const {
  PlayedFonts fonts;
  Replay(painter, area, offset, fonts);
}

void PaintRecording::Replay(QPainter& painter, const QRect& area, QPoint offset, PlayedFonts& played) const {
  painter.save();
  painter.setClipRect(area.translated(offset));
  // The points of the call in hand, moved by the offset.
  thread_local std::vector<QPoint> moved;
  // This recording's fonts among the playback's, found when first used.
  std::vector<PlayedFonts::Made*> fonts(fonts_.size(), nullptr);
  int pen = -1;
  int brush = -1;
  int font = -1;
  const auto usePen = [&](int index) {
    if (index != pen) painter.setPen(pens_[static_cast<std::size_t>(pen = index)]);
  };
  const auto useBrush = [&](int index) {
    if (index != brush) painter.setBrush(brushes_[static_cast<std::size_t>(brush = index)]);
  };
  // Straight solid lines in one pen are drawn together: one painter call
  // for a run of lines instead of one each (a band crossed by thousands of
  // sightings spent most of its time starting to draw them). They come out
  // as drawn one by one.
  std::vector<QLine> lines;
  int linesPen = -1;
  const auto drawLines = [&] {
    if (lines.empty()) return;
    usePen(linesPen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    lines.clear();
  };
  const std::optional<ThinLines> thin = ThinLines::Of(painter, area.translated(offset));
  const auto play = [&](const Entry& entry) {
    const QRect& b = entry.bounds;
    const bool meets = b.left() <= area.right() && area.left() <= b.right() && b.top() <= area.bottom() &&
                       area.top() <= b.bottom();
    if (!meets && entry.kind != Kind::part) return;
    const QPoint* points = points_.data() + entry.first;
    if (thin && entry.kind == Kind::polyline) {
      if (const QRgb colour = thinPens_[static_cast<std::size_t>(entry.pen)]) {
        drawLines();
        thin->Polyline(points, entry.count, colour, offset);
        return;
      }
    }
    if (entry.kind == Kind::polyline && entry.count == 2 && points[0] != points[1] &&
        pens_[static_cast<std::size_t>(entry.pen)].style() == Qt::SolidLine) {
      if (entry.pen != linesPen) drawLines();
      linesPen = entry.pen;
      lines.emplace_back(points[0] + offset, points[1] + offset);
      return;
    }
    drawLines();
    if (entry.kind == Kind::part) {
      // Its own calls set the pen, brush and font they need; the painter
      // comes back with the ones set here.
      parts_[static_cast<std::size_t>(entry.first)]->Replay(painter, area, offset, played);
      return;
    }
    if (entry.count > 0 && !offset.isNull()) {
      moved.assign(points, points + entry.count);
      for (QPoint& p : moved) p += offset;
      points = moved.data();
    }
    switch (entry.kind) {
      case Kind::polyline:
        usePen(entry.pen);
        painter.drawPolyline(points, entry.count);
        break;
      case Kind::polygon:
        usePen(entry.pen);
        useBrush(entry.brush);
        painter.drawPolygon(points, entry.count);
        break;
      case Kind::ellipse:
        usePen(entry.pen);
        useBrush(entry.brush);
        painter.drawEllipse(QRect(points[0], points[1]));
        break;
      case Kind::fillRect:
        painter.fillRect(entry.bounds.translated(offset), brushes_[static_cast<std::size_t>(entry.brush)].color());
        break;
      case Kind::text: {
        PlayedFonts::Made*& made = fonts[static_cast<std::size_t>(entry.font)];
        if (!made) made = &played.For(fonts_[static_cast<std::size_t>(entry.font)]);
        usePen(entry.pen);
        const TextCall& call = texts_[static_cast<std::size_t>(entry.first)];
        if (const ShapedText* shaped = call.shaped) {
          std::optional<QRawFont>& face = made->face;
          if (!face) face = QRawFont::fromFont(made->made);
          played.runs.Draw(painter, call.at + offset, *face, *shaped);
          break;
        }
        if (entry.font != font) painter.setFont(made->made);
        font = entry.font;
        painter.drawText(call.at + offset, call.text);
        break;
      }
      case Kind::image: {
        const ImageCall& call = imageCalls_[static_cast<std::size_t>(entry.first)];
        const QImage& image = images_[static_cast<std::size_t>(call.image)];
        if (thin && thin->Combine(image, call.target, call.mode, offset)) break;
        const QPainter::CompositionMode previous = painter.compositionMode();
        painter.setCompositionMode(call.mode);
        painter.drawImage(call.target.translated(offset), image);
        painter.setCompositionMode(previous);
        break;
      }
      case Kind::direct:
        // Saved around it, so the pen, brush and font in use stay set.
        painter.save();
        directs_[static_cast<std::size_t>(entry.first)](painter, offset);
        painter.restore();
        break;
      case Kind::part: break;
    }
  };
  std::vector<int> merged;
  if (const std::vector<int>* near = Near(area, merged)) {
    for (const int i : *near) play(entries_[static_cast<std::size_t>(i)]);
  } else {
    for (const Entry& entry : entries_) play(entry);
  }
  drawLines();
  painter.restore();
}

const std::vector<int>* PaintRecording::Near(const QRect& area, std::vector<int>& merged) const {
  if (!rows_.made || area.height() > stripeSize) return nullptr;
  const int last = static_cast<int>(rows_.lists.size()) - 1;
  const auto stripeOf = [&](int y) { return std::clamp((y - rows_.origin) / stripeSize, 0, last); };
  // An area at most a stripe high meets at most two stripes.
  const std::vector<int>& a = rows_.lists[static_cast<std::size_t>(stripeOf(area.top()))];
  const std::vector<int>& b = rows_.lists[static_cast<std::size_t>(stripeOf(area.bottom()))];
  if (&a == &b) return &a;
  merged.clear();
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
  return &merged;
}

std::vector<int> PaintRecording::CallsByRow(int top, int count) const {
  std::vector<int> calls(static_cast<std::size_t>(std::max(count, 0)), rows_.made ? 0 : 1);
  if (!rows_.made) return calls;
  const int last = static_cast<int>(rows_.lists.size()) - 1;
  for (int i = 0; i < count; ++i) {
    const int stripe = std::clamp((top + i - rows_.origin) / stripeSize, 0, last);
    calls[static_cast<std::size_t>(i)] = static_cast<int>(rows_.lists[static_cast<std::size_t>(stripe)].size());
  }
  for (std::size_t p = 0; p < partsUsed_; ++p) {
    const std::vector<int> inPart = parts_[p]->CallsByRow(top, count);
    for (std::size_t i = 0; i < calls.size(); ++i) calls[i] += inPart[i];
  }
  return calls;
}

void PaintRecording::MakeIndex() {
  // The recording may reach a device height beyond each edge; calls further
  // out go to the outermost stripes.
  const int height = deviceSize_.height();
  rows_.origin = -height - stripeSize;
  const auto count = static_cast<std::size_t>((3 * height + 2 * stripeSize) / stripeSize + 1);
  rows_.lists.resize(count);
  for (std::vector<int>& list : rows_.lists) list.clear();
  const int last = static_cast<int>(count) - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    int first = 0;
    int end = last;
    if (entry.kind != Kind::part) {
      first = std::clamp((entry.bounds.top() - rows_.origin) / stripeSize, 0, last);
      end = std::clamp((entry.bounds.bottom() - rows_.origin) / stripeSize, 0, last);
    }
    for (int r = first; r <= end; ++r) rows_.lists[static_cast<std::size_t>(r)].push_back(static_cast<int>(i));
  }
  rows_.made = true;
}

}  // namespace vesk
