#include "vesk/model/calculation/ErrorEllipses.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/painting/AngleMath.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Raised by every thread that records part of a picture.
std::atomic<double> drawnMaxMajor = 0.0;
std::atomic<double> drawnMaxMinor = 0.0;

void Raise(std::atomic<double>& maximum, double value) {
  double seen = maximum.load(std::memory_order_relaxed);
  while (value > seen && !maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

// The conversion itself truncates toward zero: std::trunc before it changed
// no value and cost every point of every outline a sequence of its own.
int Truncate(double v) { return static_cast<int>(v); }

// A semi-axis as drawn: at most 2^28 device units, which no window comes
// near, so that every point of a long thin ellipse stays a number of device
// units the drawing can take; the part in sight is drawn as it is.
double DrawnLength(double length, DPoint scale) {
  const double reach = 0x1p28 / std::max(std::fabs(scale.x), std::fabs(scale.y));
  return std::min(length, reach);
}

// Device pixels per millimetre that ellipses and their legend are magnified
// to: the paper's when printing, since a printed drawing is laid out in screen
// pixels and only its positions are fitted to the page; else the current
// frame's, or a 96-dpi screen's.
DPoint EllipsePixelsPerMm(const DeviceContext& dc) {
  if (dc.IsPrinting()) return {dc.PixelsPerMmX(), dc.PixelsPerMmY()};
  const CVeskDoc* document = GetCurrentDocument();
  if (const PlayGround* frame = document ? document->GetPlayGround() : nullptr)
    return frame->GetPixelsPerMm();
  return {96.0 / 25.4, 96.0 / 25.4};
}

// The points of the unit circle an outline passes, (cos, sin) of every 15
// degrees from 0 to 360 (both ends), taken from the table once: an outline
// is drawn for every object in every frame.
struct UnitPoint {
  double cosine;
  double sine;
};
const std::array<UnitPoint, 25>& UnitOutline() {
  static const std::array<UnitPoint, 25> points = [] {
    std::array<UnitPoint, 25> made{};
    for (int i = 0; i < 25; ++i) made[i] = {ItemSine(i + 6), ItemSine(i)};
    return made;
  }();
  return points;
}

// The points of the outline of semi-axes a and b whose major axis has cosine
// c and sine s, one at a time: the products that every point shares are taken
// once (the same operations on the same values as taking them per point).
class OutlinePoints {
public:
  OutlinePoints(int x, int y, double a, double b, double c, double s, DPoint scale)
      : x_(x), y_(y), ca_(c * a), sb_(s * b), minusSa_(-s * a), cb_(c * b), scale_(scale), unit_(UnitOutline()) {}
  DevicePoint operator()(std::size_t i) const {
    const UnitPoint u = unit_[i];
    return {Truncate(x_ + (ca_ * u.cosine + sb_ * u.sine) * scale_.x),
            Truncate(y_ + (minusSa_ * u.cosine + cb_ * u.sine) * scale_.y)};
  }

private:
  int x_, y_;
  double ca_, sb_, minusSa_, cb_;
  DPoint scale_;
  const std::array<UnitPoint, 25>& unit_;
};

ErrorEllipses::Outline OutlineOf(int x, int y, double a, double b, double c, double s, DPoint scale) {
  ErrorEllipses::Outline outline;
  const OutlinePoints point(x, y, a, b, c, s, scale);
  for (std::size_t i = 0; i < outline.size(); ++i) outline[i] = point(i);
  return outline;
}

// The minor axis's ends, then the major axis's, for the bearing `angle` of
// cosine c and sine s. The quarter and half turns from the bearing take their
// sines by the angle-sum identities: each differs from the library's sine of
// the turned angle by a few units in the last place, which changes a
// truncated coordinate only next to an integer; there the turned angle's own
// sine is taken, as the ends were always found.
ErrorEllipses::AxisEnds AxisEndsOf(int x, int y, double a, double b, double angle, double c, double s,
                                   DPoint scale) {
  constexpr double pi = std::numbers::pi;
  // Far above those few units for every coordinate of this ellipse.
  const double reach = std::max(std::fabs(a), std::fabs(b)) * std::max(std::fabs(scale.x), std::fabs(scale.y));
  const double centre = std::max(std::fabs(static_cast<double>(x)), std::fabs(static_cast<double>(y)));
  const double margin = 0x1p-30 * (1.0 + centre + reach) * (6.0 + std::fabs(angle));
  const auto coordinate = [margin](int at, double sine, double length, double scale, double direction,
                                   auto exact) {
    const double v = at + sine * length * scale;
    if (std::fabs(v) < 0x1p30) {
      const double fraction = std::fabs(v - static_cast<double>(Truncate(v)));
      if (fraction > margin && fraction < 1.0 - margin) return Truncate(v);
    }
    return Truncate(at + exact(direction) * length * scale);
  };
  const auto sine = [](double direction) { return std::sin(direction); };
  const auto cosine = [](double direction) { return std::cos(direction); };
  const auto end = [&](double endSine, double endCosine, double length, double direction) {
    return DevicePoint{coordinate(x, endSine, length, scale.x, direction, sine),
                       coordinate(y, endCosine, length, scale.y, direction, cosine)};
  };
  return {DevicePoint{Truncate(x + s * b * scale.x), Truncate(y + c * b * scale.y)},
          end(-s, -c, b, angle + pi), end(-c, s, a, angle + 3 * pi / 2), end(c, -s, a, angle + pi / 2)};
}

}  // namespace

double ItemSine(int index) { return SineTable()[((index % 24) + 24) % 24]; }

void ErrorEllipses::Clear() {
  for (double* values : {major, minor, phi, sx}) std::fill(values, values + 3, 0.0);
}

void ErrorEllipses::ScaleLengths(double factor) {
  for (double* values : {major, minor, sx})
    for (int plane = 0; plane < 3; ++plane) values[plane] *= factor;
}

bool ErrorEllipses::IsEmpty() const {
  const auto zero = [](const double (&values)[3]) {
    return std::all_of(std::begin(values), std::end(values), [](double value) { return value == 0.0; });
  };
  return zero(major) && zero(minor) && zero(sx);
}

bool ErrorEllipses::ReadFromItem(IBrevic* record) {
  // A calculation reads these twelve fields of every object: their keys are
  // made once, and a present field is found with one look-up.
  static const std::array<com::ComBSTR, 12> keys = {
      com::ComBSTR("Major12"), com::ComBSTR("Minor12"), com::ComBSTR("Phi12"),
      com::ComBSTR("Major13"), com::ComBSTR("Minor13"), com::ComBSTR("Phi13"),
      com::ComBSTR("Major23"), com::ComBSTR("Minor23"), com::ComBSTR("Phi23"),
      com::ComBSTR("sx1"),     com::ComBSTR("sx2"),     com::ComBSTR("sx3")};
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  ErrorEllipses read = *this;
  double* const targets[12] = {&read.major[0], &read.minor[0], &read.phi[0], &read.major[1],
                               &read.minor[1], &read.phi[1],   &read.major[2], &read.minor[2],
                               &read.phi[2],   &read.sx[0],    &read.sx[1],    &read.sx[2]};
  bool complete = true;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    com::ComVariant value;
    com::check(record->get_Field(keys[k], value.put()), IID_IBrevic);
    if (value.vt == VT_ERROR) {
      // Missing, or a stored error value, which does not convert.
      LONG exists = 0;
      com::check(record->ExistsField(keys[k], &exists), IID_IBrevic);
      if (!exists) {
        complete = false;
        continue;
      }
    }
    const double figure = value.vt == VT_R8 ? value.dblVal : value.as(VT_R8).dblVal;
    // Bearings come in radians and are kept in gon.
    *targets[k] = k % 3 == 2 && k < 9 ? figure * 200.0 / std::numbers::pi : figure;
  }
  *this = read;
  return complete;
}

