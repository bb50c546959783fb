/*
 * Gives model items their shared behaviour: placing, hit testing, selection marks, names and
 * storage. Hit tests and selection marks work on one tracker, whose rectangle is overwritten with
 * the item's current box before use. A short name travels from SetName through SetShortName, which
 * checks it, to ChangeShortName, which stores it and tells the watcher. Several drawing and
 * exchange methods are empty defaults here, so a class that overrides none of them has an empty
 * box and draws nothing.
 */
#include "vesk/model/items/VeskItem.h"

#include <QPainter>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk_resources_strings.h"

namespace vesk {
const RuntimeClass VeskItem::classInfo{"VeskItem", &VeskObject::classInfo};

// Tests only the part that survives the cut, so a character Windows-1252 lacks does no harm beyond
// the width. A refused text throws before the assignment, and the old name stays.
void ShortName::Set(std::string_view text) {
  const std::string_view kept = CutToCharacters(text, width_);
  if (!Utf8ToWindows1252(kept))
    throw VeskException::FromString(vesk_resources::IDS_NAME_NOT_STORABLE, {kept});
  text_ = kept;
}

bool VeskItem::ImportFromItem(IBrevic*, Network*, int) { return true; }

int VeskItem::ExportToItem(IBrevic*, const ParameterBlock&, int) { return 0; }

void VeskItem::SetPosition(DevicePoint point, int plane) {
  position.SetFromDevice(point.x, point.y, plane, 0);
}

void VeskItem::MoveBy(DevicePoint offset, int plane) {
  const DevicePoint p = position.ToDevice(plane, 0);
  SetPosition({p.x + offset.x, p.y + offset.y}, plane);
}

Rect VeskItem::UpdateTracker(int plane, const DeviceContext* dc) {
  tracker.rect = GetBoundingRect(plane);
  if (dc) tracker.rect = dc->LPtoDP(tracker.rect);
  return tracker.rect;
}

bool VeskItem::HitTest(int x, int y, int plane, const DeviceContext* dc) {
  if (!IsShown()) return false;
  UpdateTracker(plane, dc);
  // Anywhere on the box as drawn: its corners, which a tracker keeps for
  // resizing, are no less the symbol.
  return tracker.HitTestHandles({x, y}) != RectTracker::hitNothing;
}

Rect VeskItem::GetBoundingRect(int) { return {}; }

void VeskItem::Highlight(DeviceContext&, int, bool) {}

void VeskItem::DrawAt(DeviceContext&, int, int, int) {}

void VeskItem::SetName(std::string_view text, int mode) {
  // With trueNames off, mode 0 sets the short name alone and nameLong the long name alone. With it
  // on, mode 0 sets the long name alone and nameShort sets both.
  const bool trueNames = CurrentParameterBlock().trueNames != 0;
  const bool setLong = trueNames || (mode & nameLong);
  const bool setShort = mode != nameLong && (!trueNames || (mode & nameShort));
  // The short name first: when it is refused, nothing changed.
  if (setShort) SetShortName(text);
  if (setLong) name = text;
}

void VeskItem::SetShortName(std::string_view text) {
  if (shortName_.Width() == 0) {
    ReportFailedCheck("a short name set on a class without one", __FILE__, __LINE__);
    return;
  }
  // Tested after the cut, on the text that would be stored. Items that are not objects may have an
  // empty short name.
  if (IsObject() && CutToCharacters(text, shortName_.Width()).empty())
    throw VeskException::FromString(vesk_resources::IDS_EMPTY_SHORT_NAME, {});
  ChangeShortName(text);
}

void VeskItem::ChangeShortName(std::string_view text) {
  const std::string old = shortName_.Text();
  shortName_.Set(text);
  // Called after the change, so the watcher finds the new name in the item and gets the old one as
  // an argument. Setting the same text again notifies nobody.
  if (watcher_.watcher && old != shortName_.Text()) watcher_.watcher->ShortNameChanged(*this, old);
}

std::string VeskItem::GetName(int mode) const {
  if (mode == nameLong || (mode == 0 && CurrentParameterBlock().trueNames != 0)) return name;
  return GetShortName();
}

std::string VeskItem::GetShortName() const {
  if (shortName_.Width() == 0) {
    ReportFailedCheck("a short name asked of a class without one", __FILE__, __LINE__);
    return {};
  }
  return shortName_.Text();
}

std::string VeskItem::GetDisplayName(int mode) const {
  return shortName_.Width() == 0 ? std::string() : GetName(mode);
}

// The null context leaves the box in logical units, because the mark is drawn through dc. HitTest
// passes its context instead and compares in device units.
void VeskItem::Select(DeviceContext& dc, int plane, bool on) { SelectAround(dc, UpdateTracker(plane, nullptr), on); }

void VeskItem::SelectAround(DeviceContext& dc, Rect box, bool on) {
  box.Inflate(2);
  DrawTrackerMark(dc, box, RectTracker::solidLine, on);
}

void VeskItem::DrawTrackerMark(DeviceContext& dc, const Rect& box, unsigned mark, bool on) {
  tracker.rect = box;
  if (on)
    tracker.style |= mark;
  else
    tracker.style &= ~mark;
  tracker.Draw(dc, Rgb(0, 0, 0));
}

void VeskItem::DrawInverted(DeviceContext& dc, int x, int y, int plane) {
  QPainter* painter = dc.Painter();
  if (!painter) return;
  painter->save();
  // Inverts the pixels already there, so drawing the same shape a second time brings them back.
  // The surrounding save and restore keep this mode from reaching later drawing.
  painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  painter->setBrush(Qt::NoBrush);
  DrawAt(dc, x, y, plane);
  painter->restore();
}

void VeskItem::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(flags);
    ar.WriteString(name);
  } else {
    // A version 7 file holds flags but no name. Whatever a file lacks keeps the value the item had
    // before the read.
    if (ar.GetFileVersion() > 6) flags = ar.ReadDword();
    if (ar.GetFileVersion() > 7) name = ar.ReadString();
  }
  VeskObject::Serialize(ar);
  if (CVeskDoc* document = GetCurrentDocument()) document->StepProgress(ar);
}

}  // namespace vesk
