#include "vesk/model/document/PlayGround.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "shared/stdstring.h"
#include "shared/util_text.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/Location.h"

namespace vesk {
namespace {

// Mantissa and decimal exponent of a positive value as "%-6.3e" shows it.
void ScientificParts(double value, double& mantissa, int& exponent) {
  CStdString text;
  text.Format("%-6.3e", value);
  const std::string shown = Trim(text);
  const std::size_t marker = shown.find_first_of("eE");
  mantissa = value;
  exponent = 0;
  if (marker == std::string::npos) return;
  std::from_chars(shown.data(), shown.data() + marker, mantissa);
  std::size_t digits = shown.size();
  while (digits > marker + 1 && shown[digits - 1] >= '0' && shown[digits - 1] <= '9') --digits;
  std::from_chars(shown.data() + digits, shown.data() + shown.size(), exponent);
  if (marker + 1 < shown.size() && shown[marker + 1] == '-') exponent = -exponent;
}

}  // namespace

const RuntimeClass PlayGround::classInfo{"PlayGround", &VeskObject::classInfo, 14,
                                         &CreateObject<PlayGround>};

void PlayGround::Serialize(Archive& ar) {
  ar.SetFileVersion();
  ParameterBlock::Serialize(ar);
  VeskObject::Serialize(ar);
}

void PlayGround::CopyParameters(const PlayGround& source) {
  static_cast<ParameterBlock&>(*this) = static_cast<const ParameterBlock&>(source);
}

std::unique_ptr<PlayGround> PlayGround::Clone() const {
  return std::make_unique<PlayGround>(static_cast<const ParameterBlock&>(*this));
}

DPoint PlayGround::GetPlaneScale(int plane) const {
  return {axisZoom[HorzAxis(plane)], axisZoom[VertAxis(plane)]};
}

void PlayGround::SetPlaneScale(double horizontal, double vertical, int plane) {
  axisZoom[HorzAxis(plane)] = horizontal;
  axisZoom[VertAxis(plane)] = vertical;
}

double PlayGround::GetAxisDefault(int axis) const {
  return axis >= 0 && axis < 3 ? boundary[axis].axisDefault : 0.0;
}

void PlayGround::SetHorzMin(double value, int plane) {
  GetHorzMax(plane) = value + GetHorzRange(plane);
  GetHorzMin(plane) = value;
}

void PlayGround::SetVertMin(double value, int plane) {
  GetVertMax(plane) = value + GetVertRange(plane);
  GetVertMin(plane) = value;
}

void PlayGround::SetHorzSpan(double width, int plane) {
  SetSpan(GetHorzMin(plane), GetHorzMax(plane), width);
}

void PlayGround::SetVertSpan(double width, int plane) {
  SetSpan(GetVertMin(plane), GetVertMax(plane), width);
}

void PlayGround::SetSpan(double& minimum, double& maximum, double width) {
  if (!(width > 0.0) || !std::isfinite(width)) return;
  const double a = minimum;
  const double b = maximum;
  double u = 1.0;  // a range 0..0 grows upward, as one from 0 does
  if (b < 0.0)
    u = b / width;
  else if (a > 0.0)
    u = a / width + 1.0;
  else if (b > a)
    u = b / (b - a);
  minimum = (u - 1.0) * width;
  maximum = u * width;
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

DPoint PlayGround::GetOrigin(int plane) const {
  const DPoint s = GetDeviceScale(plane);
  const DevicePoint g = GetAxisSigns(plane);
  const DPoint m = GetMarginPixels();
  return {GetHorzMin(plane) - g.x * m.x / s.x, GetVertMax(plane) - g.y * m.y / s.y};
}

PlaneMapping PlayGround::MappingOf(int plane) const {
  return {GetOrigin(plane), GetDeviceScale(plane), fitActive, fitActive ? GetFitFactor() : 1.0};
}

DevicePoint PlayGround::ToDevice(double h, double v, int plane) const { return MappingOf(plane).Map(h, v); }

DPoint PlayGround::FromDevice(int x, int y, int plane) const {
  const DPoint origin = GetOrigin(plane);
  const DPoint scale = GetDeviceScale(plane);
  return {x / scale.x + origin.x, y / scale.y + origin.y};
}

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
  x = TruncateToInt(x * f);
  y = TruncateToInt(y * f);
}

DevicePoint PlayGround::GetLogicalExtent(int plane) const {
  const DPoint s = GetDeviceScale(plane);
  const DPoint m = GetMarginPixels();
  return {TruncateToInt(std::abs(GetHorzRange(plane) * s.x) + 2.0 * m.x),
          TruncateToInt(std::abs(GetVertRange(plane) * s.y) + 2.0 * m.y)};
}

Rect PlayGround::GetDeviceRect(int plane) const {
  const DPoint m = GetMarginPixels();
  const DevicePoint extent = GetLogicalExtent(plane);
  const DevicePoint g = GetAxisSigns(plane);
  DevicePoint topLeft{TruncateToInt(m.x) * g.x, TruncateToInt(m.y) * g.y};
  DevicePoint bottomRight{extent.x * g.x, extent.y * g.y};
  ApplyFitFactor(topLeft.x, topLeft.y, plane);
  ApplyFitFactor(bottomRight.x, bottomRight.y, plane);
  return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

bool PlayGround::FitScale(int oldCx, int oldCy, int newCx, int newCy, int plane, int mode,
                          DPoint& out) const {
  if (oldCx < 1 || oldCy < 1 || newCx < 1 || newCy < 1) return false;
  const DPoint zoom = GetPlaneScale(plane);
  const DPoint fit{zoom.x * newCx / oldCx, zoom.y * newCy / oldCy};
  if (mode == 1) {
    out = fit;
  } else {
    // One zoom for both axes, the one that leaves the picture whole in the
    // direction it fills first.
    out.x = out.y = std::min(fit.x, fit.y);
  }
  return true;
}

bool PlayGround::ComputeAxisTicks(bool horizontal, double& step, double& first, double& last,
                                  int plane) const {
  const double a = horizontal ? GetHorzMin(plane) : GetVertMin(plane);
  const double b = horizontal ? GetHorzMax(plane) : GetVertMax(plane);
  const double r = b - a;
  step = 0.0;
  first = a;
  last = b;
  if (!(r > 0.0) || !std::isfinite(r)) return false;
  double mantissa = 0.0;
  int exponent = 0;
  ScientificParts(r, mantissa, exponent);
  for (int i = 0; i <= 5; ++i) {
    step = std::floor(mantissa / 5.0 * std::pow(10.0, i) + 0.5) * std::pow(10.0, exponent - i);
    if (step >= r / 5.0) break;
  }
  if (!(step > 0.0) || !std::isfinite(step)) {
    step = 0.0;
    return false;
  }
  first = std::trunc(a / step) * step;
  if (first - a < step / 10.0) first += step;
  last = b - step / 10.0;
  return true;
}

std::vector<double> PlayGround::AxisTicks(bool horizontal, int plane) const {
  double step = 0.0;
  double first = 0.0;
  double last = 0.0;
  std::vector<double> ticks;
  if (!ComputeAxisTicks(horizontal, step, first, last, plane)) return ticks;
  // Counted from the first tick, so that a step below the resolution of the
  // values still ends the loop.
  for (int k = 0;; ++k) {
    const double value = first + k * step;
    if (!(value < last)) break;
    ticks.push_back(value);
  }
  return ticks;
}

void PlayGround::DrawFrame(DeviceContext& dc, int plane) {
  const bool withTicks = dc.IsPrinting() && tickMarks != 0;
  const Pen pen{Rgb(0, 0, 0), 1, withTicks ? PS_SOLID : PS_DASHDOTDOT};
  const Rect r = GetDeviceRect(plane);
  const DevicePoint corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  const Colour fill = dc.GetBkColor();
  dc.DrawPolygon(corners, pen, &fill);
  if (withTicks) DrawAxes(dc, plane);
}

void PlayGround::DrawAxes(DeviceContext& dc, int plane) {
  const Pen pen{Rgb(0, 0, 0), 1, PS_SOLID};
  int t = TruncateToInt(LineWidthFor(dc));
  if (dc.IsPrinting()) t = std::abs(dc.DPtoLPSize({3 * t, 3 * t}).x);
  const DevicePoint g = GetAxisSigns(plane);
  for (const double x : AxisTicks(true, plane)) {
    const DevicePoint p = ToDevice(x, GetVertMin(plane), plane);
    dc.DrawLine(p, {p.x, p.y - g.y * t}, pen);
    // Above the tick's end, as the vertical axis's labels stand beside theirs.
    Location(*this, x, GetVertMin(plane), plane).DrawHorzTickLabel(dc, plane, 3 * t / 2);
    const DevicePoint q = ToDevice(x, GetVertMax(plane), plane);
    dc.DrawLine(q, {q.x, q.y + g.y * t}, pen);
  }
  for (const double y : AxisTicks(false, plane)) {
    const DevicePoint p = ToDevice(GetHorzMin(plane), y, plane);
    dc.DrawLine(p, {p.x + g.x * t, p.y}, pen);
    Location(*this, GetHorzMin(plane), y, plane)
        .DrawVertTickLabel(dc, plane, 3 * t / 2);
    const DevicePoint q = ToDevice(GetHorzMax(plane), y, plane);
    dc.DrawLine(q, {q.x - g.x * t, q.y}, pen);
  }
}

std::string PlayGround::FormatCoordinate(double value) {
  CStdString text;
  text.Format("%-15.3lf", value);
  return Trim(text);
}

std::string PlayGround::FormatCoordinatePair(double h, double v) {
  return "( " + FormatCoordinate(h) + " ; " + FormatCoordinate(v) + " )";
}

}  // namespace vesk