ErrorEllipses::Outline ErrorEllipses::OutlineAt(int x, int y, int plane, DPoint scale) const {
  const double angle = phi[plane] * std::numbers::pi / 200.0;
  return OutlineOf(x, y, DrawnLength(major[plane], scale), DrawnLength(minor[plane], scale), std::cos(angle),
                   std::sin(angle), scale);
}

ErrorEllipses::AxisEnds ErrorEllipses::AxisEndsAt(int x, int y, int plane, DPoint scale) const {
  const double angle = phi[plane] * std::numbers::pi / 200.0;
  return AxisEndsOf(x, y, DrawnLength(major[plane], scale), DrawnLength(minor[plane], scale), angle,
                    std::cos(angle), std::sin(angle), scale);
}

const ErrorEllipses::Turn& ErrorEllipses::TurnOf(double bearing) const {
  // Compared bit for bit: the same bits give the same sines.
  if (!drawnTurn_.kept || std::bit_cast<std::uint64_t>(bearing) != std::bit_cast<std::uint64_t>(drawnTurn_.bearing)) {
    const double angle = bearing * std::numbers::pi / 200.0;
    drawnTurn_ = {true, bearing, std::cos(angle), std::sin(angle)};
  }
  return drawnTurn_;
}

void ErrorEllipses::Draw(DeviceContext& dc, int x, int y, int plane, Colour colour) const {
  if (plane < 0 || plane > 2) return;
  const double a = major[plane];
  const double b = minor[plane];
  if (a == 0.0 && b == 0.0) return;
  Raise(drawnMaxMajor, a);
  Raise(drawnMaxMinor, b);

  const double magnification = CurrentParameterBlock().ellipseScale;
  const DPoint perMm = EllipsePixelsPerMm(dc);
  const DPoint scale{magnification * perMm.x, magnification * perMm.y};
  const double drawnA = DrawnLength(a, scale);
  const double drawnB = DrawnLength(b, scale);
  const double angle = phi[plane] * std::numbers::pi / 200.0;
  // The bearing's sine and cosine serve the axes' ends and the outline alike.
  const Turn& turn = TurnOf(phi[plane]);
  const double c = turn.cosine;
  const double s = turn.sine;
  const Pen pen{PrintColour(dc, 0, 0, 0, colour)};
  dc.DrawLines(AxisEndsOf(x, y, drawnA, drawnB, angle, c, s, scale), pen);
  // Made straight into the recording, not built apart and copied.
  const Outline::size_type points = std::tuple_size_v<Outline>;
  const OutlinePoints point(x, y, drawnA, drawnB, c, s, scale);
  dc.DrawPolylineOf(static_cast<int>(points), pen, [&point](int i) { return point(static_cast<std::size_t>(i)); });
}

