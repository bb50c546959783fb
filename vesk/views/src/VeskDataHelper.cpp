/*
 * Carries a selection of items through a Qt drag. On the source side WriteSelection clones the
 * items, packs grab offset, plane and tag into a small header and runs the drag; on the target
 * side that header is decoded, the feedback position follows the mouse and the landing point is
 * kept. For hands out one shared helper per document, so the clones made at the start are the ones
 * DrawPending draws. WriteSelection reports an effect only if ReadHeader was reached on the same
 * helper during the drag.
 */
#include "vesk/views/VeskDataHelper.h"

#include <QMimeData>
#include <QtEndian>
#include <map>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

// Four 32-bit values of 4 bytes each: 4 * 4 = 16.
constexpr qsizetype headerSize = 16;

// Holds weak pointers, so the map keeps no helper alive; a helper lives as long as a caller of For
// holds it.
std::map<const CVeskDoc*, std::weak_ptr<VeskDataHelper>>& Helpers() {
  static std::map<const CVeskDoc*, std::weak_ptr<VeskDataHelper>> helpers;
  return helpers;
}

// The tag of the last header read, whichever document it came from.
int& CachedDataTag() {
  static int tag = 0;
  return tag;
}

DevicePoint Minus(DevicePoint a, DevicePoint b) { return {a.x - b.x, a.y - b.y}; }
DevicePoint Plus(DevicePoint a, DevicePoint b) { return {a.x + b.x, a.y + b.y}; }

bool IsObservationTag(int tag) { return tag == 138 || tag == 139 || tag == 140 || tag == 143; }

}  // namespace

// Little-endian on every machine: offset.x at byte 0, offset.y at 4, plane at 8, tag at 12.
QByteArray EncodeDragHeader(const DragHeader& header) {
  QByteArray bytes(headerSize, '\0');
  const qint32 values[] = {header.offset.x, header.offset.y, header.plane, header.dataTag};
  for (int i = 0; i < 4; ++i) qToLittleEndian(values[i], bytes.data() + 4 * i);
  return bytes;
}

// The exact length check keeps the four reads inside the bytes.
std::optional<DragHeader> DecodeDragHeader(const QByteArray& bytes) {
  if (bytes.size() != headerSize) return std::nullopt;
  const auto value = [&bytes](int i) { return qFromLittleEndian<qint32>(bytes.constData() + 4 * i); };
  return DragHeader{{value(0), value(1)}, value(2), value(3)};
}

std::optional<DragHeader> ReadDragHeader(const QMimeData* data) {
  if (!data || !data->hasFormat(documentMimeType)) return std::nullopt;
  return DecodeDragHeader(data->data(documentMimeType));
}

std::shared_ptr<VeskDataHelper> VeskDataHelper::For(CVeskDoc& document) {
  std::weak_ptr<VeskDataHelper>& entry = Helpers()[&document];
  std::shared_ptr<VeskDataHelper> helper = entry.lock();
  if (!helper) {
    helper = std::make_shared<VeskDataHelper>(document);
    entry = helper;
  }
  return helper;
}

Location& PlacementAnchor(VeskItem& item) {
  if (item.IsDxfElement()) return static_cast<DxfElement&>(item).GetVertex(0, false);
  return item.GetLocation();
}

VeskDataHelper::VeskDataHelper(CVeskDoc& document) : document_(document) {
  document_.AddObserver(this);
}

VeskDataHelper::~VeskDataHelper() {
  document_.RemoveObserver(this);
  const auto entry = Helpers().find(&document_);
  // The last owner is gone while the destructor runs, so this helper's own entry reads as expired;
  // an entry that already names a live helper stays.
  if (entry != Helpers().end() && entry->second.expired()) Helpers().erase(entry);
}

