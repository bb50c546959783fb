/*
 * Reads, draws and explains the error ellipses of a point in the three coordinate planes.
 * ReadFromItem fills the semi-axes and bearings, and Draw scales them to pixels and adds the two
 * axes and the outline. Draw also raises process-wide maxima, from which DrawLegend sizes its bar,
 * so the legend belongs after the ellipses and ResetDrawnMaxima before a fresh count.
 */
#include "vesk/model/ErrorEllipses.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

#include "data_util/FieldAccess.h"
#include "vesk/model/AngleMath.h"
#include "vesk/model/ApplicationResources.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/DeviceContext.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/ItemTexts.h"
#include "vesk/model/ParameterBlock.h"
#include "vesk/model/PlayGround.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Raised by every thread that records part of a picture.
std::atomic<double> drawnMaxMajor = 0.0;
std::atomic<double> drawnMaxMinor = 0.0;

// A failed exchange reloads the value seen, so the loop ends as soon as another thread has stored
// something at least as large.
void Raise(std::atomic<double>& maximum, double value) {
  double seen = maximum.load(std::memory_order_relaxed);
  while (value > seen && !maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

int Truncate(double v) { return static_cast<int>(std::trunc(v)); }

// Device pixels per millimetre of the current frame, or of a 96-dpi screen.
DPoint FramePixelsPerMm() {
  const CVeskDoc* document = GetCurrentDocument();
  if (const PlayGround* frame = document ? document->GetPlayGround() : nullptr)
    return frame->GetPixelsPerMm();
  return {96.0 / 25.4, 96.0 / 25.4};
}


}  // namespace

// Wraps any index into 0 to 23, negative ones too: -1 gives 23.
double ItemSine(int index) { return SineTable()[((index % 24) + 24) % 24]; }

void ErrorEllipses::Clear() {
  for (double* values : {major, minor, phi, sx}) std::fill(values, values + 3, 0.0);
}

bool ErrorEllipses::ReadFromItem(IBrevic* record) {
  static constexpr std::string_view planes[3] = {"12", "13", "23"};
  static constexpr std::string_view deviations[3] = {"sx1", "sx2", "sx3"};
  ErrorEllipses read = *this;
  bool complete = true;
  const auto take = [&](std::string_view key, double& value) {
    // The read stands before the && so that a missing field does not keep the later ones from
    // being read.
    complete = GetFieldDouble(record, key, value) && complete;
  };
  for (std::size_t p = 0; p < 3; ++p) {
    take("Major" + std::string(planes[p]), read.major[p]);
    take("Minor" + std::string(planes[p]), read.minor[p]);
    double bearing = 0.0;
    // Bearings arrive in radians and are kept in gons, 400 to the circle: pi / 2 becomes 100.
    if (GetFieldDouble(record, "Phi" + std::string(planes[p]), bearing))
      read.phi[p] = bearing * 200.0 / std::numbers::pi;
    else
      complete = false;
  }
  for (std::size_t axis = 0; axis < 3; ++axis) take(deviations[axis], read.sx[axis]);
  *this = read;
  return complete;
}

// The plane must be 0 to 2; Draw checks that before it calls.
ErrorEllipses::Outline ErrorEllipses::OutlineAt(int x, int y, int plane, DPoint scale) const {
  const double a = major[plane];
  const double b = minor[plane];
  const double angle = phi[plane] * std::numbers::pi / 200.0;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  Outline outline;
  // The table has 24 steps to the turn, so six steps on from a sine is the cosine. Point 24 wraps
  // to point 0 and closes the outline.
  for (int i = 0; i < 25; ++i) {
    const double cosine = ItemSine(i + 6);
    const double sine = ItemSine(i);
    outline[i] = {Truncate(x + (c * a * cosine + s * b * sine) * scale.x),
                  Truncate(y + (-s * a * cosine + c * b * sine) * scale.y)};
  }
  return outline;
}

void ErrorEllipses::Draw(DeviceContext& dc, int x, int y, int plane, Colour colour) const {
  if (plane < 0 || plane > 2) return;
  const double a = major[plane];
  const double b = minor[plane];
  // An ellipse with no extent draws nothing and leaves the maxima alone.
  if (a == 0.0 && b == 0.0) return;
  // The maxima take the unscaled semi-axes, so the legend can state a true length.
  Raise(drawnMaxMajor, a);
  Raise(drawnMaxMinor, b);

  const double magnification = CurrentParameterBlock().ellipseScale;
  const DPoint perMm = FramePixelsPerMm();
  const DPoint scale{magnification * perMm.x, magnification * perMm.y};
  const double angle = phi[plane] * std::numbers::pi / 200.0;
  const Pen pen{PrintColour(dc, 0, 0, 0, colour)};
  // The direction counts from the y axis towards x. The minor axis lies along the bearing and the
  // major one a quarter turn from it, so the ends meet outline points 0, 6, 12 and 18, up to
  // truncation.
  const auto at = [&](double direction, double length) {
    return DevicePoint{Truncate(x + std::sin(direction) * length * scale.x),
                       Truncate(y + std::cos(direction) * length * scale.y)};
  };
  constexpr double pi = std::numbers::pi;
  dc.DrawLine(at(angle, b), at(angle + pi, b), pen);
  dc.DrawLine(at(angle + 3 * pi / 2, a), at(angle + pi / 2, a), pen);
  const Outline outline = OutlineAt(x, y, plane, scale);
  dc.DrawPolyline(outline, pen);
}

void ErrorEllipses::DrawLegend(DeviceContext& dc, int& x, int y, Colour colour) {
  const ParameterBlock& block = CurrentParameterBlock();
  // Doubled because the maxima are semi-axes: a largest one of 0.01 gives a bar for 0.02.
  const double longest = 2.0 * std::max(drawnMaxMajor.load(), drawnMaxMinor.load());
  char number[64];
  std::snprintf(number, sizeof number, "%-15.6lf", longest);
  const std::string length = std::string(number) + " " + LengthUnitName(block.lengthUnit);
  const std::string text = "  " + FormatModelString(vesk_resources::IDS_ELLIPSE_LEGEND, {length});

  const int h = dc.GetTextExtent(text).y;
  const Pen pen{PrintColour(dc, 0, 0, 0, colour)};
  const int end = x + Truncate(std::floor(FramePixelsPerMm().x) * block.ellipseScale * longest);
  // The end ticks span the middle half of the text height, and the bar runs through its centre.
  for (const int tick : {x, end}) dc.DrawLine({tick, y + h / 4}, {tick, y + 3 * h / 4}, pen);
  dc.DrawLine({x, y + h / 2}, {end, y + h / 2}, pen);
  dc.TextOut(end, y, text);
  // Moves the caller's x past the text, so that whatever follows can go on from there.
  x = end + dc.GetTextExtent(text).x;
}

double ErrorEllipses::DrawnMaxMajor() { return drawnMaxMajor; }

double ErrorEllipses::DrawnMaxMinor() { return drawnMaxMinor; }

void ErrorEllipses::ResetDrawnMaxima() {
  drawnMaxMajor = 0.0;
  drawnMaxMinor = 0.0;
}

}  // namespace vesk
