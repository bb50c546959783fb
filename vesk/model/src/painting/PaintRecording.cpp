#include "vesk/model/painting/PaintRecording.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include <QRawFont>

#include "GlyphRuns.h"
#include "vesk/model/painting/QtConversions.h"
#include "vesk/model/painting/ShapedTexts.h"
#include "vesk/model/painting/ThinLines.h"

namespace vesk {
namespace {

// Numbers each recording anew, so that a thread's kept text layouts know
// when a new picture is played.
std::atomic<std::uint64_t> lastGeneration{0};

// The box of `count` points, widened by the pen's width, and a pixel each
// way for the rasteriser's rounding.
QRect BoundsOf(int count, const PaintRecording::PointBox& box, int penWidth) {
  if (count == 0) return {};
  const int margin = penWidth + 2;
  return QRect(QPoint(box.left - margin, box.top - margin), QPoint(box.right + margin, box.bottom + margin));
}

// What copies of one pen share (reading it detaches nothing).
const QPenPrivate* SharedData(const QPen& pen) { return const_cast<QPen&>(pen).data_ptr(); }

// A box side clamped to 16 bits: against an area that lies strictly inside
// that range, a clamped box meets it exactly when the box does.
constexpr int reachLow = std::numeric_limits<std::int16_t>::min();
constexpr int reachHigh = std::numeric_limits<std::int16_t>::max();
std::int16_t ToReach(int side) { return static_cast<std::int16_t>(std::clamp(side, reachLow, reachHigh)); }

}  // namespace

PaintRecording::PaintRecording(QSize deviceSize, int dotsPerInchX, int dotsPerInchY)
    : PaintRecording(deviceSize, dotsPerInchX, dotsPerInchY, nullptr) {}

PaintRecording::PaintRecording(QSize deviceSize, int dotsPerInchX, int dotsPerInchY,
                               std::shared_ptr<HugePageArena> wholeMemory)
    : isPart_(wholeMemory != nullptr),
      memory_(isPart_ ? std::move(wholeMemory) : std::make_shared<HugePageArena>()),
      generation_(++lastGeneration),
      deviceSize_(deviceSize),
      dotsPerInchX_(dotsPerInchX),
      dotsPerInchY_(dotsPerInchY) {
  StartIndex();
}

void PaintRecording::Restart(QSize deviceSize, int dotsPerInchX, int dotsPerInchY) {
  generation_ = ++lastGeneration;
  deviceSize_ = deviceSize;
  dotsPerInchX_ = dotsPerInchX;
  dotsPerInchY_ = dotsPerInchY;
  // The parts restart after this one, before they record again.
  if (!isPart_) memory_->Reset();
  entries_.clear();
  pens_.clear();
  recentPens_.Clear();
  thinPens_.clear();
  penWidths_.clear();
  brushes_.clear();
  fonts_.clear();
  points_.clear();
  packedPoints_.clear();
  texts_.clear();
  textBlock_ = nullptr;
  textBlockFill_ = textBlockSize;
  imageCalls_.clear();
  images_.clear();
  imageKeys_.clear();
  recentImages_.Clear();
  directs_.clear();
  partsUsed_ = 0;
  StartIndex();
}

void PaintRecording::StartIndex() {
  rows_.made = false;
  rows_.calls = nullptr;
  rows_.reaches = nullptr;
  rows_.room = 0;
  // The recording may reach a device height beyond each edge; calls further
  // out go to the outermost stripes.
  const int height = deviceSize_.height();
  rows_.origin = -height - stripeSize;
  stripeCount_ = (3 * height + 2 * stripeSize) / stripeSize + 1;
  stripeSteps_.assign(static_cast<std::size_t>(stripeCount_) + 1, 0);
}

void PaintRecording::Push(const Entry& entry) {
  rows_.made = false;
  entries_.push_back(entry);
  const Placed placed = PlaceOf(entry);
  if (placed.first > placed.last) return;
  ++stripeSteps_[static_cast<std::size_t>(placed.first)];
  --stripeSteps_[static_cast<std::size_t>(placed.last) + 1];
}

PaintRecording::Placed PaintRecording::PlaceOf(const Entry& entry) const {
  if (entry.kind == Kind::part) return {{reachLow, reachLow, reachHigh, reachHigh}, 0, stripeCount_ - 1};
  const QRect& b = entry.bounds;
  return {{ToReach(b.left()), ToReach(b.top()), ToReach(b.right()), ToReach(b.bottom())},
          Stripes::Of(b.top(), rows_.origin, stripeCount_),
          Stripes::Of(b.bottom(), rows_.origin, stripeCount_)};
}

int PaintRecording::PenIndex(const QPen& pen) {
  // A context hands copies of the few pens it made, which share their data:
  // looked for by that first, since comparing two pens that differ walks
  // every property down to the brush's colour.
  const QPenPrivate* const shared = SharedData(pen);
  int found = recentPens_.Find([&](int at) { return SharedData(pens_[static_cast<std::size_t>(at)]) == shared; });
  if (found < 0) found = recentPens_.Find([&](int at) { return pens_[static_cast<std::size_t>(at)] == pen; });
  if (found >= 0) return found;
  pens_.push_back(pen);
  // A dashed pen makes its dash pattern in its shared data when first asked
  // for it; made here, the threads that play the recording only read it
  // (made by two at once, one copy leaked and the dashes could come out wrong).
  static_cast<void>(pens_.back().dashPattern());
  thinPens_.push_back(ThinLines::Suits(pen) ? pen.color().rgb() : 0);
  penWidths_.push_back(pen.width());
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
  PointBox box;
  for (const QPoint& p : points) box.Add(p);
  AddShape(kind, points, pen, brush, box);
}

void PaintRecording::AddShape(Kind kind, std::span<const QPoint> points, const QPen& pen, const QBrush* brush,
                              const PointBox& box) {
  Entry entry(kind);
  entry.pen = PenIndex(pen);
  if (brush) entry.brush = BrushIndex(*brush);
  entry.count = static_cast<int>(points.size());
  entry.bounds = BoundsOf(entry.count, box, penWidths_[static_cast<std::size_t>(entry.pen)]);
  const auto count = static_cast<std::size_t>(entry.count);
  // A polygon's or an ellipse's points go straight to the painter.
  entry.packed = (kind == Kind::polyline || kind == Kind::lines) && count > 0 &&
                 entry.bounds.width() <= packedReach && entry.bounds.height() <= packedReach;
  if (entry.packed) {
    PackedPoint* to = packedPoints_.AppendRun(count);
    entry.first = static_cast<int>(packedPoints_.size() - count);
    const QPoint corner = entry.bounds.topLeft();
    for (const QPoint& p : points)
      *to++ = {static_cast<std::uint8_t>(p.x() - corner.x()), static_cast<std::uint8_t>(p.y() - corner.y())};
  } else {
    QPoint* const to = points_.AppendRun(count);
    entry.first = static_cast<int>(points_.size() - count);
    std::copy(points.begin(), points.end(), to);
  }
  Push(entry);
}

const QPoint* PaintRecording::PointsOf(const Entry& entry) const {
  const bool shape = entry.kind == Kind::polyline || entry.kind == Kind::lines || entry.kind == Kind::polygon ||
                     entry.kind == Kind::ellipse;
  if (!shape || entry.count == 0) return nullptr;
  const auto first = static_cast<std::size_t>(entry.first);
  if (!entry.packed) return &points_[first];
  thread_local std::vector<QPoint> unpacked;
  unpacked.resize(static_cast<std::size_t>(entry.count));
  const PackedPoint* from = &packedPoints_[first];
  const QPoint corner = entry.bounds.topLeft();
  for (QPoint& p : unpacked) {
    p = corner + QPoint(from->x, from->y);
    ++from;
  }
  return unpacked.data();
}

const void* PaintRecording::KeptPointsOf(const Entry& entry) const {
  if (entry.count == 0) return nullptr;
  const auto first = static_cast<std::size_t>(entry.first);
  return entry.packed ? static_cast<const void*>(&packedPoints_[first]) : &points_[first];
}

void PaintRecording::Polyline(std::span<const QPoint> points, const QPen& pen) {
  AddShape(Kind::polyline, points, pen, nullptr);
}

void PaintRecording::Line(QPoint from, QPoint to, const QPen& pen) {
  const QPoint ends[] = {from, to};
  AddShape(Kind::polyline, ends, pen, nullptr);
}

void PaintRecording::Lines(std::span<const QPoint> ends, const QPen& pen) {
  // A point left over draws nothing.
  const std::size_t count = ends.size() / 2 * 2;
  if (count > 0) AddShape(Kind::lines, ends.first(count), pen, nullptr);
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
  fonts_.push_back({font, pixelHeight});
  return static_cast<int>(fonts_.size()) - 1;
}

void PaintRecording::Text(QPoint at, QStringView text, int font, const QPen& pen, const QRect& bounds) {
  Entry entry(Kind::text);
  entry.pen = PenIndex(pen);
  entry.font = font;
  entry.first = static_cast<int>(texts_.size());
  entry.bounds = bounds;
  texts_.push_back({at, text.utf16(), text.size()});
  Push(entry);
}

char16_t* PaintRecording::KeepCharacters(std::size_t count) {
  if (count > textBlockSize) return reinterpret_cast<char16_t*>(memory_->Take(count * sizeof(char16_t)));
  if (textBlockFill_ + count > textBlockSize) {
    textBlock_ = reinterpret_cast<char16_t*>(memory_->Take(textBlockSize * sizeof(char16_t)));
    textBlockFill_ = 0;
  }
  char16_t* const kept = textBlock_ + textBlockFill_;
  textBlockFill_ += count;
  return kept;
}

QStringView PaintRecording::TextOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  // UTF-16 takes no more units than UTF-8 takes bytes, a malformed byte's
  // replacement character included.
  char16_t* const kept = KeepCharacters(utf8.size());
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::transform(utf8.begin(), utf8.end(), kept, [](char c) { return static_cast<char16_t>(c); });
    return {kept, static_cast<qsizetype>(utf8.size())};
  }
  const QString decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::copy(decoded.utf16(), decoded.utf16() + decoded.size(), kept);
  return {kept, decoded.size()};
}

