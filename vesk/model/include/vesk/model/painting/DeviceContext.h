#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPoint>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"
#include "vesk/model/painting/PlaneMapping.h"
#include "vesk/model/painting/PaintRecording.h"

class QImage;
class QPainter;
class QPaintDevice;

namespace vesk {

// Mapping modes, numbered as the document format and the frame store them.
enum MapMode : int {
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};

// Pen styles, numbered as the platform's: solid, dash, dot, dash-dot,
// dash-dot-dot.
enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4 };

// How a line or outline is drawn; width in device pixels.
struct Pen {
  Colour colour = 0;
  int width = 1;
  int style = PS_SOLID;
  bool operator==(const Pen&) const = default;
};

// The one drawing target of the model: a painter (none for measuring only)
// or a recording of the drawing to be played back later, the mapping between
// logical and device units, whether it prints, and the device's resolution.
// Device units are the painter's (or the recording's) pixels.
//
// Each drawing call sets the painter's pen, brush and font it needs and
// leaves them set; it keeps the painter's other state (composition mode,
// clipping) as the caller set it.
class DeviceContext {
public:
  // `dotsPerInch` of the device in both directions; the painter is borrowed.
  explicit DeviceContext(QPainter* painter = nullptr, double dotsPerInchX = 96.0,
                         double dotsPerInchY = 96.0);
  // Records into `recording` (borrowed), measuring text as on `metrics`, the
  // device the recording is meant for.
  DeviceContext(PaintRecording& recording, const QPaintDevice& metrics);

  // A context that draws as this recording one does (mapping, font,
  // colours, printing) into `part` (borrowed): one for each thread that
  // records a part of the picture. Made on this context's thread; used on
  // the part's.
  DeviceContext ForPart(PaintRecording& part) const;
  // The recording drawn into; null when drawing with a painter.
  PaintRecording* Recording() const { return recording_; }

  // Null while recording: draw through PaintDirect instead.
  QPainter* Painter() const { return painter_; }
  // Whether drawing calls leave ink (a painter or a recording).
  bool CanDraw() const { return painter_ || recording_; }
  // Calls `paint` with the painter now, or records it; the box (device
  // pixels) must hold all it draws. It gets its own saved painter state.
  void PaintDirect(const Rect& deviceBounds, PaintRecording::DirectPaint paint);

  bool IsPrinting() const { return printing_; }
  void SetPrinting(bool printing) { printing_ = printing; }
  // Lines a pixel wide drawn with a painter into an image are set by
  // `ThinLines`, as a recording played into an image sets them (else the
  // painter draws them): for a picture that must be the played one.
  void UseThinLines(bool use) { thinLines_ = use; }

  double PixelsPerMmX() const { return dotsPerInchX_ / 25.4; }
  double PixelsPerMmY() const { return dotsPerInchY_ / 25.4; }
  int LogPixelsY() const;

  int GetMapMode() const { return mapMode_; }
  // Any other number is taken as MM_TEXT.
  void SetMapMode(int mode);
  // Window and viewport of MM_ISOTROPIC and MM_ANISOTROPIC; the origins apply
  // in every mode.
  void SetWindowOrg(DevicePoint org) { windowOrg_ = org; }
  void SetWindowExt(DevicePoint ext) {
    windowExt_ = ext;
    ScaleChanged();
  }
  void SetViewportOrg(DevicePoint org) { viewportOrg_ = org; }
  DevicePoint GetViewportOrg() const { return viewportOrg_; }
  void SetViewportExt(DevicePoint ext) {
    viewportExt_ = ext;
    ScaleChanged();
  }

  // The mapping of a frame's plane that items drawn with this context (and
  // the parts made from it) use while it is held; an empty one lets go.
  void HoldMapping(const HeldMapping& held) { heldMapping_ = held; }
  const HeldMapping& Held() const { return heldMapping_; }

