/*
 * Stores one drawing element as a type, a layer and a list of single precision vertices, and
 * builds, edits, converts and serializes it. For arcs and circles vertices_[0] is the centre and
 * vertices_[1] holds radius, start angle and end angle in degrees, so code that walks points must
 * stop at GetVertexCount. Editing goes through the member position: GetVertex loads a vertex into
 * it, the caller changes it, and StoreVertex writes it back.
 */
#include "vesk/model/drawing/DxfElement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "shared/DxfPlacement.h"
#include "shared/stdstring.h"
#include "shared/util_text.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/painting/AngleMath.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr std::size_t storedNameWidth = DxfElement::shortNameWidth + 1;
// Three floats of four bytes each, as Serialize writes them.
constexpr std::size_t storedVertexSize = 12;

// Single precision holds what the file stores; a value beyond its range
// keeps its sign at the largest one.
float ToFloat(double value) {
  // NaN has no order against the limits, so it bypasses the clamp and stays NaN.
  if (std::isnan(value)) return static_cast<float>(value);
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// A value of the file: the number at the start of its text, 0 for none.
float ReadValue(const std::string& text, double fallback) {
  double value = fallback;
  // The fallback is clamped into range, whereas a number read from the text that is infinite, NaN
  // or too large for a float throws below.
  if (text.empty()) return ToFloat(value);
  StrToDoubleChecked(text, value);
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
    throw VeskException::FromString(vesk_resources::IDS_DXF_VALUE_NOT_FINITE, {text});
  return static_cast<float>(value);
}

// An arc entry the entity lacks keeps its default.
std::string Given(std::string text) { return text == MISSING_VALUE_TEXT ? std::string() : text; }

// Directions come back from a placement between -180 and 180 degrees.
double PositiveDegrees(double degrees) { return degrees < 0.0 ? degrees + 360.0 : degrees; }

}  // namespace

const RuntimeClass DxfElement::classInfo{"DxfElement", &VeskItem::classInfo, Archive::currentSchema,
                                         &vesk::CreateObject<DxfElement>};

// The type must be set before InitName, which builds the short name from it.
DxfElement::DxfElement(int code) : VeskItem(shortNameWidth) {
  SetEntityType(std::string(DxfEntityTypeName(code)));
  InitName();
}

DxfElement::DxfElement(const DxfEntitySource& source) : VeskItem(shortNameWidth) {
  SetEntityType(source.GroupValue(dxfGroupEntityType));
  layer_ = source.GroupValue(dxfGroupLayer);
  // Clears vertices_, so it has to run before the points are read.
  InitName();
  const ParameterBlock& block = CurrentParameterBlock();
  const bool unknown = entityType_ == DxfEntityTypeName(dxfUnknown);
  // Reading stops at the first point the source lacks. An empty coordinate takes the default of
  // its axis from the parameter block.
  for (int p = 0; p < maxSourcePoints && source.HasPoint(p); ++p) {
    const DxfVertex vertex{ReadValue(source.CoordinateValue(1, p), block.boundary[0].axisDefault),
                           ReadValue(source.CoordinateValue(2, p), block.boundary[1].axisDefault),
                           ReadValue(source.CoordinateValue(3, p), block.boundary[2].axisDefault)};
    // Only elements with the type text "unknown" drop repeated points. Elsewhere the index carries
    // meaning, as with the two ends of a line, and a repeat must stay.
    if (unknown && std::find(vertices_.begin(), vertices_.end(), vertex) != vertices_.end()) continue;
    vertices_.push_back(vertex);
  }
  // Appended after the centre to become vertices_[1]. Missing entries give radius 0 and the full
  // turn from 0 to 360.
  if (IsArc())
    vertices_.push_back({ReadValue(Given(source.GroupValue(dxfGroupRadius)), 0.0),
                         ReadValue(Given(source.GroupValue(dxfGroupStartAngle)), 0.0),
                         ReadValue(Given(source.GroupValue(dxfGroupEndAngle)), 360.0)});
}

// Text and code change together here. The text is kept as given, so a type outside the vocabulary
// has code dxfUnknown but still saves its own name.
void DxfElement::SetEntityType(std::string text) {
  entityType_ = std::move(text);
  entityCode_ = DxfEntityTypeFromName(entityType_);
}