int PaintRecording::ImageIndex(const QImage& image) {
  const qint64 key = image.cacheKey();
  int at = recentImages_.Find([&](int i) { return imageKeys_[static_cast<std::size_t>(i)] == key; });
  if (at < 0) {
    images_.push_back(image);
    imageKeys_.push_back(key);
    at = static_cast<int>(images_.size()) - 1;
    recentImages_.Add(at);
  }
  return at;
}

void PaintRecording::AddImage(const QRect& target, int image, int mask, QPainter::CompositionMode mode) {
  Entry entry(Kind::image);
  entry.first = static_cast<int>(imageCalls_.size());
  entry.bounds = target.normalized();
  imageCalls_.push_back({target, image, mask, mode});
  Push(entry);
}

void PaintRecording::Image(const QRect& target, const QImage& image, QPainter::CompositionMode mode) {
  AddImage(target, ImageIndex(image), -1, mode);
}

void PaintRecording::MaskedImage(const QRect& target, const QImage& mask, const QImage& image) {
  const int maskAt = ImageIndex(mask);
  AddImage(target, ImageIndex(image), maskAt, QPainter::RasterOp_SourceOrDestination);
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
    parts_.push_back(std::unique_ptr<PaintRecording>(new PaintRecording(deviceSize_, dotsPerInchX_, dotsPerInchY_, memory_)));
  PaintRecording& part = *parts_[partsUsed_];
  Entry entry(Kind::part);
  entry.first = static_cast<int>(partsUsed_++);
  Push(entry);
  return part;
}

