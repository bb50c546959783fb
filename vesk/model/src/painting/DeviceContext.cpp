/*
 * Draws lines, shapes, text and images given in logical coordinates, either at once through a
 * QPainter or into a PaintRecording. A drawing call maps its points by the map mode, extents and
 * origins, readies the pen, brush or font it needs, and then takes the branch of its target. The
 * recording is handed device pixels, so a later change of the mapping doesn't alter what it holds.
 * Qt pens, brushes and fonts are kept between calls and remade only when their description
 * changes. The flag unitScale_ shortens the mapping, so a change of mode or extents has to be
 * followed by ScaleChanged.
 */
#include "vesk/model/painting/DeviceContext.h"

#include "vesk/model/painting/QtConversions.h"
#include "vesk/model/painting/ThinLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QString>

namespace vesk {
namespace {

// std::lround without the library call, which an outline of many points
// pays at every coordinate: the same integer for every finite value (a
// double less than 2^62 in size minus its truncation is exact), the
// library's answer for the rest.
long RoundHalfAway(double v) {
  // Written as a negation so that NaN, for which every comparison is false, also goes to the
  // library.
  if (!(std::fabs(v) < 0x1p62)) return std::lround(v);
  const auto truncated = static_cast<long>(v);
  const double fraction = v - static_cast<double>(truncated);
  // 2.5 leaves a fraction of 0.5 and gives 3; -2.5 leaves -0.5 and gives -3.
  return fraction >= 0.5 ? truncated + 1 : fraction <= -0.5 ? truncated - 1 : truncated;
}

// Logical units per millimetre of the fixed metric and imperial modes.
double UnitsPerMm(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    // Zero tells Scale that the mode has no fixed unit.
    default: return 0.0;
  }
}

QPen ToQPen(const Pen& pen) {
  // Indexed by the pen's style number, so the order must follow the PS_ constants from PS_SOLID to
  // PS_DASHDOTDOT. A style outside them is drawn solid.
  static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine};
  QPen q(ToQColor(pen.colour));
  // The width is taken as it is, without the mapping's scale.
  q.setWidth(pen.width);
  q.setStyle(pen.style >= PS_SOLID && pen.style <= PS_DASHDOTDOT ? styles[pen.style]
                                                                 : Qt::SolidLine);
  // Qt's default square cap would lengthen a line by half its width at each end.
  q.setCapStyle(Qt::FlatCap);
  return q;
}

double Ratio(int numerator, int denominator) {
  // A window extent of 0 counts as a scale of 1 instead of dividing by zero. A viewport extent of
  // 0 does give a scale of 0, which DPtoLP has to handle.
  return denominator == 0 ? 1.0 : static_cast<double>(numerator) / denominator;
}

}  // namespace

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The font at its height in device pixels.
QFont ToQFont(const LogFont& font, int pixelHeight) {
  QFont q(QString::fromStdString(font.faceName));
  // Qt accepts only sizes above 0; a height that maps to 0 pixels leaves the font at its default
  // size.
  if (pixelHeight > 0) q.setPixelSize(pixelHeight);
  if (font.weight > 0) q.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
  q.setItalic(font.italic != 0);
  q.setUnderline(font.underline != 0);
  q.setStrikeOut(font.strikeOut != 0);
  return q;
}

DeviceContext::DeviceContext(QPainter* painter, double dotsPerInchX, double dotsPerInchY)
    : painter_(painter), dotsPerInchX_(dotsPerInchX), dotsPerInchY_(dotsPerInchY) {}

// Both the recording and the metrics device are kept as pointers and must outlive the context. The
// device is only asked for text sizes and depth, not drawn on.
DeviceContext::DeviceContext(PaintRecording& recording, const QPaintDevice& metrics)
    : painter_(nullptr),
      recording_(&recording),
      metrics_(&metrics),
      dotsPerInchX_(recording.DotsPerInchX()),
      dotsPerInchY_(recording.DotsPerInchY()) {}

// A context with the same mapping, colours and selected font that records into the given part,
// with its own cache of pens and its own font.
DeviceContext DeviceContext::ForPart(PaintRecording& part) const {
  DeviceContext context = *this;
  context.recording_ = &part;
  // Its own pens too: their counts would be shared by every thread.
  context.penMade_ = false;
  // This index points into madePens_, so it, the list and penMade_ are reset together. Were
  // penMade_ left set, UsePen could take an equal pen as ready and look it up in an empty list.
  context.usedPen_ = 0;
  context.madePens_.clear();
  context.nextMadePen_ = 0;
  // A font is not to be shared between threads: the part makes its own, and
  // names it in its own recording.
  context.qFont_ = QFont();
  // No pixel height is negative, so the next UseFont is certain to make a font and enter it in the
  // part's recording.
  context.fontPixels_ = -1;
  context.recordedFont_ = -1;
  return context;
}