void DxfElement::InitName() {
  vertices_.clear();
  ChangeShortName(GetTypeName() + "0");
  ResetTracker();
}

void DxfElement::ResetTracker() {
  tracker.rect = {};
  tracker.minSize = {0, 0};
  tracker.handleSize = 6;
  tracker.style = RectTracker::solidLine | RectTracker::resizeOutside;
  tracker.kind = entityCode_;
}

bool DxfElement::IsArc() const { return entityCode_ == dxfArc || entityCode_ == dxfCircle; }

// An arc with centre and parameters counts as one vertex; the lower bound keeps an empty arc at 0
// instead of -1.
int DxfElement::GetVertexCount() const {
  const int count = static_cast<int>(vertices_.size());
  return IsArc() ? std::max(count - 1, 0) : count;
}

// Two entries are needed either way: both ends of a line, or the centre and the parameters of an
// arc.
bool DxfElement::HasShape() const {
  return (entityCode_ == dxfLine || IsArc()) && vertices_.size() >= 2;
}

DxfVertex DxfElement::ArcParameters() const {
  return vertices_.size() >= 2 ? vertices_[1] : DxfVertex{0.0F, 0.0F, 360.0F};
}

// Returns the shared member position, which the next call overwrites; copy it to keep two points.
// On arcs index 0 is the centre, 1 the start and 2 the end, while onCircle makes i a step of 15
// degrees. An index without a vertex leaves position as it was.
Location& DxfElement::GetVertex(int i, bool onCircle) {
  if (IsArc() && (onCircle || i == 1 || i == 2)) {
    if (!HasShape()) return position;
    const DxfVertex& centre = vertices_[0];
    const DxfVertex& arc = vertices_[1];
    double c = 0.0;
    double s = 0.0;
    if (onCircle) {
      const std::array<double, 24>& sines = SineTable();
      // The double remainder brings negative steps into 0 to 23, so -1 becomes 23. The cosine is
      // the sine six steps (90 degrees) further on: for step 20, 300 degrees, it reads entry 2,
      // the sine of 30 degrees, 0.5.
      const int k = ((i % 24) + 24) % 24;
      s = sines[static_cast<std::size_t>(k)];
      c = sines[static_cast<std::size_t>((k + 6) % 24)];
    } else {
      const double angle = (i == 1 ? arc.y : arc.z) * radiansPerDegree;
      c = std::cos(angle);
      s = std::sin(angle);
    }
    position.x = centre.x + arc.x * c;
    position.y = centre.y + arc.x * s;
    position.z = centre.z;
    return position;
  }
  if (i < 0 || i >= static_cast<int>(vertices_.size())) return position;
  const DxfVertex& vertex = vertices_[static_cast<std::size_t>(i)];
  position.x = vertex.x;
  position.y = vertex.y;
  position.z = vertex.z;
  return position;
}

// Writes position back as vertex i, growing the list when i lies past its end; negative indexes
// are ignored.
void DxfElement::StoreVertex(int i) {
  if (i < 0) return;
  if (static_cast<std::size_t>(i) >= vertices_.size()) vertices_.resize(static_cast<std::size_t>(i) + 1);
  vertices_[static_cast<std::size_t>(i)] = {ToFloat(position.x), ToFloat(position.y), ToFloat(position.z)};
}

void DxfElement::MoveVertex(int i, DevicePoint point, int plane) {
  // Loaded first so that a coordinate SetFromDevice leaves alone is stored back unchanged.
  GetVertex(i, false);
  position.SetFromDevice(point.x, point.y, plane, 0);
  StoreVertex(i);
}

// Compares exactly, at double precision: a stored 0.1F does not match 0.1, so pass values that
// came from a vertex.
bool DxfElement::HasVertex(double x, double y, double z) const {
  return std::any_of(vertices_.begin(), vertices_.end(), [&](const DxfVertex& v) {
    return static_cast<double>(v.x) == x && static_cast<double>(v.y) == y && static_cast<double>(v.z) == z;
  });
}

