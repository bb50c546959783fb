// Copy, cut and paste of the 2-D view through the clipboard format
// "VeskObjects".
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <optional>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/ClipboardList.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

bool Holds(const std::vector<VeskItem*>& items, const VeskItem* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Whether the clipboard offers objects, asked once per content: on X11 the
// question goes to the program that owns the clipboard. Lives with the
// clipboard, which tells of every new content.
class ClipboardObjects : public QObject {
public:
  explicit ClipboardObjects(QClipboard& clipboard) : QObject(&clipboard), clipboard_(clipboard) {
    setObjectName(name);
    connect(&clipboard, &QClipboard::dataChanged, this, [this] { known_.reset(); });
  }
  static ClipboardObjects& Of(QClipboard& clipboard) {
    // Found by its name: the class has no meta-object of its own to find it by.
    auto* watch = clipboard.findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    return watch ? static_cast<ClipboardObjects&>(*watch) : *new ClipboardObjects(clipboard);
  }
  bool Offered() {
    if (!known_) {
      const QMimeData* data = clipboard_.mimeData();
      known_ = data && data->hasFormat(objectsMimeType);
    }
    return *known_;
  }

private:
  static constexpr const char* name = "vesk-clipboard-objects";
  QClipboard& clipboard_;
  std::optional<bool> known_;
};

// Closes what a paste opened on every way out of it.
class PasteScope {
public:
  explicit PasteScope(CVeskDoc& document) : document_(document) {
    document_.BeginAction();
    ClearObservationRegistries();
  }
  ~PasteScope() {
    if (open_) document_.EndAction(false, false);
    DeletePendingObservations();
  }
  PasteScope(const PasteScope&) = delete;
  PasteScope& operator=(const PasteScope&) = delete;
  int End(bool recalculate) {
    open_ = false;
    return document_.EndAction(recalculate, false);
  }
  // Everything pasted goes again.
  void TakeBack() {
    open_ = false;
    document_.TakeBackAction();
  }

private:
  CVeskDoc& document_;
  bool open_ = true;
};

// Moves an object, or every point of a drawing element, within the plane.
void MoveInPlane(VeskItem& item, double across, double up, int plane) {
  const auto move = [&](Location& at) {
    at.HorzComponent(plane) += across;
    at.VertComponent(plane) += up;
  };
  if (!item.IsDxfElement()) {
    move(item.GetLocation());
    return;
  }
  auto& element = static_cast<DxfElement&>(item);
  for (int i = 0; i < element.GetVertexCount(); ++i) {
    move(element.GetVertex(i, false));
    element.StoreVertex(i);
  }
}

}  // namespace

bool CVeskView::ClipboardHasObjects() {
  return ClipboardObjects::Of(*QApplication::clipboard()).Offered();
}

std::vector<VeskItem*> CVeskView::CollectCopyList(VeskItem* head) const {
  std::vector<VeskItem*> items;
  if (head) items.push_back(head);
  for (VeskItem* item : selection_)
    if (item != head && (item->IsObject() || item->IsDxfElement())) items.push_back(item);
  for (VeskItem* item : document_.GetNetwork().GetAllObservations()) {
    const auto* observation = static_cast<const Observation*>(item);
    if (Holds(items, observation->GetSource()) && Holds(items, observation->GetTarget()))
      items.push_back(item);
  }
  return items;
}

void CVeskView::CopySelection(bool cut) {
  if (selection_.empty() || (cut && document_.IsLocked())) return;
  const CurrentDocumentScope current(&document_);
  workList_ = CollectCopyList(FindSelectedAt(GetCursorDevicePoint()));
  try {
    const std::vector<std::uint8_t> bytes = WriteClipboardList(workList_);
    auto data = std::make_unique<QMimeData>();
    data->setData(objectsMimeType,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
    QApplication::clipboard()->setMimeData(data.release());
  } catch (const std::exception& error) {
    // Nothing reached the clipboard, so a cut takes nothing away.
    workList_.clear();
    ReportException(error, 0);
    return;
  }
  if (cut) {
    const ParameterBlock* block = Block();
    document_.BeginAction();
    for (auto item = workList_.rbegin(); item != workList_.rend(); ++item) RemoveFromModel(*item);
    if (document_.EndAction(block && block->autoCalculate != 0, false))
      FinishEdit(keyShift, CVeskDoc::hintChanged, nullptr);
  }
  workList_.clear();
}

void CVeskView::Paste(bool atCursor) {
  if (document_.IsLocked()) return;
  const CurrentDocumentScope current(&document_);
  ClearSelection();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(objectsMimeType)) return;
  const QByteArray bytes = data->data(objectsMimeType);
  std::vector<std::unique_ptr<VeskItem>> items;
  try {
    items = ReadClipboardList(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())));
  } catch (const ArchiveError& error) {
    ReportException(error, 0);
    return;
  }
  if (items.empty()) return;

  // The first item goes to the cursor location (where the context menu
  // opened) in the view's plane; depths stay as copied, since the cursor
  // has none.
  const Location& reference = PlacementAnchor(*items.front());
  const double across = cursorLocation_.HorzComponent(viewPlane_) - reference.HorzComponent(viewPlane_);
  const double up = cursorLocation_.VertComponent(viewPlane_) - reference.VertComponent(viewPlane_);
  PasteScope scope(document_);
  std::vector<VeskItem*> added;
  Network& network = document_.GetNetwork();
  try {
    for (std::unique_ptr<VeskItem>& item : items) {
      if (item->IsObservation()) {
        auto* observation = static_cast<Observation*>(item.get());
        // An end that did not join leaves its observations out.
        if (!Holds(added, observation->GetSource()) || !Holds(added, observation->GetTarget()))
          continue;
        std::unique_ptr<Observation> owned(static_cast<Observation*>(item.release()));
        network.AddObservation(std::move(owned), 0);
        continue;
      }
      const bool element = item->IsDxfElement();
      if (!item->IsObject() && !element) continue;
      if (atCursor) MoveInPlane(*item, across, up, viewPlane_);
      item->SetName("", VeskItem::nameLong);
      VeskItem* joined = element ? document_.GetDrawing().AddElement(std::move(item), false)
                                 : network.AddObject(std::unique_ptr<Object>(static_cast<Object*>(item.release())), 0);
      if (!joined) continue;
      added.push_back(joined);
      SelectItem(joined, false);
    }
  } catch (const ConflictCancelled&) {
    // The items added so far stay.
  } catch (const std::exception& error) {
    // A paste is one step: refused in part, none of it stays.
    scope.TakeBack();
    ReportException(error, 0);
    return;
  }
  const ParameterBlock* block = Block();
  if (scope.End(block && block->autoCalculate != 0))
    FinishEdit(keyShift, CVeskDoc::hintChanged, added.empty() ? nullptr : added.front());
  ShowNameChanges();
}

}  // namespace vesk