const QPaintDevice* DeviceContext::MetricsDevice() const {
  return painter_ ? painter_->device() : metrics_;
}

// The bounds are in device pixels already and are not mapped. The painter's branch ignores them
// and restores the painter's state afterwards; the other moves the callback into the recording
// along with them.
void DeviceContext::PaintDirect(const Rect& deviceBounds, PaintRecording::DirectPaint paint) {
  if (painter_) {
    painter_->save();
    paint(*painter_, QPoint());
    painter_->restore();
  } else if (recording_) {
    const Rect b = deviceBounds.Normalized();
    recording_->Direct(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top), std::move(paint));
  }
}

void DeviceContext::SetMapMode(int mode) {
  mapMode_ = (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) ? mode : MM_TEXT;
  ScaleChanged();
}

void DeviceContext::ScaleChanged() {
  const DPoint s = Scale();
  // Any mode can qualify, such as MM_ANISOTROPIC with equal window and viewport extents.
  unitScale_ = s.x == 1.0 && s.y == 1.0;
}

DPoint DeviceContext::Scale() const {
  // In these modes y grows upwards while device rows count downwards, hence the minus. At 4 pixels
  // per millimetre MM_LOMETRIC gives 0.4 and -0.4.
  if (const double units = UnitsPerMm(mapMode_); units > 0.0)
    return {PixelsPerMmX() / units, -PixelsPerMmY() / units};
  if (mapMode_ == MM_TEXT) return {1.0, 1.0};
  DPoint s{Ratio(viewportExt_.x, windowExt_.x), Ratio(viewportExt_.y, windowExt_.y)};
  if (mapMode_ == MM_ISOTROPIC) {
    // One unit must be equally long both ways, so the smaller scale wins and each axis keeps its
    // direction: 2 and -0.5 become 0.5 and -0.5.
    const double m = std::min(std::fabs(s.x), std::fabs(s.y));
    s = {std::copysign(m, s.x), std::copysign(m, s.y)};
  }
  return s;
}

DPoint DeviceContext::KnownScale() const { return unitScale_ ? DPoint{1.0, 1.0} : Scale(); }

DevicePoint DeviceContext::LPtoDP(DevicePoint p) const { return LPtoDP(p, KnownScale()); }

// The scale is passed in so that a caller with several points works it out once. It has to be this
// context's own.
DevicePoint DeviceContext::LPtoDP(DevicePoint p, DPoint s) const {
  // At unit scale (MM_TEXT, the views' mode) the rounding gives back the
  // shifted integer itself: the origins' shift alone.
  if (s.x == 1.0 && s.y == 1.0)
    return {p.x - windowOrg_.x + viewportOrg_.x, p.y - windowOrg_.y + viewportOrg_.y};
  // Only the scaled offset is rounded, before the viewport origin is added. With window origin 10,
  // viewport origin 5 and scale 0.5, x = 21 gives 5.5, rounded to 6, and so 11.
  return {static_cast<int>(RoundHalfAway((p.x - windowOrg_.x) * s.x)) + viewportOrg_.x,
          static_cast<int>(RoundHalfAway((p.y - windowOrg_.y) * s.y)) + viewportOrg_.y};
}

DevicePoint DeviceContext::DPtoLP(DevicePoint p) const {
  // A viewport without extent maps every logical point to its origin.
  const DPoint s = Scale();
  const auto back = [](int offset, double scale) {
    // Not an exact inverse of LPtoDP: at scale 0.5 an offset of 11 maps to 6, which comes back as
    // 12.
    return scale == 0.0 ? 0 : static_cast<int>(std::lround(offset / scale));
  };
  return {back(p.x - viewportOrg_.x, s.x) + windowOrg_.x, back(p.y - viewportOrg_.y, s.y) + windowOrg_.y};
}

int DeviceContext::LogPixelsY() const { return static_cast<int>(std::lround(dotsPerInchY_)); }

// Mapping the size and the zero point and subtracting cancels the origins. The sign of the scale
// remains, so a height comes out negative where y grows upwards; callers wanting a length take the
// absolute value.
DevicePoint DeviceContext::LPtoDPSize(DevicePoint size) const {
  const DPoint s = Scale();
  const DevicePoint a = LPtoDP(DevicePoint{0, 0}, s);
  const DevicePoint b = LPtoDP(size, s);
  return {b.x - a.x, b.y - a.y};
}

