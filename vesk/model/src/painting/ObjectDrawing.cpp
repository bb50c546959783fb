/*
 * Draws an object as a symbol, a name and a legend entry. The position is mapped to a device
 * point, symbolRect is laid around that point, and the resulting box serves for drawing the
 * symbol, clearing its marks and placing the name beside it. On screen the symbol is a masked
 * bitmap; in print, in legends and through DrawAt it is the shape from DrawVectorSymbol.
 * symbolRect must be set before a box is asked for.
 */
#include "vesk/model/items/Object.h"

#include <QImage>
#include <cstdlib>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/model/painting/SymbolBitmaps.h"

namespace vesk {
namespace {

// Grows (or shrinks) the rectangle equally on both sides to `size`.
Rect WidenedTo(Rect r, DevicePoint size) {
  // An odd difference puts its extra unit on the right or bottom, so the size comes out exact: dx
  // = 5 moves left by 2 and right by 3.
  const int dx = size.x - r.Width();
  const int dy = size.y - r.Height();
  r.left -= dx / 2;
  r.right += dx - dx / 2;
  r.top -= dy / 2;
  r.bottom += dy - dy / 2;
  return r;
}

PlayGround* CurrentFrame() {
  const CVeskDoc* document = GetCurrentDocument();
  return document ? document->GetPlayGround() : nullptr;
}

}  // namespace

void Object::SetSymbolBitmap(int bitmapId) {
  const DevicePoint size = SymbolBitmapSize(bitmapId);
  // Not a plain rectangle: left and top hold the offset from the box's corner to the object's
  // point, right and bottom hold the width and height. A bitmap of 17 by 15 gives {9, 7, 17, 15}.
  symbolRect = {(size.x + 1) / 2, size.y / 2, size.x, size.y};
}

Rect Object::GetSymbolRect(int x, int y, double factor) const {
  const auto scaled = [factor](int v) { return static_cast<int>(v * factor); };
  // Offsets and sizes are truncated separately. With {9, 7, 17, 15} and factor 1.5, the point
  // (100, 100) gives left 87, top 90, right 112 and bottom 112.
  const int left = x - scaled(symbolRect.left);
  const int top = y - scaled(symbolRect.top);
  return {left, top, left + scaled(symbolRect.right), top + scaled(symbolRect.bottom)};
}

Rect Object::GetPrintSymbolRect(const DeviceContext& dc, int plane) {
  const DevicePoint p = position.ToDevice(plane, 0);
  const double sizeFactor = CurrentParameterBlock().imageSizeFactor;
  const double aspect =
      symbolRect.right != 0 ? static_cast<double>(symbolRect.bottom) / symbolRect.right : 1.0;
  const DevicePoint wanted =
      dc.DPtoLPSize({static_cast<int>(dc.PixelsPerMmX() * sizeFactor),
                     static_cast<int>(dc.PixelsPerMmY() * sizeFactor * aspect)});
  const PlayGround* frame = CurrentFrame();
  const double fit = dc.GetMapMode() == MM_ISOTROPIC || !frame ? 1.0 : frame->GetFitFactor();
  // WidenedTo sets the final size to `wanted`, so `fit` merely shifts the box's centre a little.
  // std::abs keeps the size positive should the conversion flip a sign.
  return WidenedTo(GetSymbolRect(p.x, p.y, fit), {std::abs(wanted.x), std::abs(wanted.y)});
}

Rect Object::GetBoundingRect(int plane) {
  if (!IsShown()) return {};
  const DevicePoint p = position.ToDevice(plane, 0);
  return GetSymbolRect(p.x, p.y, 1.0);
}

void Object::Highlight(DeviceContext& dc, int plane, bool on) {
  DrawTrackerMark(dc, UpdateTracker(plane, nullptr), RectTracker::hatchedBorder, on);
}

void Object::DrawAt(DeviceContext& dc, int x, int y, int) {
  DrawVectorSymbol(dc, GetSymbolRect(x, y, 1.0));
}

void Object::DrawSymbol(DeviceContext& dc, int plane) {
  if (dc.IsPrinting()) {
    const Rect r = GetPrintSymbolRect(dc, plane);
    // The box is cleared first, as the vector symbols leave parts unfilled and what lies beneath
    // would show through.
    dc.FillRect(r, dc.GetBkColor());
    DrawVectorSymbol(dc, r);
    return;
  }
  // The bounding rectangle, found once: the tracker's marks are cleared
  // around it below, as Highlight and Select would find it again.
  const DevicePoint p = position.ToDevice(dc, plane, 0);
  const Rect r = IsShown() ? GetSymbolRect(p.x, p.y, 1.0) : Rect{};
  const bool marked = (symbolStyle & symbolMarked) != 0;
  const int image = IsPoint() && IsFullyFixed() ? (marked ? fixedMarkedBitmap : fixedImageBitmap)
                                                : (marked ? markedBitmap : imageBitmap);
  dc.BlitMasked(SymbolBitmap(maskBitmap), SymbolBitmap(image), r);
  DrawTrackerMark(dc, r, RectTracker::hatchedBorder, false);
  SelectAround(dc, r, false);
}

void Object::DrawName(DeviceContext& dc, int plane, bool abbreviated) {
  const ParameterBlock& block = CurrentParameterBlock();
  const std::string text = abbreviated ? abbreviation.Text() : GetName(0);
  const LogFont& font = labelFont.height != 0 ? labelFont : block.textFont;
  Colour colour = PrintColour(dc, 0, 0, 0, labelColour != 0 ? labelColour : block.textColour);
  // Mapped once: the symbol's box (GetBoundingRect) is found around the same point.
  const DevicePoint p = position.ToDevice(dc, plane, 0);
  const Rect symbol = dc.IsPrinting() ? GetPrintSymbolRect(dc, plane)
                      : IsShown()     ? GetSymbolRect(p.x, p.y, 1.0)
                                      : Rect{};
  const DevicePoint at{p.x + symbol.Width() / 2, p.y};
  const double scale = dc.IsPrinting() ? block.nameSizeFactor / 4.0 : 1.0;

  const LogFont scaled = FontHeightFromPoints(dc, font, scale);

  const Colour background = dc.GetBkColor();
  // A countdown: each drawing of the name uses up one step and shows it white on black until the
  // count reaches 0. The font is selected just for measuring, as GetTextExtent is given none.
  if (locateMark > 0) {
    --locateMark;
    dc.SetBkColor(Rgb(0, 0, 0));
    colour = Rgb(255, 255, 255);
    const LogFont previous = dc.SelectFont(scaled);
    const DevicePoint extent = dc.GetTextExtent(text);
    dc.SelectFont(previous);
    dc.FillRect({at.x, at.y, at.x + extent.x, at.y + extent.y}, Rgb(0, 0, 0));
  }
  // In its font without selecting it (black keeps the selected colour, as
  // everywhere a text is drawn in a font of its own).
  dc.TextOut(at.x, at.y, text, scaled, colour != 0 ? colour : dc.GetTextColor());
  dc.SetBkColor(background);
}

void Object::DrawLegendEntry(DeviceContext& dc, int& x, int y, const std::string& text) {
  std::string label = text.empty() ? GetTypeName() : text == "name" ? GetDisplayName(0) : text;
  if (!label.empty()) label = " " + label + "  ";
  const DevicePoint extent = dc.GetTextExtent(label);
  const auto [top, h] = PlaceLegendSymbol(extent.y);
  // Keeps the bitmap's proportions: 17 by 15 at height 20 gives 17 * 20 / 15 = 22. x moves past
  // symbol and label, so a caller can set entries side by side.
  const int w = symbolRect.bottom != 0 ? symbolRect.right * h / symbolRect.bottom : h;
  DrawVectorSymbol(dc, {x, y + top, x + w, y + top + h});
  x += w;
  dc.TextOut(x, y, label);
  x += extent.x;
}

}  // namespace vesk
