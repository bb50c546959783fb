#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <Qt>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/Geometry.h"

class QMimeData;

namespace vesk {

class DeviceContext;
class Location;
class VeskItem;

// The clipboard formats of the program: the drag header ("VeskDocument")
// and copied items ("VeskObjects").
inline constexpr char documentMimeType[] = "application/x-vesk-document";
inline constexpr char objectsMimeType[] = "application/x-vesk-objects";

// The 16 bytes a drag carries (little-endian ints): the offset from the first
// item's reference point to where the drag started, in device units; the
// plane of the source view; the data tag (the source view's mouse mode).
struct DragHeader {
  DevicePoint offset;
  int plane = 0;
  int dataTag = 0;
};
QByteArray EncodeDragHeader(const DragHeader& header);
// None unless the bytes are exactly a header.
std::optional<DragHeader> DecodeDragHeader(const QByteArray& bytes);
// The header the data offers; none without one.
std::optional<DragHeader> ReadDragHeader(const QMimeData* data);

// Where a drag or a paste places an item from: a drawing element's first
// vertex (its position follows whatever point of it was last asked for),
// another item's position. The element's position is set to it.
Location& PlacementAnchor(VeskItem& item);

// Runs the drag of the data with the allowed actions and returns the action
// of the drop (Qt::IgnoreAction for none).
using DragRunner =
    std::function<Qt::DropAction(std::unique_ptr<QMimeData> data, Qt::DropActions allowed)>;

// What a drag of items of one document carries: the items themselves do not
// travel, only a header does; the helper keeps clones of the dragged items
// for the feedback that follows the cursor, and the drop position once a
// view of this program received the drop. One per document, shared by its
// views; the clones go when the document's contents are deleted.
// User-interface thread only.
class VeskDataHelper : public DocumentObserver {
public:
  // Drop effects.
  static constexpr int effectNone = 0;
  static constexpr int effectCopy = 1;
  static constexpr int effectMove = 2;

  // The document's helper, made when it has none while its users hold it.
  static std::shared_ptr<VeskDataHelper> For(CVeskDoc& document);

  explicit VeskDataHelper(CVeskDoc& document);
  ~VeskDataHelper() override;
  VeskDataHelper(const VeskDataHelper&) = delete;
  VeskDataHelper& operator=(const VeskDataHelper&) = delete;

  // Drags the items (not empty) from the start point (logical units of the
  // plane): the header is offered, the items' clones become pending, and
  // the runner runs the drag. The effect of a drop that arrived in this
  // program, else effectNone.
  int WriteSelection(const std::vector<VeskItem*>& items, DevicePoint start, int plane,
                     int dataTag, const DragRunner& run);
  // A drag entered a view at the point: false without a header; else the
  // feedback starts there, hidden.
  bool ReadPlacement(const QMimeData* data, DevicePoint point);
  // The cursor moved to the point: false when it had not; else the
  // feedback follows, shown; true.
  bool IsDropPoint(DevicePoint point);
  // False with nothing pending; else the feedback is hidden and, with
  // `clear`, the clones go; true.
  bool Drop(bool clear);
  // The drop arrived at the point: with a header the drop position is the
  // point less its offset. Whether a drop arrived during this drag.
  bool ReadHeader(const QMimeData* data, DevicePoint point);
  // With data, the tag of its header is remembered; the tag last read.
  static int GetDataTag(const QMimeData* data);
  void ClearPending();
  bool HasPending() const { return !pending_.empty(); }
  // The items themselves of the drag that runs now; empty between drags.
  const std::vector<VeskItem*>& DraggedItems() const { return dragged_; }
  // Where the first pending item is drawn while the feedback shows.
  std::optional<DevicePoint> FeedbackPosition() const;
  // The position of the first dragged item after the last drop received.
  DevicePoint DropPoint() const { return dropPoint_; }
  // The pending clones inverted, the first at the position (logical), the
  // others keeping their offsets from it; the first is a temporary
  // observation of the tag's kind when the drag began in an observation mode.
  void DrawPending(DeviceContext& dc, DevicePoint position) const;

  // --- DocumentObserver ---
  void OnUpdate(int, VeskObject*) override {}
  void OnContentsDeleted() override { ClearPending(); }
  void OnItemsLeaving(const VeskItem* item) override;

private:
  CVeskDoc& document_;
  DevicePoint dragOffset_;
  int plane_ = 0;
  DevicePoint feedbackPosition_;
  bool feedbackShown_ = false;
  DevicePoint lastPoint_;
  std::vector<std::unique_ptr<VeskItem>> pending_;
  std::vector<VeskItem*> dragged_;
  bool received_ = false;
  DevicePoint dropPoint_;
};

}  // namespace vesk
