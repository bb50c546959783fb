/*
 * Holds a position in world coordinates, with a state for each axis and flags for its rows, and
 * maps it to and from device coordinates. The mapping belongs to a PlayGround, which GetPlayGround
 * finds from the `which` argument and the owner; moving and drawing go through it. A plane selects
 * which two of x, y, z count as horizontal and vertical.
 */
#include "vesk/model/items/Location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shared/util_text.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/document/PointerHolder.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {
namespace {

PlayGround* CurrentPlayGround() {
  const CVeskDoc* document = GetCurrentDocument();
  return document ? document->GetPlayGround() : nullptr;
}

// Coordinate labels and tick labels are both drawn at this fraction of the block's text font.
constexpr double labelFontScale = 0.8;

}  // namespace

// Without an owner the coordinates start at the axis defaults of the current parameter block.
Location::Location() { SetOwner(nullptr); }

// This owner is kept as a plain pointer, not through a holder, so it must outlive the position.
Location::Location(PlayGround& owner, double h, double v, int plane) : ownerFrame_(&owner) {
  HorzComponent(plane) = h;
  VertComponent(plane) = v;
  ResetStatesAndRows();
}

Location::Location(const Location& other) : ownerFrame_(other.ownerFrame_) {
  // Assignment leaves the owner out, so it is copied here. The holder is duplicated, so that a
  // later SetOwner on one position leaves the other alone.
  if (other.ownerHolder_) ownerHolder_ = std::make_unique<PointerHolder>(*other.ownerHolder_);
  *this = other;
}

Location::~Location() = default;

// Copies values only: the target keeps its own frame and holder, and so the mapping it had.
Location& Location::operator=(const Location& other) {
  x = other.x;
  y = other.y;
  z = other.z;
  std::copy(std::begin(other.state), std::end(other.state), state);
  std::copy(std::begin(other.markRow), std::end(other.markRow), markRow);
  std::copy(std::begin(other.selectRow), std::end(other.selectRow), selectRow);
  return *this;
}

void Location::ResetStatesAndRows() {
  std::fill(std::begin(state), std::end(state), stateUnknown);
  std::fill(std::begin(markRow), std::end(markRow), 0);
  std::fill(std::begin(selectRow), std::end(selectRow), 1);
}

void Location::SetOwner(PlayGround* owner) {
  // GetPlayGround prefers the plain pointer, so an old one left here would hide the new holder.
  ownerFrame_ = nullptr;
  if (!owner)
    ownerHolder_.reset();
  else if (ownerHolder_)
    ownerHolder_->Hold(*owner);
  else
    ownerHolder_ = std::make_unique<PointerHolder>(*owner);
  // A change of owner also discards the old position: the coordinates restart at the new owner's
  // axis defaults.
  const ParameterBlock& block = owner ? *owner : CurrentParameterBlock();
  x = block.boundary[0].axisDefault;
  y = block.boundary[1].axisDefault;
  z = block.boundary[2].axisDefault;
  ResetStatesAndRows();
}

PlayGround* Location::GetPlayGround(int which) const {
  // 0 asks for the current document's frame; any other value prefers the position's own.
  if (which == 0) return CurrentPlayGround();
  if (ownerFrame_) return ownerFrame_;
  if (ownerHolder_) {
    VeskObject* held = ownerHolder_->Resolve();
    // A holder that resolves to nothing, or to something other than a frame, gives null and does
    // not fall back to the current document.
    return held && held->IsPlayGround() ? static_cast<PlayGround*>(held) : nullptr;
  }
  return CurrentPlayGround();
}

DevicePoint Location::ToDevice(const DeviceContext& dc, int plane, int which) const {
  // Uses the mapping the device context already holds for this frame and plane, and asks the frame
  // itself only when there is none.
  if (const PlaneMapping* held = dc.Held().For(GetPlayGround(which), plane))
    return held->Map(HorzComponent(plane), VertComponent(plane));
  return ToDevice(plane, which);
}

DevicePoint Location::ToDevice(int plane, int which) const {
  const PlayGround* frame = GetPlayGround(which);
  if (!frame) {
    ReportFailedCheck("a position mapped without a frame", __FILE__, __LINE__);
    return {};
  }
  // This is only reported; the mapping still goes ahead.
  if (!frame->HasDeviceResolution())
    ReportFailedCheck("a frame maps before it measured a device", __FILE__, __LINE__);
  return frame->ToDevice(HorzComponent(plane), VertComponent(plane), plane);
}

void Location::SetFromDevice(int devX, int devY, int plane, int which) {
  // Other planes leave the position untouched.
  if (plane < 0 || plane > 2) return;
  const PlayGround* frame = GetPlayGround(which);
  if (!frame) {
    ReportFailedCheck("a position mapped without a frame", __FILE__, __LINE__);
    return;
  }
  const DPoint world = frame->FromDevice(devX, devY, plane);
  // Only the plane's two components change; the third keeps its value.
  HorzComponent(plane) = RoundTo3(world.x);
  VertComponent(plane) = RoundTo3(world.y);
}

// The position goes to device coordinates and back with rounding, so even a move by 0 can alter
// the stored values slightly.
void Location::MoveByDevice(int dx, int dy, int plane, int which) {
  const DevicePoint p = ToDevice(plane, which);
  SetFromDevice(p.x + dx, p.y + dy, plane, which);
}