  DevicePoint LPtoDP(DevicePoint p) const;
  DevicePoint DPtoLP(DevicePoint p) const;
  Rect LPtoDP(const Rect& r) const;
  Rect DPtoLP(const Rect& r) const;
  // Sizes: the scale without the origins.
  DevicePoint LPtoDPSize(DevicePoint size) const;
  DevicePoint DPtoLPSize(DevicePoint size) const;

  // The font for text, its height in logical units; returns the previous one.
  LogFont SelectFont(const LogFont& font);
  // Returns the previous text colour (black at first).
  Colour SetTextColor(Colour colour);
  // Width and height of one line of text in the selected font, logical units;
  // (0, 0) without a painter.
  DevicePoint GetTextExtent(std::string_view text) const;
  // One line of text whose cell's top-left corner is at logical (x, y).
  void TextOut(int x, int y, std::string_view text);
  // The same in `font` and `colour`, leaving the selected ones: a picture
  // draws thousands of names each in its font, and selecting one copies it.
  void TextOut(int x, int y, std::string_view text, const LogFont& font, Colour colour);
  Colour GetTextColor() const { return textColour_; }
  // A solid line between logical points.
  void DrawLine(DevicePoint from, DevicePoint to, Colour colour, int width = 1);
  void DrawLine(DevicePoint from, DevicePoint to, const Pen& pen);
  // An open line through the points.
  void DrawPolyline(std::span<const DevicePoint> points, const Pen& pen);
  // The same through the `count` logical points `pointAt(i)` gives, made as
  // they are recorded: no copy of them is built apart.
  template <class PointAt>
  void DrawPolylineOf(int count, const Pen& pen, PointAt pointAt);
  // Solid lines between the points taken two by two, each drawn as DrawLine
  // draws it.
  void DrawLines(std::span<const DevicePoint> ends, const Pen& pen);
  // A closed outline through the points, filled with `fill` unless it is null.
  void DrawPolygon(std::span<const DevicePoint> points, const Pen& pen, const Colour* fill);
  // The ellipse inside the rectangle, filled unless `fill` is null.
  void DrawEllipse(const Rect& r, const Pen& pen, const Colour* fill);
  // The rectangle filled without outline.
  void FillRect(const Rect& r, Colour colour);
  void SetPixel(DevicePoint p, Colour colour);
  // Copies the image into the logical rectangle combining it with what is
  // there: bitwise AND (masks) or OR (images).
  enum class Combine { andDestination, orDestination };
  void Blit(const QImage& image, const Rect& r, Combine combine);
  // The mask ANDed, then the image ORed, into one logical rectangle (a
  // symbol's two images), the rectangle mapped once for both.
  void BlitMasked(const QImage& mask, const QImage& image, const Rect& r);

  // The colour behind text and the fill of erased areas (white at first).
  Colour GetBkColor() const { return backgroundColour_; }
  Colour SetBkColor(Colour colour);
  // Width and height of the device in pixels; 0 without a painter.
  int DeviceWidth() const;
  int DeviceHeight() const;
  // The device shows exactly two colours.
  bool IsMonochrome() const;

private:
  // Device units per logical unit along x and y (signed).
  DPoint Scale() const;
  // The same, taken apart only when it is not one.
  DPoint KnownScale() const;
  // A point in device units at the scale `s` (Scale()).
  DevicePoint LPtoDP(DevicePoint p, DPoint s) const;
  // Notes whether the scale is now one: every line recorded asks.
  void ScaleChanged();
  // The shift from logical to device units when the scale is one (the
  // views' mode), which is then all the mapping does.
  std::optional<QPoint> UnitShift() const {
    if (!unitScale_) return std::nullopt;
    return QPoint(viewportOrg_.x - windowOrg_.x, viewportOrg_.y - windowOrg_.y);
  }
  // The logical points `pointAt(i)`, i < count, into `devicePoints_`.
  template <class PointAt>
  void MapToDevice(int count, PointAt pointAt);
  // Draws (or records) the line through `devicePoints_`.
  void DrawDevicePolyline();
  // The painter takes the pen, or the brush; made anew only when it differs
  // from the last one, since most calls repeat it.
  void UsePen(const Pen& pen);
  // The place in `madePens_` of the pen made for `pen` lately, or made now: a
  // drawing switches between a few pens (sightings, outlines, names), and
  // making one allocates.
  std::size_t MadePen(const Pen& pen);
  // The pen UsePen made last: held by its place, since a copy of a QPen
  // counts its shared data up and down.
  const QPen& UsedPen() const { return penMade_ ? madePens_[usedPen_].made : noPen_; }
  void UseBrush(const Colour* fill);
  // The painter takes the font at its device height; the font's ascent in
  // device pixels.
  int UseFont(const LogFont& font);
  // The logical rectangle in device pixels, normalised.
  QRect DeviceRect(const Rect& r) const;
  // Copies the image into the device rectangle, combined with what is there.
  void BlitDevice(const QImage& image, const QRect& target, Combine combine);
  // The device that text is measured on; null without one.
  const QPaintDevice* MetricsDevice() const;

