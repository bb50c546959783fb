// The tree view's mouse, menu, commands and drops.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/VeskDataHelper.h"

namespace vesk {
namespace {

// The define commands and the observation kinds (type ids) they define.
struct DefineCommand {
  unsigned id;
  int typeId;
  const char* text;  // in the "&Define" menu; null for none
};
constexpr DefineCommand defineCommands[] = {
    {command::newTriplet, 143, "&Triplet"},
    {command::newDistance, 139, "Di&stance"},
    {command::newDirection, 138, "Di&rection"},
    {command::newHeightDifference, 140, "&Height Difference"},
    {command::newRelation, 132, nullptr},
};

// The static's initializer runs once, so the menu is registered a single time however often it is
// opened.
void RegisterTreeMenu() {
  static const bool registered = [] {
    std::vector<MenuEntry> entries;
    for (const DefineCommand& define : defineCommands)
      if (define.text) entries.push_back({define.id, define.text});
    RegisterMenuResource(command::treeMenu, std::move(entries));
    return true;
  }();
  (void)registered;
}

QPoint PointOf(const QDropEvent& event) { return event.position().toPoint(); }

// Chooses only the action offered while dragging; dropEvent sets its own, whatever the modifiers.
Qt::DropAction ActionFor(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

// Depth decides, not the lack of children: a node with a grandparent is a leaf, while top-level
// nodes and their direct children are not.
bool IsLeaf(const QTreeWidgetItem* node) { return node->parent() && node->parent()->parent(); }

}  // namespace

void CVeskTreeView::AddCommands() {
  commands_.GuardEdits([this] { return document_.RefuseWhileLocked(); });
  // The handlers copy `typeId`, since they run long after the loop has ended. A command shows as
  // checked while the first plan view's mouse mode equals its type id, for example 139 for
  // newDistance.
  for (const DefineCommand& define : defineCommands)
    commands_.On(
        define.id, [this, typeId = define.typeId] { DefineObservation(typeId); },
        [this, typeId = define.typeId](CommandState& state) {
          const CVeskView* plan = FirstPlanView();
          state.Enable(!document_.IsLocked());
          state.SetCheck(plan && plan->GetMouseMode() == typeId);
        });
  commands_.On(
      command::editDelete, [this] { DeleteAtCursor(); },
      [this](CommandState& state) { state.Enable(!document_.IsLocked() && SelectedLeafItem()); });
}

// Null when the document's first view is missing or is of another class, so callers test the
// result.
CVeskView* CVeskTreeView::FirstPlanView() const {
  return dynamic_cast<CVeskView*>(FindView(&document_, 0));
}

// --- Mouse ---

void CVeskTreeView::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = event->position().toPoint();
  QTreeWidget::mouseMoveEvent(event);
}

void CVeskTreeView::mouseReleaseEvent(QMouseEvent* event) {
  cursor_ = event->position().toPoint();
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  VeskItem* item = nullptr;
  // Clicks on a heading or on empty space end here; only a node that stands for an item makes the
  // plan locate it.
  if (!ItemAtCursor(cursor_, &item)) return;
  if (CVeskView* plan = FirstPlanView()) {
    const CurrentDocumentScope current(&document_);
    plan->LocateItem(*item);
  }
}

// A double-click on an item is kept from the base class, whose own handling could expand or edit
// the node. Objects open their properties; for other items nothing further happens.
void CVeskTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  cursor_ = event->position().toPoint();
  VeskItem* item = nullptr;
  if (!ItemAtCursor(cursor_, &item)) {
    QTreeWidget::mouseDoubleClickEvent(event);
    return;
  }
  if (item->IsObject()) {
    const CurrentDocumentScope current(&document_);
    OpenItemProperties(*item);
  }
}

VeskItem* CVeskTreeView::SelectedLeafItem() const {
  QTreeWidgetItem* node = currentItem();
  VeskItem* item = nullptr;
  // Qt's current item can be unselected, so both are required before Enter, Delete or the keyboard
  // menu may act on it.
  if (!node || !node->isSelected() || !ItemOfTreeItem(node, &item)) return nullptr;
  return item;
}

void CVeskTreeView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Other keys, and Enter without a selected item, leave `item` null and so fall through to the
  // tree's own handling.
  VeskItem* item = enter ? SelectedLeafItem() : nullptr;
  // Drawing elements have no property sheet.
  if (!item || item->IsDxfElement()) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  const CurrentDocumentScope current(&document_);
  OpenItemProperties(*item);
}

void CVeskTreeView::DeleteAtCursor() {
  VeskItem* item = SelectedLeafItem();
  if (!item) return;
  const CurrentDocumentScope current(&document_);
  // The display name is read while the item is still in the model, and a refusal returns before
  // anything has changed.
  if (!ConfirmDelete(item->GetDisplayName(0))) return;
  RemoveFromModel(item);
  document_.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
}

// --- The "&Define" menu ---

