#pragma once

#include <array>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/painting/Colour.h"

struct IBrevic;

namespace vesk {

class Archive;
class DeviceContext;

// sin(index x 15 degrees), index taken modulo 24: the table that error
// ellipses and arcs are drawn with.
double ItemSine(int index);

// Error ellipses of one adjustment, per view plane 0 (X-Y), 1 (X-Z), 2 (Y-Z):
// semi-axes in metres, the major axis's bearing in gon, and the standard
// deviations of X1, X2, X3.
struct ErrorEllipses {
  // The closed outline of a plane's ellipse: 25 device points, the last equal
  // to the first.
  using Outline = std::array<DevicePoint, 25>;
  // The ends of the plane's minor axis, then of its major axis.
  using AxisEnds = std::array<DevicePoint, 4>;

  // Everything but `reserved`.
  void Clear();
  // The semi-axes and standard deviations times `factor` (a change of the
  // length unit); the bearings stay.
  void ScaleLengths(double factor);
  // Whether no axis and no standard deviation is set: a fixed point's, or
  // one never calculated.
  bool IsEmpty() const;
  // Takes the figures of an "ErrorEllipse" record: "Major12" .. "Phi23" (the
  // bearings in radians, kept in gon) and "sx1" .. "sx3". A missing field
  // leaves its value; true when all twelve were there. A field that does not
  // convert throws com::ComError and changes nothing.
  bool ReadFromItem(IBrevic* record);
  // The plane's ellipse and its two axes centred at device (x, y), magnified
  // by the block's ellipse scale. An ellipse without axes draws nothing;
  // others raise the drawn maxima.
  void Draw(DeviceContext& dc, int x, int y, int plane, Colour colour) const;
  // The outline Draw draws, for `scale` device units per metre along x and y.
  Outline OutlineAt(int x, int y, int plane, DPoint scale) const;
  // The axes' ends Draw draws, at the same scale.
  AxisEnds AxisEndsAt(int x, int y, int plane, DPoint scale) const;
  // The scale bar of the longest axis drawn and its text at (x, y); x moves
  // past what is drawn.
  static void DrawLegend(DeviceContext& dc, int& x, int y, Colour colour);
  // The largest semi-axes drawn so far in this process.
  static double DrawnMaxMajor();
  static double DrawnMaxMinor();
  static void ResetDrawnMaxima();
  // Major, minor and phi of the three planes; then sx (from version 8) and
  // the trailing int (from version 14).
  void Serialize(Archive& ar);

  double major[3] = {};
  double minor[3] = {};
  double phi[3] = {};
  double sx[3] = {};
  // Stored and copied; nothing reads it.
  int reserved = 0;

private:
  // The cosine and sine of the bearing Draw drew last, kept for the next
  // picture (they cost more than the rest of the axes' ends) and taken only
  // while the bearing is that one. An item is drawn on one thread at a time.
  struct Turn {
    bool kept = false;
    double bearing = 0.0;
    double cosine = 1.0;
    double sine = 0.0;
  };
  const Turn& TurnOf(double bearing) const;
  mutable Turn drawnTurn_;
};

}  // namespace vesk