DevicePoint DeviceContext::DPtoLPSize(DevicePoint size) const {
  const DevicePoint a = DPtoLP(DevicePoint{0, 0});
  const DevicePoint b = DPtoLP(size);
  return {b.x - a.x, b.y - a.y};
}

// Returns the former font, so the caller can put it back. The Qt font isn't made here: UseFont
// notices the change at the next text.
LogFont DeviceContext::SelectFont(const LogFont& font) { return std::exchange(font_, font); }

Colour DeviceContext::SetTextColor(Colour colour) { return std::exchange(textColour_, colour); }

DevicePoint DeviceContext::GetTextExtent(std::string_view text) const {
  const QPaintDevice* device = MetricsDevice();
  // Without a device to measure for, the extent is zero both ways.
  if (!device) return {};
  const int pixelHeight = std::abs(LPtoDPSize({0, font_.height}).y);
  // A font of its own, since this method is const and leaves the one kept by UseFont alone.
  const QFontMetrics metrics(ToQFont(font_, pixelHeight), device);
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const DevicePoint deviceSize{metrics.horizontalAdvance(q), metrics.height()};
  const DevicePoint size = DPtoLPSize(deviceSize);
  // The height may turn negative on the way back to logical units, where y grows upwards.
  return {std::abs(size.x), std::abs(size.y)};
}

int DeviceContext::UseFont(const LogFont& font) {
  const int pixelHeight = std::abs(LPtoDPSize({0, font.height}).y);
  // The pixel height is compared too: after a change of the mapping the same description needs a
  // font of another size.
  if (pixelHeight != fontPixels_ || !(font == fontMade_)) {
    qFont_ = ToQFont(font, pixelHeight);
    const QFontMetrics metrics(qFont_, MetricsDevice());
    fontAscent_ = metrics.ascent();
    fontReach_ = std::max(metrics.maxWidth(), metrics.height());
    fontMade_ = font;
    fontPixels_ = pixelHeight;
    // The recording names fonts by number. Text that keeps its font reuses the number and adds no
    // entry.
    if (recording_) recordedFont_ = recording_->AddFont(font, pixelHeight);
  }
  // Done even if the font was kept, as the comparison above tells nothing of the font the painter
  // holds at present.
  if (painter_) painter_->setFont(qFont_);
  return fontAscent_;
}

// Must run before UsedPen is read. A run of lines with one pen costs a comparison each and no
// search through the made pens.
void DeviceContext::UsePen(const Pen& pen) {
  if (!penMade_ || !(pen == pen_)) {
    usedPen_ = MadePen(pen);
    pen_ = pen;
    penMade_ = true;
  }
  if (painter_) painter_->setPen(UsedPen());
}

// Gives an index rather than a pointer, which growth of the vector would make invalid.
std::size_t DeviceContext::MadePen(const Pen& pen) {
  constexpr std::size_t mostMadePens = 8;
  for (std::size_t i = 0; i < madePens_.size(); ++i)
    if (madePens_[i].pen == pen) return i;
  if (madePens_.size() < mostMadePens) {
    madePens_.push_back({pen, ToQPen(pen)});
    return madePens_.size() - 1;
  }
  // The slots are refilled in turn, whatever their latest use: the ninth different pen replaces
  // slot 0, the tenth slot 1. UsePen stores the new index and pen right after, so a refilled slot
  // isn't taken for its former pen.
  const std::size_t oldest = nextMadePen_++ % mostMadePens;
  madePens_[oldest] = {pen, ToQPen(pen)};
  return oldest;
}

void DeviceContext::UseBrush(const Colour* fill) {
  // Null means no filling. The colour counts only while a fill is set: going from no brush to a
  // fill of colour 0 is caught by the first test.
  if (brushFilled_ != (fill != nullptr) || (fill && *fill != brushColour_)) {
    qBrush_ = fill ? QBrush(ToQColor(*fill)) : QBrush(Qt::NoBrush);
    brushFilled_ = fill != nullptr;
    brushColour_ = fill ? *fill : 0;
  }
  if (painter_) painter_->setBrush(qBrush_);
}

void DeviceContext::TextOut(int x, int y, std::string_view text) { TextOut(x, y, text, font_, textColour_); }