// The fonts a playback draws with, made when first used and shared with the
// playbacks of its parts, which mostly use the same ones: making a font and
// its face is costly, and a picture is played in many bands. The texts are
// laid out with them once for all playing threads.
struct PaintRecording::PlayedFonts {
  explicit PlayedFonts(std::uint64_t generation) : texts(ShapedTexts::Shared()) { texts.StartPicture(generation); }

  struct Made {
    LogFont font;
    int pixelHeight;
    QFont made;
    std::optional<QRawFont> face;
    int layoutFont;  // its number in the thread's layouts
  };
  // Stable addresses: a playback keeps pointers to them.
  std::deque<Made> made;
  ShapedTexts& texts;
  // Draws the laid-out texts with the playback's painter.
  GlyphRuns runs;

  Made& For(const FontKey& key) {
    for (Made& m : made)
      if (m.pixelHeight == key.pixelHeight && m.font == key.font) return m;
    return made.emplace_back(Made{key.font, key.pixelHeight, ToQFont(key.font, key.pixelHeight), std::nullopt,
                                  texts.FontId(key.font, key.pixelHeight)});
  }
};

// Plays calls of one recording with one painter, setting the pen, brush and
// font a call needs only when it differs from the last call's.
class PaintRecording::Player {
public:
  Player(const PaintRecording& recording, QPainter& painter, const QRect& area, QPoint offset,
         PlayedFonts& played)
      : recording_(recording),
        painter_(painter),
        area_(area),
        offset_(offset),
        played_(played),
        fonts_(recording.fonts_.size(), nullptr),
        thin_(ThinLines::Of(painter, area.translated(offset))) {}
  ~Player() { DrawLines(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The call, only what `segments` says shows of it (see ShownCall).
  void Play(const Entry& entry, std::uint64_t segments = ~std::uint64_t{0});

private:
  // A polyline of `count` points in the pen `pen`, of a thin one only the
  // segments given.
  void PlayPolyline(int pen, const QPoint* points, int count, std::uint64_t segments);
  void PlayImage(int image, const QRect& target, QPainter::CompositionMode mode);
  // The points moved by the offset, in memory of the thread's.
  const QPoint* Moved(const QPoint* points, int count);
  void UsePen(int index) {
    if (index != pen_) painter_.setPen(recording_.pens_[static_cast<std::size_t>(pen_ = index)]);
  }
  void UseBrush(int index) {
    if (index != brush_) painter_.setBrush(recording_.brushes_[static_cast<std::size_t>(brush_ = index)]);
  }
  // Straight solid lines in one pen are drawn together: one painter call
  // for a run of lines instead of one each (a band crossed by thousands of
  // sightings spent most of its time starting to draw them). They come out
  // as drawn one by one.
  void DrawLines() {
    if (lines_.empty()) return;
    UsePen(linesPen_);
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
  }
  void PlayText(const Entry& entry);

  const PaintRecording& recording_;
  QPainter& painter_;
  QRect area_;
  QPoint offset_;
  PlayedFonts& played_;
  // The recording's fonts among the playback's, found when first used.
  std::vector<PlayedFonts::Made*> fonts_;
  std::optional<ThinLines> thin_;
  int pen_ = -1;
  int brush_ = -1;
  int font_ = -1;
  std::vector<QLine> lines_;
  int linesPen_ = -1;
};

const QPoint* PaintRecording::Player::Moved(const QPoint* points, int count) {
  if (count == 0 || offset_.isNull()) return points;
  thread_local std::vector<QPoint> moved;
  moved.assign(points, points + count);
  for (QPoint& p : moved) p += offset_;
  return moved.data();
}

void PaintRecording::Player::PlayPolyline(int pen, const QPoint* points, int count, std::uint64_t segments) {
  if (thin_) {
    if (const QRgb colour = recording_.thinPens_[static_cast<std::size_t>(pen)]) {
      DrawLines();
      if (count == 1 || segments == ~std::uint64_t{0}) {
        thin_->Polyline(points, count, colour, offset_);
        return;
      }
      for (int i = 1; i < count; ++i)
        if (segments >> std::min(i - 1, 63) & 1) thin_->Line(points[i - 1], points[i], colour, offset_);
      return;
    }
  }
  if (count == 2 && points[0] != points[1] && recording_.pens_[static_cast<std::size_t>(pen)].style() == Qt::SolidLine) {
    if (pen != linesPen_) DrawLines();
    linesPen_ = pen;
    lines_.emplace_back(points[0] + offset_, points[1] + offset_);
    return;
  }
  DrawLines();
  UsePen(pen);
  painter_.drawPolyline(Moved(points, count), count);
}

void PaintRecording::Player::PlayImage(int image, const QRect& target, QPainter::CompositionMode mode) {
  const QImage& pixels = recording_.images_[static_cast<std::size_t>(image)];
  if (thin_ && thin_->Combine(pixels, target, mode, offset_)) return;
  const QPainter::CompositionMode previous = painter_.compositionMode();
  painter_.setCompositionMode(mode);
  painter_.drawImage(target.translated(offset_), pixels);
  painter_.setCompositionMode(previous);
}

void PaintRecording::Player::Play(const Entry& entry, std::uint64_t segments) {
  const QRect& b = entry.bounds;
  const bool meets = b.left() <= area_.right() && area_.left() <= b.right() && b.top() <= area_.bottom() &&
                     area_.top() <= b.bottom();
  if (!meets && entry.kind != Kind::part) return;
  const QPoint* points = recording_.PointsOf(entry);
  if (entry.kind == Kind::polyline) {
    PlayPolyline(entry.pen, points, entry.count, segments);
    return;
  }
  if (entry.kind == Kind::lines) {
    // Each as a polyline of its two points.
    for (int i = 0; i + 1 < entry.count; i += 2)
      if (segments >> std::min(i / 2, 63) & 1) PlayPolyline(entry.pen, points + i, 2, ~std::uint64_t{0});
    return;
  }
  DrawLines();
  if (entry.kind == Kind::part) {
    // Its own calls set the pen, brush and font they need; the painter
    // comes back with the ones set here.
    recording_.parts_[static_cast<std::size_t>(entry.first)]->Replay(painter_, area_, offset_, played_);
    return;
  }
  points = Moved(points, entry.count);
  switch (entry.kind) {
    case Kind::polyline:
    case Kind::lines: break;
    case Kind::polygon:
      UsePen(entry.pen);
      UseBrush(entry.brush);
      painter_.drawPolygon(points, entry.count);
      break;
    case Kind::ellipse:
      UsePen(entry.pen);
      UseBrush(entry.brush);
      painter_.drawEllipse(QRect(points[0], points[1]));
      break;
    case Kind::fillRect:
      painter_.fillRect(entry.bounds.translated(offset_),
                        recording_.brushes_[static_cast<std::size_t>(entry.brush)].color());
      break;
    case Kind::text: PlayText(entry); break;
    case Kind::image: {
      const ImageCall& call = recording_.imageCalls_[static_cast<std::size_t>(entry.first)];
      const bool masked = call.mask >= 0;
      if (masked && (segments & 1)) PlayImage(call.mask, call.target, QPainter::RasterOp_SourceAndDestination);
      if (!masked || (segments & 2)) PlayImage(call.image, call.target, call.mode);
      break;
    }
    case Kind::direct:
      // Saved around it, so the pen, brush and font in use stay set.
      painter_.save();
      recording_.directs_[static_cast<std::size_t>(entry.first)](painter_, offset_);
      painter_.restore();
      break;
    case Kind::part: break;
  }
}

void PaintRecording::Player::PlayText(const Entry& entry) {
  PlayedFonts::Made*& made = fonts_[static_cast<std::size_t>(entry.font)];
  if (!made) made = &played_.For(recording_.fonts_[static_cast<std::size_t>(entry.font)]);
  UsePen(entry.pen);
  const TextCall& call = recording_.texts_[static_cast<std::size_t>(entry.first)];
  const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(call.characters), call.length);
  if (const std::shared_ptr<const ShapedText> shaped =
          played_.texts.Find(text, made->layoutFont, made->made, painter_.device())) {
    std::optional<QRawFont>& face = made->face;
    if (!face) face = QRawFont::fromFont(made->made);
    played_.runs.Draw(painter_, call.at + offset_, *face, *shaped);
    return;
  }
  if (entry.font != font_) painter_.setFont(made->made);
  font_ = entry.font;
  painter_.drawText(call.at + offset_, text);
}

void PaintRecording::Replay(QPainter& painter, const QRect& area, QPoint offset) const {
  PlayedFonts fonts(generation_);
  Replay(painter, area, offset, fonts);
}

void PaintRecording::Replay(QPainter& painter, const QRect& area, QPoint offset, PlayedFonts& played) const {
  painter.save();
  painter.setClipRect(area.translated(offset));
  {
    Player player(*this, painter, area, offset, played);
    std::vector<int> merged;
    if (const std::optional<std::span<const int>> near = Near(area, merged)) {
      for (const int i : *near) player.Play(entries_[static_cast<std::size_t>(i)]);
    } else {
      for (std::size_t i = 0; i < entries_.size(); ++i) player.Play(entries_[i]);
    }
  }
  painter.restore();
}

void PaintRecording::FindShown(InkCover& cover, std::vector<ShownCall>& shown) const {
  const QRect& area = cover.Area();
  // The index's boxes of the calls, clamped to 16 bits, tell whether a call
  // meets an area that lies inside that range: the calls it marks need not
  // be told again. An area beyond it marks every call listed.
  const bool byReach = area.left() > reachLow && area.top() > reachLow && area.right() < reachHigh &&
                       area.bottom() < reachHigh;
  const bool markedMeet = rows_.made && byReach;
  const auto meets = [&area](const QRect& b) {
    return b.left() <= area.right() && area.left() <= b.right() && b.top() <= area.bottom() &&
           area.top() <= b.bottom();
  };
  const auto consider = [&](int index) {
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    if (entry.kind == Kind::part) {
      parts_[static_cast<std::size_t>(entry.first)]->FindShown(cover, shown);
      return;
    }
    if (!markedMeet && !meets(entry.bounds)) return;
    std::uint64_t segments = 0;
    const QPoint* points = nullptr;
    switch (entry.kind) {
      case Kind::polyline:
        if (!thinPens_[static_cast<std::size_t>(entry.pen)]) {
          segments = cover.Covers(entry.bounds) ? 0 : 1;
          break;
        }
        // An outline of many short segments (an ellipse) is mostly hidden
        // whole: one look at its box instead of a walk of each segment.
        if (entry.count > 2 && cover.Covers(entry.bounds)) break;
        // Only now, packed points unpacked: most outlines were hidden whole.
        points = PointsOf(entry);
        if (entry.count == 1) {
          segments = cover.CoverLine(points[0], points[0]) ? 1 : 0;
          break;
        }
        // A polyline's segments are drawn one by one in its one colour:
        // only those that show are drawn, in any order. A segment drawn
        // though it was covered (the last bit stands for all from the 64th
        // on) sets only pixels already covered. Most segments of an outline
        // that meets the area lie outside it: the cover tells them by their
        // box, inline.
        for (int i = entry.count - 1; i >= 1; --i)
          if (cover.CoverLine(points[i - 1], points[i]))
            segments |= std::uint64_t{1} << std::min(i - 1, 63);
        break;
      case Kind::lines:
        if (cover.Covers(entry.bounds)) break;
        if (!thinPens_[static_cast<std::size_t>(entry.pen)]) {
          segments = ~std::uint64_t{0};
          break;
        }
        points = PointsOf(entry);
        // Each line alone, the last first, as a polyline's segments.
        for (int i = entry.count - 2; i >= 0; i -= 2)
          if (cover.CoverLine(points[i], points[i + 1])) segments |= std::uint64_t{1} << std::min(i / 2, 63);
        break;
      case Kind::image: {
        const ImageCall& call = imageCalls_[static_cast<std::size_t>(entry.first)];
        // The image, ORed on after its mask, first.
        if (ShowsImage(cover, call.image, call.target, call.mode)) segments |= call.mask >= 0 ? 2 : 1;
        if (call.mask >= 0 && ShowsImage(cover, call.mask, call.target, QPainter::RasterOp_SourceAndDestination))
          segments |= 1;
        break;
      }
      case Kind::fillRect:
        if (cover.Covers(entry.bounds)) break;
        segments = 1;
        if (brushes_[static_cast<std::size_t>(entry.brush)].color().alpha() == 255) cover.AddRect(entry.bounds);
        break;
      default: segments = cover.Covers(entry.bounds) ? 0 : 1; break;
    }
    if (segments) shown.push_back({this, index, segments});
  };
  if (!rows_.made) {
    for (int i = static_cast<int>(entries_.size()); i-- > 0;) consider(i);
    return;
  }
  // The index's lists of the stripes the area meets: a call in several of
  // them is considered once, the last first. A bit a call, set from every
  // list and taken from the highest: no comparison of the lists' heads for
  // each call. The bits of a part's calls follow those of its caller's.
  thread_local std::vector<std::uint64_t> marks;
  const std::size_t base = marks.size();
  marks.resize(base + entries_.size() / 64 + 1, 0);
  int lowest = static_cast<int>(entries_.size());
  int highest = -1;
  // Only calls whose box meets the area are marked, told by the boxes kept
  // beside the lists.
  const int left = byReach ? area.left() : reachLow;
  const int top = byReach ? area.top() : reachLow;
  const int right = byReach ? area.right() : reachHigh;
  const int bottom = byReach ? area.bottom() : reachHigh;
  for (int r = rows_.Of(area.top()); r <= rows_.Of(area.bottom()); ++r) {
    const std::span<const int> list = rows_.List(r);
    if (list.empty()) continue;
    std::uint64_t* const words = marks.data() + base;
    const Reach* const reaches = rows_.Reaches(r);
    for (std::size_t k = 0; k < list.size(); ++k) {
      const Reach& b = reaches[k];
      // Without a branch: whether a call meets a column is no pattern.
      const bool meets = (b.left <= right) & (left <= b.right) & (b.top <= bottom) & (top <= b.bottom);
      const int i = list[k];
      words[i >> 6] |= std::uint64_t{meets} << (i & 63);
    }
    lowest = std::min(lowest, list.front());
    highest = std::max(highest, list.back());
  }
  // The marked calls, the last first, then considered in that order: known
  // ahead, each call's entry and then its points are asked for before they
  // are needed (the calls of a band lie scattered over the recording).
  thread_local std::vector<int> order;
  const std::size_t from = order.size();
  for (int w = highest >> 6; highest >= 0 && w >= lowest >> 6; --w)
    for (std::uint64_t word = marks[base + static_cast<std::size_t>(w)]; word;) {
      const int bit = 63 - std::countl_zero(word);
      word &= ~(std::uint64_t{1} << bit);
      order.push_back(w * 64 + bit);
    }
  marks.resize(base);
  const std::size_t to = order.size();
  constexpr std::size_t entriesAhead = 16;
  constexpr std::size_t pointsAhead = 8;
  for (std::size_t k = from; k < to; ++k) {
    // Indexed afresh each time: a part's own calls may move the list.
    if (k + entriesAhead < to) {
      const Entry* ahead = &entries_[static_cast<std::size_t>(order[k + entriesAhead])];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->bounds);
    }
    if (k + pointsAhead < to) {
      const Entry& ahead = entries_[static_cast<std::size_t>(order[k + pointsAhead])];
      if (ahead.kind == Kind::polyline || ahead.kind == Kind::lines) __builtin_prefetch(KeptPointsOf(ahead));
    }
    consider(order[k]);
  }
  order.resize(from);
}