// An axis outside 0-2 changes nothing here and reads as 0.0 in GetComponent.
void Location::SetComponent(int axis, double value) {
  if (axis == 0) x = value;
  if (axis == 1) y = value;
  if (axis == 2) z = value;
}

double Location::GetComponent(int axis) const {
  switch (axis) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return 0.0;
  }
}

void Location::SetXYZ(double newX, double newY, double newZ) {
  x = RoundTo3(newX);
  y = RoundTo3(newY);
  z = RoundTo3(newZ);
}

void Location::SetPlaneComponents(int h, int v, int plane) {
  HorzComponent(plane) = h;
  VertComponent(plane) = v;
}

bool Location::CopySelected(const Location& source) {
  bool copied = false;
  for (int i = 0; i < 6; ++i) {
    // The source's selection decides, not the target's. Rows 0-2 are coordinates and rows 3-5 the
    // states, so row 4 copies state[1].
    if (source.selectRow[i] == 0) continue;
    if (i < 3)
      SetComponent(i, source.GetComponent(i));
    else
      state[i - 3] = source.state[i - 3];
    copied = true;
  }
  return copied;
}

bool Location::ExtendExtent(double extent[6]) const {
  bool changed = false;
  for (int axis = 0; axis < 3; ++axis) {
    // extent holds the three minima, then the three maxima. Both calls must run for every axis,
    // which |= ensures where || would skip the second.
    changed |= KeepMin(extent[axis], GetComponent(axis));
    changed |= KeepMax(extent[axis + 3], GetComponent(axis));
  }
  return changed;
}

void Location::DrawLabel(DeviceContext& dc, int plane) const {
  if (!GetPlayGround(0)) {
    ReportFailedCheck("a label drawn without a frame", __FILE__, __LINE__);
    return;
  }
  const ParameterBlock& block = CurrentParameterBlock();
  const DevicePoint p = ToDevice(plane, 0);
  const int width = TruncateToInt(block.LineWidthFor(dc));
  // The size may come back negative where the logical axes are flipped, hence the abs calls below.
  const DevicePoint marker = dc.DPtoLPSize({width, width});
  DrawLineRect(dc, p, std::abs(marker.x), std::abs(marker.y), Rgb(255, 0, 0));
  const std::string text =
      PlayGround::FormatCoordinatePair(HorzComponent(plane), VertComponent(plane));
  DrawTextWithFont(dc, p.x + 2, p.y + 2, text, &block.textFont,
                   PrintColour(dc, 0, 0, 0, block.textColour), labelFontScale);
}

template <class Place>
void Location::DrawTickLabel(DeviceContext& dc, int plane, double value, Place place) const {
  const ParameterBlock& block = CurrentParameterBlock();
  const std::string text = PlayGround::FormatCoordinate(value);
  // Selected before the text is measured, since the extent depends on the font; the previous font
  // and colour go back at the end.
  const LogFont previousFont = dc.SelectFont(FontHeightFromPoints(dc, block.textFont, labelFontScale));
  const Colour previousColour = dc.SetTextColor(PrintColour(dc, 0, 0, 0, block.textColour));
  // Ticks map through the position's own frame (1), while DrawLabel uses the current document's
  // (0).
  const DevicePoint at = place(ToDevice(plane, 1), dc.GetTextExtent(text));
  dc.TextOut(at.x, at.y, text);
  dc.SetTextColor(previousColour);
  dc.SelectFont(previousFont);
}

void Location::DrawHorzTickLabel(DeviceContext& dc, int plane, int yOffset) const {
  DrawTickLabel(dc, plane, HorzComponent(plane), [yOffset](DevicePoint p, DevicePoint extent) {
    // With a position of (100, 200), an extent of 40 by 16 and an offset of 5, the text goes to
    // (90, 179).
    return DevicePoint{p.x - extent.x / 4, p.y - yOffset - extent.y};
  });
}

void Location::DrawVertTickLabel(DeviceContext& dc, int plane, int xOffset) const {
  DrawTickLabel(dc, plane, VertComponent(plane), [xOffset](DevicePoint p, DevicePoint extent) {
    // Three eighths of the height roughly centres the text on the tick: a height of 16 shifts it
    // by 6.
    return DevicePoint{p.x + xOffset, p.y - 3 * extent.y / 8};
  });
}

void Location::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDouble(x);
    ar.WriteDouble(y);
    ar.WriteDouble(z);
    // Written even when null, because reading expects an object between the coordinates and the
    // states.
    ar.WriteObject(ownerHolder_ ? static_cast<VeskObject*>(ownerHolder_.get()) : ownerFrame_);
    for (const int s : state) ar.WriteInt(s);
    return;
  }
  x = ar.ReadDouble();
  y = ar.ReadDouble();
  z = ar.ReadDouble();
  // Stored positions map through the current document's frame; a frame
  // stored here would have no owner.
  if (ar.ReadObject() != nullptr)
    throw ArchiveError(ArchiveError::Cause::wrongType, "a stored position names a frame");
  // Older files have no states at this point, and reading them would take the data that follows;
  // the states then stay as they were.
  if (ar.GetFileVersion() >= 13)
    for (int& s : state) s = ar.ReadInt();
}

}  // namespace vesk