void DxfElement::ScaleBy(const UnitConversion& conversion) {
  const auto scaled = [&conversion](float value) { return ToFloat(conversion.Convert(value)); };
  for (int i = 0; i < GetVertexCount(); ++i) {
    DxfVertex& vertex = vertices_[static_cast<std::size_t>(i)];
    vertex = {scaled(vertex.x), scaled(vertex.y), scaled(vertex.z)};
  }
  // The radius is a length, not a place, and takes the bare factor; the angles do not depend on
  // the unit.
  if (IsArc() && HasShape()) vertices_[1].x = ToFloat(vertices_[1].x * conversion.Factor());
}

void DxfElement::Place(const DxfPlacement& placement) {
  for (int i = 0; i < GetVertexCount(); ++i) {
    DxfVertex& vertex = vertices_[static_cast<std::size_t>(i)];
    const DxfPlacement::Point placed = placement.Apply({vertex.x, vertex.y, vertex.z});
    vertex = {ToFloat(placed[0]), ToFloat(placed[1]), ToFloat(placed[2])};
  }
  if (!IsArc() || !HasShape()) return;
  DxfVertex& arc = vertices_[1];
  arc.x = ToFloat(arc.x * placement.PlaneScale());
  // A circle stays whole whichever way it turns.
  if (entityCode_ != dxfArc) return;
  // Directions are brought to 0 to 360. A mirror reverses the sense of rotation, so start and end
  // trade places: an arc from 0 to 90 mirrored left to right has directions 180 and 90, and is
  // stored as 90 to 180.
  const double start = PositiveDegrees(placement.Direction(arc.y));
  const double end = PositiveDegrees(placement.Direction(arc.z));
  const bool mirrored = placement.Mirrors();
  arc.y = ToFloat(mirrored ? end : start);
  arc.z = ToFloat(mirrored ? start : end);
}

// Both branches must keep the same field order and widths, with the base class data last.
void DxfElement::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteString(entityType_);
    ar.WriteString(layer_);
    ar.WriteFixedText(shortName_.Text(), storedNameWidth);
    ar.WriteInt(static_cast<std::int32_t>(vertices_.size()));
    for (const DxfVertex& vertex : vertices_) {
      ar.WriteFloat(vertex.x);
      ar.WriteFloat(vertex.y);
      ar.WriteFloat(vertex.z);
    }
  } else {
    SetEntityType(ar.ReadString());
    layer_ = ar.ReadString();
    shortName_.Set(ar.ReadFixedText(storedNameWidth));
    const std::int32_t count = ar.ReadInt();
    // Checked before the resize, so a damaged count cannot ask for huge memory: with 120 bytes
    // left, at most 10 vertices pass.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / storedVertexSize)
      throw ArchiveError(ArchiveError::Cause::endOfFile, "a drawing element with more vertices than the file holds");
    vertices_.resize(static_cast<std::size_t>(count));
    for (DxfVertex& vertex : vertices_) {
      // Braces evaluate from left to right, which keeps the reads in x, y, z order.
      vertex = {ar.ReadFloat(), ar.ReadFloat(), ar.ReadFloat()};
      // No value this program writes: one would spoil the document's extent.
      if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z))
        throw ArchiveError(ArchiveError::Cause::badFormat, "a drawing element at a point that is not finite");
    }
  }
  VeskItem::Serialize(ar);
  if (ar.IsLoading()) {
    // Comes after the base class has loaded, since an empty name can only be judged then. The
    // tracker is reset because its kind follows the type just read.
    if (ar.GetFileVersion() < 8 && name.empty()) name = shortName_.Text();
    ResetTracker();
  }
}

std::string DxfElement::WriteText() const {
  std::string text = std::string(DxfGroupDescription(dxfGroupEntityType)) + ": " + entityType_ + "  " +
                     std::string(DxfGroupDescription(dxfGroupLayer)) + ": " + layer_ + "\n";
  text += "X  Y  Z\n";
  // Walks the raw entries, so the last row of an arc shows radius, start and end angle under the
  // X, Y and Z headings.
  for (const DxfVertex& vertex : vertices_) {
    CStdString line;
    line.Format("%-15.3lf  %-15.3lf  %-15.3lf\n", static_cast<double>(vertex.x), static_cast<double>(vertex.y),
                static_cast<double>(vertex.z));
    text += line;
  }
  return text;
}

}  // namespace vesk
