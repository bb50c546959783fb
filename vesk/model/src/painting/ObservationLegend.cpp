// The legend symbols of observations, drawn in black into a box.
#include <vector>

#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

// Vertices in sixteenths of the box's width and fifteenths of its height.
void DrawBlackShape(DeviceContext& dc, const Rect& box, std::initializer_list<DevicePoint> steps) {
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  std::vector<DevicePoint> points;
  for (const DevicePoint& s : steps)
    points.push_back({box.left + s.x * w / 16, box.top + s.y * h / 15});
  const Colour black = PrintColour(dc, 0, 0, 0, 0);
  dc.DrawPolygon(points, Pen{black}, &black);
}

Rect Moved(const Rect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void DrawDistanceArrow(DeviceContext& dc, const Rect& box) {
  DrawBlackShape(dc, box, {{0, 6}, {10, 6}, {10, 3}, {16, 7}, {10, 11}, {10, 8}, {0, 8}});
}

void DrawDirectionArrow(DeviceContext& dc, const Rect& box) {
  DrawBlackShape(dc, box,
                 {{0, 13}, {10, 4}, {8, 2}, {16, 0}, {14, 8}, {12, 6}, {2, 15}, {0, 15}, {0, 14}});
}

// The distance arrow up right, the direction arrow down left, each in a box
// of 4/7 of the symbol's, three quarters of it apart: the pair fills the
// symbol's box and stays in it, so that symbols on lines one below the
// other never meet.
void DrawTripletSymbol(DeviceContext& dc, const Rect& box) {
  const int w = 4 * (box.right - box.left) / 7;
  const int h = 4 * (box.bottom - box.top) / 7;
  const Rect part{box.left, box.top, box.left + w, box.top + h};
  DrawDistanceArrow(dc, Moved(part, 3 * w / 4, 0));
  DrawDirectionArrow(dc, Moved(part, 0, 3 * h / 4));
}

}  // namespace

void DrawLegendSymbol(DeviceContext& dc, LegendSymbol symbol, const Rect& box) {
  switch (symbol) {
    case LegendSymbol::distance:
      DrawDistanceArrow(dc, box);
      return;
    case LegendSymbol::direction:
      DrawDirectionArrow(dc, box);
      return;
    case LegendSymbol::heightDifference:
      DrawBlackShape(dc, box,
                     {{8, 0},
                      {12, 4},
                      {9, 4},
                      {9, 11},
                      {12, 11},
                      {8, 15},
                      {4, 11},
                      {7, 11},
                      {7, 4},
                      {4, 4},
                      {8, 0}});
      return;
    case LegendSymbol::triplet:
      DrawTripletSymbol(dc, box);
      return;
    case LegendSymbol::relation: {
      dc.DrawEllipse(box, Pen{PrintColour(dc, 7, 0, 0, 0), 2}, nullptr);
      const int h = box.bottom - box.top;
      dc.DrawLine({box.left, box.top + 3 * h / 4}, {box.right, box.top + h / 4},
                  Pen{PrintColour(dc, 255, 0, 0, 0)});
      return;
    }
  }
}

void Distance::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::distance, box);
}

void Direction::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::direction, box);
}

void HeightDifference::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::heightDifference, box);
}

void Triplet::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::triplet, box);
}

void DirectionDistance::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::triplet, box);
}

void Relation::DrawLegendSymbol(DeviceContext& dc, const Rect& box) const {
  vesk::DrawLegendSymbol(dc, LegendSymbol::relation, box);
}

}  // namespace vesk
