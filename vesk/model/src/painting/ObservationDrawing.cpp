/*
 * Maps an observation to a line between its two end items and uses that line for drawing, hit
 * testing and the rectangle test. GetDeviceLine is the shared source, so a line shifted beside its
 * parallels is also looked for at its shifted place. The legend part draws a symbol or a sample
 * line, then a label, and moves x along past both.
 */
#include <cmath>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/HitTests.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {
namespace {

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// An end mapped in the current document's frame, as its position maps it
// there, by the mapping the context holds for that frame when it holds one.
DevicePoint EndOf(const VeskItem* end, const PlaneMapping* held, int plane) {
  if (!end) return {};
  if (held) return held->Map(end->position.HorzComponent(plane), end->position.VertComponent(plane));
  return end->position.ToDevice(plane, 0);
}

}  // namespace

DeviceLine Observation::GetDeviceLine(int plane, const DeviceContext& dc) const {
  // Both ends map in the same frame: found once for the two (a picture maps
  // every sighting's ends).
  const CVeskDoc* document = GetCurrentDocument();
  const PlaneMapping* held = dc.Held().For(document ? document->GetPlayGround() : nullptr, plane);
  DeviceLine line{EndOf(from, held, plane), EndOf(to, held, plane)};
  if (parallelNumber == 0) return line;

  const double width = CurrentParameterBlock().LineWidthFor(dc);
  // parallelNumber packs a place counted from 1 in its low 16 bits and the number of lines in the
  // bits above; 0 means no shift. Three lines give count 2 and s of -width, 0 and +width, spread
  // evenly about the true line.
  const int index = static_cast<int>(parallelNumber & 0xFFFF) - 1;
  const int count = static_cast<int>(parallelNumber >> 16) - 1;
  const double s = width * (index - count / 2.0);
  // (1, l) is perpendicular to the line, as l = -dx / dy; a level line skips the division, and its
  // length then outweighs the 1. Half of s is added to each component in its own direction: ends
  // (0, 0) and (100, 100) with s = 4 give l = -1 and a shift of (4, -4).
  double l = line.from.x - line.to.x;
  if (std::abs(line.to.y - line.from.y) > 0) l /= line.to.y - line.from.y;
  const double norm = std::sqrt(l * l + 1.0);
  DevicePoint offset{static_cast<int>(std::trunc((1.0 / norm + 0.5) * s)),
                     static_cast<int>(std::trunc((l / norm + 0.5 * Sign(l)) * s))};
  if (dc.IsPrinting()) offset = dc.DPtoLPSize(offset);
  for (DevicePoint* end : {&line.from, &line.to}) {
    end->x += offset.x;
    end->y += offset.y;
  }
  return line;
}

Pen Observation::CreatePen(const DeviceContext& dc, int style) const {
  Pen pen{GetColour(), 1, style};
  if (!dc.IsPrinting()) return pen;
  pen.colour = PrintColour(dc, 0, 0, 0, pen.colour);
  const CVeskDoc* document = GetCurrentDocument();
  // In black and white the observation's own line style replaces the caller's, since colour can no
  // longer tell lines apart.
  if (document && document->GetBlackAndWhite()) {
    pen.style = GetLineStyle();
    pen.colour = Rgb(0, 0, 0);
  }
  return pen;
}

void Observation::Draw(DeviceContext& dc, int plane, int penStyle) {
  const DeviceLine line = GetDeviceLine(plane, dc);
  dc.DrawLine(line.from, line.to, CreatePen(dc, penStyle));
}

bool Observation::HitTest(int x, int y, int plane, const DeviceContext* dc) {
  if (!IsShown()) return false;
  const DeviceLine line = GetDeviceLine(plane, dc ? *dc : DeviceContext());
  return HitLineTest(line.from, line.to, {x, y}, dc);
}

bool Observation::IsInRect(const Rect& r, int plane) {
  if (!IsShown()) return false;
  const DeviceLine line = GetDeviceLine(plane, DeviceContext());
  return HitRectTest(line.from, line.to, r);
}

void Observation::DrawAt(DeviceContext& dc, int x, int y, int) {
  constexpr int width = 16;
  constexpr int height = 15;
  // Adding the full height to the halved start keeps the odd size: y = 100 gives 93 to 108, all
  // 15.
  DrawLegendSymbol(dc,
                   {x - width / 2, y - height / 2, x - width / 2 + width, y - height / 2 + height});
}

// Draws nothing; a kind without its own symbol still has room left for one in its legend entry.
void Observation::DrawLegendSymbol(DeviceContext&, const Rect&) const {}

void Observation::DrawLegendEntry(DeviceContext& dc, int& x, int y, const std::string& text) {
  std::string label = text.empty() ? KindText() : text == "name" ? GetDisplayName(0) : text;
  if (!label.empty()) label = " " + label + "  ";
  const DevicePoint extent = dc.GetTextExtent(label);
  const auto [top, side] = PlaceLegendSymbol(extent.y);
  DrawLegendSymbol(dc, {x, y + top, x + side, y + top + side});
  x += side;
  dc.TextOut(x, y, label);
  x += extent.x;
}

void Observation::DrawLegendLine(DeviceContext& dc, int& x, int y) {
  const std::string label = " " + KindText() + "  ";
  const DevicePoint extent = dc.GetTextExtent(label);
  // The sample line is 1/24 of the device width, so 1200 gives 50, and runs at half the label's
  // height.
  const int length = dc.DeviceWidth() / 24;
  dc.DrawLine({x, y + extent.y / 2}, {x + length, y + extent.y / 2}, CreatePen(dc, PS_SOLID));
  x += length;
  dc.TextOut(x, y, label);
  x += extent.x;
}

}  // namespace vesk