std::unique_ptr<QMenu> CVeskTreeView::BuildItemMenu(QPoint client) {
  cursor_ = client;
  VeskItem* item = nullptr;
  if (!ItemAtCursor(client, &item) || !item->IsObject()) return nullptr;
  RegisterTreeMenu();
  // Remembers the object for DefineObservation, which takes it as the source of the new
  // observation. It is set only after the checks, so a click that yields no menu leaves the field
  // as it was.
  menuObject_ = item;
  std::unique_ptr<QMenu> menu = BuildContextMenu(command::treeMenu, nullptr);
  menu->setTitle("&Define");
  return menu;
}

void CVeskTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu is the selected leaf's, and opens on it.
  const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
  QPoint client = event->pos();
  if (keyboard) {
    if (!SelectedLeafItem()) return;
    // The leaf's centre stands in for the mouse position, so that BuildItemMenu finds the selected
    // leaf through the same lookup as a click. The rectangle is in viewport coordinates, hence the
    // viewport's mapping below.
    client = visualItemRect(currentItem()).center();
  }
  std::unique_ptr<QMenu> menu = BuildItemMenu(client);
  if (!menu) return;
  const QPoint at = keyboard ? viewport()->mapToGlobal(client) : event->globalPos();
  // exec blocks until the menu closes, and the command runs before `menuObject_` is cleared, so
  // DefineObservation still finds the object.
  if (const QAction* chosen = menu->exec(at)) OnCommand(chosen->data().toUInt());
  // A menu closed without a choice leaves no object for a later command.
  menuObject_ = nullptr;
}

// One command has two meanings. With an object from the menu, type 139 asks for the ends of a
// distance starting from that object; without one, it toggles mouse mode 139 in the first plan
// view.
void CVeskTreeView::DefineObservation(int typeId) {
  if (VeskItem* source = menuObject_) {
    // Cleared before the question is asked, so that a define command arriving meanwhile cannot use
    // the object a second time.
    menuObject_ = nullptr;
    const CurrentDocumentScope current(&document_);
    document_.GetNetwork().AskObservationEnds(typeId, source);
    return;
  }
  if (CVeskView* plan = FirstPlanView()) plan->ToggleMouseMode(typeId);
}

// --- Drops from a 2-D view of the document ---

void CVeskTreeView::dragEnterEvent(QDragEnterEvent* event) {
  cursor_ = PointOf(*event);
  if (dataHelper_->HasPending() && dataHelper_->ReadPlacement(event->mimeData(), {cursor_.x(), cursor_.y()})) {
    event->setDropAction(ActionFor(event->modifiers()));
    event->accept();
    return;
  }
  ActivateView(this);
  event->ignore();
}

void CVeskTreeView::dragMoveEvent(QDragMoveEvent* event) {
  cursor_ = PointOf(*event);
  if (!dataHelper_->HasPending()) {
    event->ignore();
    return;
  }
  dataHelper_->IsDropPoint({cursor_.x(), cursor_.y()});
  // The first move over a node starts the timer, and later moves leave it running, so the wait is
  // not prolonged by small movements.
  if (!hoverTimer_.isActive()) HoverAt(true);
  event->setDropAction(ActionFor(event->modifiers()));
  event->accept();
}

void CVeskTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
  StopHover();
  dataHelper_->Drop(false);
  event->accept();
}

void CVeskTreeView::dropEvent(QDropEvent* event) {
  cursor_ = PointOf(*event);
  // Ends the hover first, so that no node unfolds under the cursor while the drop is handled.
  StopHover();
  // The drag's items, before the drop lets them go.
  const std::vector<VeskItem*> items = dataHelper_->DraggedItems();
  dataHelper_->Drop(true);
  const int tag = VeskDataHelper::GetDataTag(nullptr);
  VeskItem* object = nullptr;
  // The lookup comes first because `object` stays null when it fails. A drop beside an object, or
  // without items, creates nothing but is still accepted below.
  if (ItemAtCursor(cursor_, &object) && object->IsObject() && !items.empty()) {
    const CurrentDocumentScope current(&document_);
    document_.CreateObservationsWith(object, object->IsStation(), items, tag);
    document_.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  }
  // The source view moves nothing for a drop here: it never reads the drop point.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

// Works in two steps: with `start` it selects the node under the cursor and starts the timer;
// without, it unfolds that node if the cursor is still on it. Having stopped the timer, the second
// step lets the next drag move begin a new wait.
void CVeskTreeView::HoverAt(bool start) {
  QTreeWidgetItem* node = itemAt(cursor_);
  if (!node) return;
  if (start) {
    setCurrentItem(node);
    hoverItem_ = indexFromItem(node);
    hoverTimer_.start();
    return;
  }
  // The persistent index becomes invalid if the node is removed meanwhile, so the comparison then
  // fails instead of meeting a stale pointer.
  if (node == itemFromIndex(hoverItem_) && !IsLeaf(node)) node->setExpanded(true);
  StopHover();
}

void CVeskTreeView::StopHover() {
  hoverTimer_.stop();
  hoverItem_ = QPersistentModelIndex();
}

}  // namespace vesk