void PaintRecording::ReplayShown(QPainter& painter, const QRect& area, QPoint offset,
                                 std::span<const ShownCall> shown, std::atomic<std::size_t>* unplayed) const {
  PlayedFonts played(generation_);
  painter.save();
  painter.setClipRect(area.translated(offset));
  // In the drawing's order, each recording's calls with its own player.
  for (std::size_t end = shown.size(); end > 0;) {
    const PaintRecording& recording = *shown[end - 1].recording;
    Player player(recording, painter, area, offset, played);
    for (; end > 0 && shown[end - 1].recording == &recording; --end) {
      if (unplayed) unplayed->store(end - 1, std::memory_order_relaxed);
      const ShownCall& call = shown[end - 1];
      player.Play(recording.entries_[static_cast<std::size_t>(call.index)], call.segments);
    }
  }
  painter.restore();
}

void PaintRecording::LayOutTexts(std::span<const ShownCall> shown, const QPaintDevice* device) const {
  // Made only for a text: most calls are none.
  std::optional<PlayedFonts> played;
  for (const ShownCall& call : shown) {
    const PaintRecording& recording = *call.recording;
    const Entry& entry = recording.entries_[static_cast<std::size_t>(call.index)];
    if (entry.kind != Kind::text) continue;
    if (!played) played.emplace(generation_);
    const PlayedFonts::Made& made = played->For(recording.fonts_[static_cast<std::size_t>(entry.font)]);
    const TextCall& text = recording.texts_[static_cast<std::size_t>(entry.first)];
    played->texts.Find(QString::fromRawData(reinterpret_cast<const QChar*>(text.characters), text.length),
                       made.layoutFont, made.made, device);
  }
}