int VeskDataHelper::WriteSelection(const std::vector<VeskItem*>& items, DevicePoint start,
                                   int plane, int dataTag, const DragRunner& run) {
  if (items.empty() || !run) return effectNone;
  const CurrentDocumentScope current(&document_);
  VeskItem& first = *items.front();
  const Rect bounds = first.GetBoundingRect(plane);
  // The offset runs from this point to the mouse. With bounds 100..140 by 50..70 it is (120, 60),
  // and a grab at (125, 63) gives the offset (5, 3).
  const DevicePoint reference = first.IsDxfElement()
                                    ? PlacementAnchor(first).ToDevice(plane, 0)
                                    : DevicePoint{(bounds.left + bounds.right) / 2,
                                                  (bounds.top + bounds.bottom) / 2};
  ClearPending();
  for (VeskItem* item : items) {
    PlacementAnchor(*item);
    std::unique_ptr<VeskObject> clone = CloneItem(item, 0);
    if (auto* cloned = dynamic_cast<VeskItem*>(clone.get())) {
      // Ownership passes to pending_ only after the cast succeeds; any other clone is destroyed
      // with its pointer.
      clone.release();
      pending_.emplace_back(cloned);
    }
  }
  auto data = std::make_unique<QMimeData>();
  data->setData(documentMimeType, EncodeDragHeader({Minus(start, reference), plane, dataTag}));
  // Must be reset before the run, because ReadHeader sets it while the drag is under way.
  received_ = false;
  dragged_ = items;
  const Qt::DropAction action = run(std::move(data), Qt::CopyAction | Qt::MoveAction);
  dragged_.clear();
  if (!received_) return effectNone;
  switch (action) {
    case Qt::CopyAction: return effectCopy;
    case Qt::MoveAction: return effectMove;
    default: return effectNone;
  }
}

bool VeskDataHelper::ReadPlacement(const QMimeData* data, DevicePoint point) {
  const std::optional<DragHeader> header = ReadDragHeader(data);
  if (!header) return false;
  dragOffset_ = header->offset;
  plane_ = header->plane;
  // Hiding the feedback here makes the first IsDropPoint return true even at this same point.
  feedbackPosition_ = lastPoint_ = point;
  feedbackShown_ = false;
  CachedDataTag() = header->dataTag;
  return true;
}

// True means the feedback has to be redrawn, not that the point may take a drop.
bool VeskDataHelper::IsDropPoint(DevicePoint point) {
  if (point == lastPoint_ && feedbackShown_) return false;
  feedbackPosition_ = Minus(point, dragOffset_);
  feedbackShown_ = true;
  lastPoint_ = point;
  return true;
}

bool VeskDataHelper::Drop(bool clear) {
  if (pending_.empty()) return false;
  feedbackShown_ = false;
  if (clear) ClearPending();
  return true;
}

bool VeskDataHelper::ReadHeader(const QMimeData* data, DevicePoint point) {
  if (const std::optional<DragHeader> header = ReadDragHeader(data)) {
    // With the offset (5, 3), a mouse at (300, 200) lands the reference at (295, 197).
    dropPoint_ = Minus(point, header->offset);
    received_ = true;
  }
  return received_;
}

int VeskDataHelper::GetDataTag(const QMimeData* data) {
  if (const std::optional<DragHeader> header = ReadDragHeader(data))
    CachedDataTag() = header->dataTag;
  return CachedDataTag();
}

// Null stands for all items leaving; otherwise only the address is compared.
void VeskDataHelper::OnItemsLeaving(const VeskItem* item) {
  if (item)
    std::erase(dragged_, item);
  else
    dragged_.clear();
}

void VeskDataHelper::ClearPending() {
  pending_.clear();
  feedbackShown_ = false;
}

std::optional<DevicePoint> VeskDataHelper::FeedbackPosition() const {
  if (!feedbackShown_ || pending_.empty()) return std::nullopt;
  return feedbackPosition_;
}

void VeskDataHelper::DrawPending(DeviceContext& dc, DevicePoint position) const {
  if (pending_.empty()) return;
  const CurrentDocumentScope current(&document_);
  const DevicePoint origin = pending_.front()->GetLocation().ToDevice(plane_, 0);
  int tag = CachedDataTag();
  for (const std::unique_ptr<VeskItem>& item : pending_) {
    // The first item sits at the position and the others keep their distance to it: origin (10,
    // 10), item (40, 25) and position (200, 100) give (230, 115).
    const DevicePoint at = Plus(position, Minus(item->GetLocation().ToDevice(plane_, 0), origin));
    // The cached tag decides only how the first item is drawn; the rest are drawn as themselves.
    if (item != pending_.front()) tag = 1;
    if (tag == 1) {
      item->DrawInverted(dc, at.x, at.y, plane_);
    } else if (IsObservationTag(tag)) {
      if (std::unique_ptr<Observation> shown = Network::NewObservation(tag))
        shown->DrawInverted(dc, at.x, at.y, plane_);
    }
  }
}

}  // namespace vesk