void DeviceContext::TextOut(int x, int y, std::string_view text, const LogFont& font, Colour colour) {
  if (!CanDraw()) return;
  // Comes first because it also sets fontReach_ and recordedFont_, which the recording branch
  // reads.
  const int ascent = UseFont(font);
  // QPainter draws text in the pen's colour.
  UsePen({colour, 1, PS_SOLID});
  const DevicePoint at = LPtoDP(DevicePoint{x, y});
  if (painter_) {
    // Qt places text by its baseline while y is the top of the line, so the ascent is added.
    painter_->drawText(at.x, at.y + ascent, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return;
  }
  const QStringView q = recording_->TextOf(text);
  // No character reaches further than the font's widest or its line height
  // (a pixel of overhang or a fallback font's glyph stays within that).
  const int reach = fontReach_;
  const auto length = static_cast<int>(q.size());
  // Deliberately generous: three characters at (100, 50) with a reach of 20 get the corners (80,
  // 30) and (180, 110).
  const QRect bounds(QPoint(at.x - reach, at.y - reach),
                     QPoint(at.x + (length + 1) * reach, at.y + 3 * reach));
  recording_->Text({at.x, at.y + ascent}, q, recordedFont_, UsedPen(), bounds);
}

void DeviceContext::DrawLine(DevicePoint from, DevicePoint to, Colour colour, int width) {
  DrawLine(from, to, Pen{colour, width, PS_SOLID});
}

// Corners can come out swapped where an axis is flipped; callers that need left and top first use
// Normalized on the result.
Rect DeviceContext::LPtoDP(const Rect& r) const {
  // The scale once for both corners: every symbol's box passes here.
  const DPoint s = KnownScale();
  const DevicePoint a = LPtoDP(DevicePoint{r.left, r.top}, s);
  const DevicePoint b = LPtoDP(DevicePoint{r.right, r.bottom}, s);
  return {a.x, a.y, b.x, b.y};
}

Rect DeviceContext::DPtoLP(const Rect& r) const {
  const DevicePoint a = DPtoLP(DevicePoint{r.left, r.top});
  const DevicePoint b = DPtoLP(DevicePoint{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

void DeviceContext::DrawLine(DevicePoint from, DevicePoint to, const Pen& pen) {
  // Every sighting of a picture is one: recorded straight at unit scale.
  if (recording_)
    if (const std::optional<QPoint> shift = UnitShift()) {
      UsePen(pen);
      recording_->Line(QPoint(from.x, from.y) + *shift, QPoint(to.x, to.y) + *shift, UsedPen());
      return;
    }
  const DevicePoint points[] = {from, to};
  DrawPolyline(points, pen);
}

void DeviceContext::DrawPolyline(std::span<const DevicePoint> points, const Pen& pen) {
  DrawPolylineOf(static_cast<int>(points.size()), pen, [points](int i) { return points[static_cast<std::size_t>(i)]; });
}

// The points are taken in pairs, each pair a line of its own, and a last point without a partner
// is ignored.
void DeviceContext::DrawLines(std::span<const DevicePoint> ends, const Pen& pen) {
  if (!CanDraw()) return;
  const std::optional<QPoint> shift = UnitShift();
  if (!recording_ || !shift) {
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) DrawLine(ends[i], ends[i + 1], pen);
    return;
  }
  UsePen(pen);
  // Few lines (an ellipse's axes): their device ends on the stack, one pen
  // look-up in the recording for all.
  constexpr std::size_t mostAtOnce = 8;
  QPoint device[mostAtOnce];
  for (std::size_t first = 0; first + 1 < ends.size(); first += mostAtOnce) {
    // Rounded down to whole pairs: 11 points go as 8 and then 2, and the last is left out. The
    // block size must stay even, or a pair would be split between two blocks.
    const std::size_t count = std::min(mostAtOnce, ends.size() - first) / 2 * 2;
    for (std::size_t i = 0; i < count; ++i) device[i] = QPoint(ends[first + i].x, ends[first + i].y) + *shift;
    recording_->Lines(std::span<const QPoint>(device, count), UsedPen());
  }
}

// Expects the mapped points in devicePoints_ and the pen already chosen by UsePen. ThinLines is
// tried only when switched on and suited to the pen, and if it can't serve this painter the
// painter draws the line itself.
void DeviceContext::DrawDevicePolyline() {
  const auto count = static_cast<int>(devicePoints_.size());
  if (recording_) {
    recording_->Polyline(devicePoints_, UsedPen());
  } else if (const std::optional<ThinLines> thin =
                 thinLines_ && ThinLines::Suits(UsedPen()) ? ThinLines::Of(*painter_) : std::nullopt) {
    thin->Polyline(devicePoints_.data(), count, UsedPen().color().rgb());
  } else {
    painter_->drawPolyline(devicePoints_.data(), count);
  }
}

void DeviceContext::DrawPolygon(std::span<const DevicePoint> points, const Pen& pen,
                                const Colour* fill) {
  if (!CanDraw()) return;
  UsePen(pen);
  UseBrush(fill);
  // Leaves the mapped points in devicePoints_, which both branches read.
  MapToDevice(static_cast<int>(points.size()), [points](int i) { return points[static_cast<std::size_t>(i)]; });
  if (recording_)
    recording_->Polygon(devicePoints_, UsedPen(), qBrush_);
  else
    painter_->drawPolygon(devicePoints_.data(), static_cast<int>(devicePoints_.size()));
}

void DeviceContext::DrawEllipse(const Rect& r, const Pen& pen, const Colour* fill) {
  if (!CanDraw()) return;
  const Rect d = LPtoDP(r).Normalized();
  UsePen(pen);
  UseBrush(fill);
  // One less each way because Qt's outline reaches a pixel past the box's width: from 10 to 20 the
  // width is 9, and a thin outline covers pixels 10 to 19.
  const QRect box(d.left, d.top, d.right - d.left - 1, d.bottom - d.top - 1);
  if (recording_)
    recording_->Ellipse(box, UsedPen(), qBrush_);
  else
    painter_->drawEllipse(box);
}

void DeviceContext::FillRect(const Rect& r, Colour colour) {
  if (!CanDraw()) return;
  const Rect d = LPtoDP(r).Normalized();
  // The full width here, as a filled box has no outline: from 10 to 20 it covers pixels 10 to 19.
  const QRect box(d.left, d.top, d.right - d.left, d.bottom - d.top);
  if (recording_)
    recording_->FillRect(box, ToQColor(colour));
  else
    painter_->fillRect(box, ToQColor(colour));
}

void DeviceContext::SetPixel(DevicePoint p, Colour colour) {
  // A square of one logical unit, not one device pixel: at scale 3 it fills 3 by 3 pixels.
  FillRect({p.x, p.y, p.x + 1, p.y + 1}, colour);
}

void DeviceContext::Blit(const QImage& image, const Rect& r, Combine combine) {
  if (!CanDraw()) return;
  BlitDevice(image, DeviceRect(r), combine);
}

void DeviceContext::BlitMasked(const QImage& mask, const QImage& image, const Rect& r) {
  if (!CanDraw()) return;
  const QRect target = DeviceRect(r);
  if (recording_) {
    // Recorded as one step, with mask and image together.
    recording_->MaskedImage(target, mask, image);
    return;
  }
  // The mask comes first: its zero bits clear the destination, its one bits keep it, and the image
  // is then added by OR. Destination 1010 with mask 1100 becomes 1000, and image 0011 makes it
  // 1011. In the reverse order the mask would wipe out parts of the image. Where the destination
  // is to show through, the image must be zero.
  BlitDevice(mask, target, Combine::andDestination);
  BlitDevice(image, target, Combine::orDestination);
}

QRect DeviceContext::DeviceRect(const Rect& r) const {
  const Rect d = LPtoDP(r).Normalized();
  return {d.left, d.top, d.right - d.left, d.bottom - d.top};
}

void DeviceContext::BlitDevice(const QImage& image, const QRect& target, Combine combine) {
  const QPainter::CompositionMode mode = combine == Combine::andDestination
                                             ? QPainter::RasterOp_SourceAndDestination
                                             : QPainter::RasterOp_SourceOrDestination;
  if (recording_) {
    recording_->Image(target, image, mode);
    return;
  }
  // Combined as a played recording combines it, where its lines are too.
  if (const std::optional<ThinLines> thin = thinLines_ ? ThinLines::Of(*painter_) : std::nullopt)
    if (thin->Combine(image, target, mode)) return;
  // The former mode is put back, or whatever the painter draws next would be combined bit by bit
  // as well.
  const QPainter::CompositionMode previous = painter_->compositionMode();
  painter_->setCompositionMode(mode);
  painter_->drawImage(target, image);
  painter_->setCompositionMode(previous);
}

Colour DeviceContext::SetBkColor(Colour colour) { return std::exchange(backgroundColour_, colour); }

int DeviceContext::DeviceWidth() const {
  // A recording answers with the size it was made for; without a recording or a painter's device
  // the width is 0.
  if (recording_) return recording_->DeviceSize().width();
  return painter_ && painter_->device() ? painter_->device()->width() : 0;
}

int DeviceContext::DeviceHeight() const {
  if (recording_) return recording_->DeviceSize().height();
  return painter_ && painter_->device() ? painter_->device()->height() : 0;
}

bool DeviceContext::IsMonochrome() const {
  const QPaintDevice* device = MetricsDevice();
  // One bit per pixel. Without any device the answer is false.
  return device && device->depth() == 1;
}

}  // namespace vesk