bool PaintRecording::Combines(int image, const QRect& target, QPainter::CompositionMode mode) const {
  const QImage& pixels = images_[static_cast<std::size_t>(image)];
  return pixels.format() == QImage::Format_RGB32 && target.size() == pixels.size() &&
         (mode == QPainter::RasterOp_SourceAndDestination || mode == QPainter::RasterOp_SourceOrDestination);
}

bool PaintRecording::ShowsImage(InkCover& cover, int image, const QRect& target,
                                QPainter::CompositionMode mode) const {
  if (!Combines(image, target, mode)) return !cover.Covers(target.normalized());
  const QImage& pixels = images_[static_cast<std::size_t>(image)];
  const bool isAnd = mode == QPainter::RasterOp_SourceAndDestination;
  // AND with white and OR with black leave a pixel as it was; AND with
  // black and OR with white set it whatever it was.
  if (cover.CoversImageUnlike(pixels, target.topLeft(), isAnd ? 0xFFFFFFu : 0u)) return false;
  cover.AddImageLike(pixels, target.topLeft(), isAnd ? 0u : 0xFFFFFFu);
  return true;
}

std::optional<std::span<const int>> PaintRecording::Near(const QRect& area, std::vector<int>& merged) const {
  if (!rows_.made || area.height() > stripeSize) return std::nullopt;
  // An area at most a stripe high meets at most two stripes.
  const int first = rows_.Of(area.top());
  const int second = rows_.Of(area.bottom());
  if (first == second) return rows_.List(first);
  const std::span<const int> a = rows_.List(first);
  const std::span<const int> b = rows_.List(second);
  merged.clear();
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
  return std::span<const int>(merged);
}