  QPainter* painter_;
  PaintRecording* recording_ = nullptr;
  const QPaintDevice* metrics_ = nullptr;
  double dotsPerInchX_;
  double dotsPerInchY_;
  bool printing_ = false;
  bool thinLines_ = false;
  int mapMode_ = MM_TEXT;
  // Scale() is (1, 1), as in MM_TEXT.
  bool unitScale_ = true;
  DevicePoint windowOrg_;
  DevicePoint windowExt_{1, 1};
  DevicePoint viewportOrg_;
  DevicePoint viewportExt_{1, 1};
  HeldMapping heldMapping_;
  LogFont font_;
  Colour textColour_ = 0;
  Colour backgroundColour_ = Rgb(255, 255, 255);
  Pen pen_;
  bool penMade_ = false;
  std::size_t usedPen_ = 0;
  QPen noPen_;
  struct MadePenOf {
    Pen pen;
    QPen made;
  };
  std::vector<MadePenOf> madePens_;
  std::size_t nextMadePen_ = 0;
  Colour brushColour_ = 0;
  bool brushFilled_ = false;
  QBrush qBrush_;
  // The font of `fontMade_` at `fontPixels_`, its ascent, the most a
  // character of it advances or reaches below the line, and its number in
  // the recording.
  LogFont fontMade_;
  int fontPixels_ = -1;
  QFont qFont_;
  int fontAscent_ = 0;
  int fontReach_ = 0;
  int recordedFont_ = -1;
  // Reused by every outline so that drawing one allocates nothing.
  std::vector<QPoint> devicePoints_;
};

template <class PointAt>
void DeviceContext::DrawPolylineOf(int count, const Pen& pen, PointAt pointAt) {
  if (!CanDraw()) return;
  UsePen(pen);
  const std::optional<QPoint> shift = UnitShift();
  if (recording_ && shift) {
    // Mapped, bounded and stored in one loop.
    recording_->Polyline(count, UsedPen(), [&](QPoint* to) {
      PaintRecording::PointBox box;
      for (int i = 0; i < count; ++i) {
        const DevicePoint p = pointAt(i);
        to[i] = QPoint(p.x, p.y) + *shift;
        box.Add(to[i]);
      }
      return box;
    });
    return;
  }
  MapToDevice(count, pointAt);
  DrawDevicePolyline();
}

template <class PointAt>
void DeviceContext::MapToDevice(int count, PointAt pointAt) {
  // The scale once for all points: finding it takes the mapping mode apart.
  const DPoint s = KnownScale();
  devicePoints_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const DevicePoint d = LPtoDP(pointAt(i), s);
    devicePoints_[static_cast<std::size_t>(i)] = QPoint(d.x, d.y);
  }
}

}  // namespace vesk
