// The vector symbols of objects, drawn into a rectangle (printouts, legends).
#include <vector>

#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

// Vertices given in steps of the rectangle's width / columns and height / rows.
std::vector<DevicePoint> Scaled(const Rect& r, int columns, int rows,
                                std::initializer_list<DevicePoint> steps) {
  std::vector<DevicePoint> points;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Multiplying before dividing keeps the fraction until the end: step 3 of 12 in a width of 17 is
  // 51 / 12 = 4, while 17 / 12 * 3 would give 3. The last step falls exactly on the right or
  // bottom edge.
  for (const DevicePoint& s : steps)
    points.push_back({r.left + s.x * w / columns, r.top + s.y * h / rows});
  return points;
}

Colour Colour3(const DeviceContext& dc, int red, int green, int blue) {
  return PrintColour(dc, red, green, blue, 0);
}

}  // namespace

// The fallback shape, a triangle with its apex at the top middle and no fill; Station, Point and
// ScaleBar bring their own.
void Object::DrawVectorSymbol(DeviceContext& dc, const Rect& r) const {
  const int middle = (r.left + r.right) / 2;
  const DevicePoint triangle[] = {{r.left, r.bottom}, {middle, r.top}, {r.right, r.bottom}};
  dc.DrawPolygon(triangle, Pen{Colour3(dc, 0, 0, 0)}, nullptr);
}

void Station::DrawVectorSymbol(DeviceContext& dc, const Rect& r) const {
  // An instrument on a tripod, in twelfths of the width and tenths of the height.
  const std::vector<DevicePoint> outline =
      Scaled(r, 12, 10, {{3, 0},   {9, 0},   {10, 1}, {10, 5}, {9, 6},  {7, 6}, {7, 7},
                         {12, 10}, {10, 10}, {7, 8},  {7, 10}, {5, 10}, {5, 8}, {2, 10},
                         {0, 10},  {5, 7},   {5, 6},  {3, 6},  {2, 5},  {2, 1}});
  const Colour green = Colour3(dc, 0, 255, 0);
  const Pen black{Colour3(dc, 0, 0, 0)};
  dc.DrawPolygon(outline, black, &green);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const Colour background = dc.GetBkColor();
  // Drawn after the body, which would otherwise cover it, and filled with the background colour to
  // look like a hole. The right side is measured back from r.right so both margins are cut alike:
  // a width of 17 leaves 5 on each side.
  dc.DrawEllipse({r.left + 4 * w / 12, r.top + h / 10, r.right - 4 * w / 12, r.top + 5 * h / 10},
                 black, &background);
}

void Point::DrawVectorSymbol(DeviceContext& dc, const Rect& r) const {
  // The ring comes first, so the filled cross drawn later covers it where the arms reach the rim.
  dc.DrawEllipse({r.left, r.top, r.right + 1, r.bottom + 1}, Pen{Colour3(dc, 7, 0, 0), 2}, nullptr);
  // The cross: its vertical arm from 5/11 to 6/11 of the width, its horizontal
  // arm from 4/9 to 5/9 of the height.
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // A box 22 wide and 18 high gives arms from 10 to 12 across and from 8 to 10 down.
  const int x1 = r.left + 5 * w / 11;
  const int x2 = r.left + 6 * w / 11;
  const int y1 = r.top + 4 * h / 9;
  const int y2 = r.top + 5 * h / 9;
  const DevicePoint cross[] = {{x1, r.top},   {x2, r.top},  {x2, y1},       {r.right, y1},
                               {r.right, y2}, {x2, y2},     {x2, r.bottom}, {x1, r.bottom},
                               {x1, y2},      {r.left, y2}, {r.left, y1},   {x1, y1}};
  const Colour background = dc.GetBkColor();
  dc.DrawPolygon(cross, Pen{Colour3(dc, 255, 0, 0)}, &background);
  // The centre tells the state: a fully fixed point gets a blue block over the crossing, another
  // one a single red pixel. This must follow the cross, whose fill would wipe it out.
  if (IsFullyFixed())
    dc.FillRect({x1, y1, x2 + 2, y2 + 2}, Colour3(dc, 0, 0, 255));
  else
    dc.SetPixel({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, Colour3(dc, 255, 0, 0));
}

void ScaleBar::DrawVectorSymbol(DeviceContext& dc, const Rect& r) const {
  // A stand below the middle of the bar, in nineteenths and ninths.
  const std::vector<DevicePoint> stand = Scaled(r, 19, 9,
                                                {{9, 4},
                                                 {10, 4},
                                                 {10, 6},
                                                 {13, 9},
                                                 {12, 9},
                                                 {10, 7},
                                                 {10, 9},
                                                 {9, 9},
                                                 {9, 7},
                                                 {7, 9},
                                                 {6, 9},
                                                 {9, 6},
                                                 {9, 5},
                                                 {9, 4}});
  const Pen black{Colour3(dc, 0, 0, 0)};
  dc.DrawPolygon(stand, black, nullptr);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const int top = r.top + h / 9;
  const int bottom = r.top + 4 * h / 9;
  // The ends take steps 0 to 5 and 14 to 19 of the width, and their lower edge, at 4/9 of the
  // height, is level with the top of the stand.
  const int endWidth = 5 * w / 19;
  const Colour yellow = Colour3(dc, 255, 255, 0);
  const Pen border{Colour3(dc, 255, 0, 0), dc.IsPrinting() ? 2 : 1};
  // Counting the second end back from r.right puts its outer edge on the box's edge whatever the
  // division drops: a width of 40 gives endWidth 10 and a start at 30.
  for (const int left : {r.left, r.right - endWidth}) {
    const DevicePoint end[] = {
        {left, top}, {left + endWidth, top}, {left + endWidth, bottom}, {left, bottom}};
    dc.DrawPolygon(end, border, &yellow);
  }
}

}  // namespace vesk