void ErrorEllipses::DrawLegend(DeviceContext& dc, int& x, int y, Colour colour) {
  const ParameterBlock& block = CurrentParameterBlock();
  const double longest = 2.0 * std::max(drawnMaxMajor.load(), drawnMaxMinor.load());
  char number[64];
  std::snprintf(number, sizeof number, "%-15.6lf", longest);
  const std::string length = std::string(number) + " " + LengthUnitName(block.lengthUnit);
  const std::string text = "  " + FormatModelString(vesk_resources::IDS_ELLIPSE_LEGEND, {length});

  const int h = dc.GetTextExtent(text).y;
  const Pen pen{PrintColour(dc, 0, 0, 0, colour)};
  // The bar is as long as the longest axis is drawn.
  const int end = x + Truncate(std::min(EllipsePixelsPerMm(dc).x * block.ellipseScale * longest, 0x1p28));
  for (const int tick : {x, end}) dc.DrawLine({tick, y + h / 4}, {tick, y + 3 * h / 4}, pen);
  dc.DrawLine({x, y + h / 2}, {end, y + h / 2}, pen);
  dc.TextOut(end, y, text);
  x = end + dc.GetTextExtent(text).x;
}

double ErrorEllipses::DrawnMaxMajor() { return drawnMaxMajor; }

double ErrorEllipses::DrawnMaxMinor() { return drawnMaxMinor; }

void ErrorEllipses::ResetDrawnMaxima() {
  drawnMaxMajor = 0.0;
  drawnMaxMinor = 0.0;
}

}  // namespace vesk
