/*
 * Turns the frame's map mode, resolution, axis zooms and margins into the scale and origin of a
 * plane, and fits sizes to a target. Scale, signs and origin are computed afresh from the fields
 * on each call, so a changed mode or resolution takes effect at once.
 */
#include "vesk/model/PlayGround.h"

#include <cmath>

#include "shared/stdstring.h"
#include "shared/util_text.h"

namespace vesk {

const RuntimeClass PlayGround::classInfo{"PlayGround", &VeskObject::classInfo};

double PlayGround::GetAxisDefault(int axis) const {
  return axis >= 0 && axis < 3 ? boundary[axis].axisDefault : 0.0;
}

int PlayGround::SetMapMode(DeviceContext& dc, int mode) {
  mapMode = mode == 0 ? MM_TEXT : mode;
  dc.SetMapMode(mapMode);
  return mapMode;
}

void PlayGround::SetDeviceResolution(const DeviceContext& dc) {
  pixelsPerMmX = dc.PixelsPerMmX();
  pixelsPerMmY = dc.PixelsPerMmY();
  resolutionKnown = true;
}

void PlayGround::SetFitTargetSize(int cx, int cy) {
  fitTargetSize = {cx, cy};
  fitActive = cx != 0 || cy != 0;
}

// The sign of each factor tells which way the axis runs on the device: in the text, isotropic and
// anisotropic modes y is negated.
DPoint PlayGround::GetDeviceScale(int plane) const {
  double kx = 1.0;
  double ky = 1.0;
  if (mapMode == MM_TEXT || mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) {
    ky = -1.0;
  } else if (mapMode == MM_HIMETRIC) {
    kx = ky = 10.0;
  }
  return {kx * pixelsPerMmX * axisZoom[HorzAxis(plane)],
          ky * pixelsPerMmY * axisZoom[VertAxis(plane)]};
}

DevicePoint PlayGround::GetAxisSigns(int plane) const {
  const DPoint s = GetDeviceScale(plane);
  return {s.x < 0 ? -1 : 1, s.y < 0 ? 1 : -1};
}

DPoint PlayGround::GetMarginPixels() const {
  return {marginX * pixelsPerMmX, marginY * pixelsPerMmY};
}

// The signs cancel those of the scale, so the margin always widens the view: with a vertical scale
// of -4 and a margin of 20 pixels, the origin lies 5 units above the vertical maximum.
DPoint PlayGround::GetOrigin(int plane) const {
  const DPoint s = GetDeviceScale(plane);
  const DevicePoint g = GetAxisSigns(plane);
  const DPoint m = GetMarginPixels();
  return {GetHorzMin(plane) - g.x * m.x / s.x, GetVertMax(plane) - g.y * m.y / s.y};
}

std::string PlayGround::FormatCoordinate(double value) {
  CStdString text;
  text.Format("%-15.3lf", value);
  return Trim(text);
}

std::string PlayGround::FormatCoordinatePair(double h, double v) {
  return "( " + FormatCoordinate(h) + " ; " + FormatCoordinate(v) + " )";
}

// Takes the smaller of the two ratios so that the whole source fits: 200 x 100 into 400 x 100
// compares 100 with 200 and gives 1.0, not 2.0. The product is formed in long long because it
// could overflow an int.
double PlayGround::GetFitFactor() const {
  const DevicePoint target = fitTargetSize;
  const DevicePoint source = fitSourceSize;
  if (!fitActive || source.x == 0 || source.y == 0) return 1.0;
  if (target.y < static_cast<long long>(source.y) * target.x / source.x)
    return static_cast<double>(target.y) / source.y;
  return static_cast<double>(target.x) / source.x;
}

void PlayGround::ApplyFitFactor(int& x, int& y, int) const {
  if (!fitActive) return;
  const double f = GetFitFactor();
  x = static_cast<int>(std::trunc(x * f));
  y = static_cast<int>(std::trunc(y * f));
}

}  // namespace vesk
