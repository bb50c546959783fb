#pragma once

#include <string_view>

#include "vesk/model/Colour.h"
#include "vesk/model/Geometry.h"
#include "vesk/model/LogFont.h"

class QPainter;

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

// The one drawing target of the model: a painter (none for measuring only),
// the mapping between logical and device units, whether it prints, and the
// device's resolution. Device units are the painter's pixels.
class DeviceContext {
public:
  // `dotsPerInch` of the device in both directions; the painter is borrowed.
  explicit DeviceContext(QPainter* painter = nullptr, double dotsPerInchX = 96.0,
                         double dotsPerInchY = 96.0);

  QPainter* Painter() const { return painter_; }

  bool IsPrinting() const { return printing_; }
  void SetPrinting(bool printing) { printing_ = printing; }

  double PixelsPerMmX() const { return dotsPerInchX_ / 25.4; }
  double PixelsPerMmY() const { return dotsPerInchY_ / 25.4; }
  int LogPixelsY() const;

  int GetMapMode() const { return mapMode_; }
  // Any other number is taken as MM_TEXT.
  void SetMapMode(int mode);
  // Window and viewport of MM_ISOTROPIC and MM_ANISOTROPIC; the origins apply
  // in every mode.
  void SetWindowOrg(DevicePoint org) { windowOrg_ = org; }
  void SetWindowExt(DevicePoint ext) { windowExt_ = ext; }
  void SetViewportOrg(DevicePoint org) { viewportOrg_ = org; }
  void SetViewportExt(DevicePoint ext) { viewportExt_ = ext; }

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
  // A solid line between logical points.
  void DrawLine(DevicePoint from, DevicePoint to, Colour colour, int width = 1);

private:
  // Device units per logical unit along x and y (signed).
  DPoint Scale() const;

  QPainter* painter_;
  double dotsPerInchX_;
  double dotsPerInchY_;
  bool printing_ = false;
  int mapMode_ = MM_TEXT;
  DevicePoint windowOrg_;
  DevicePoint windowExt_{1, 1};
  DevicePoint viewportOrg_;
  DevicePoint viewportExt_{1, 1};
  LogFont font_;
  Colour textColour_ = 0;
};

}  // namespace vesk