std::vector<int> PaintRecording::CallsByRow(int top, int count) const {
  std::vector<int> calls(static_cast<std::size_t>(std::max(count, 0)), rows_.made ? 0 : 1);
  if (!rows_.made) return calls;
  for (int i = 0; i < count; ++i)
    calls[static_cast<std::size_t>(i)] = static_cast<int>(rows_.List(rows_.Of(top + i)).size());
  for (std::size_t p = 0; p < partsUsed_; ++p) {
    const std::vector<int> inPart = parts_[p]->CallsByRow(top, count);
    for (std::size_t i = 0; i < calls.size(); ++i) calls[i] += inPart[i];
  }
  return calls;
}

void PaintRecording::MakeIndex() {
  std::vector<int>& starts = rows_.starts;
  starts.resize(static_cast<std::size_t>(stripeCount_) + 1);
  starts[0] = 0;
  int running = 0;
  for (std::size_t r = 0; r < static_cast<std::size_t>(stripeCount_); ++r) {
    running += stripeSteps_[r];
    starts[r + 1] = starts[r] + running;
  }
  const auto listed = static_cast<std::size_t>(starts.back());
  if (listed > rows_.room) {
    rows_.calls = reinterpret_cast<int*>(memory_->Take(listed * sizeof(int)));
    rows_.reaches = reinterpret_cast<Reach*>(memory_->Take(listed * sizeof(Reach)));
    rows_.room = listed;
  }
  // Filled in the recording's order, so each list is in it too.
  thread_local std::vector<int> next;
  next.assign(starts.begin(), starts.end() - 1);
  int* const calls = rows_.calls;
  Reach* const reaches = rows_.reaches;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Placed placed = PlaceOf(entries_[i]);
    for (int r = placed.first; r <= placed.last; ++r) {
      const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(r)]++);
      calls[at] = static_cast<int>(i);
      reaches[at] = placed.reach;
    }
  }
  rows_.made = true;
}

}  // namespace vesk
