// The list view's commands, menu and mouse.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "ListRowModel.h"
#include "shared/util_text.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/ui/GridEditDialog.h"
#include "vesk/views/CVeskListView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The static's initialiser runs on the first call only, so each later opening of the menu finds
// the resource registered and does nothing here.
void RegisterListMenu() {
  static const bool registered = [] {
    RegisterMenuResource(command::listMenu, {{command::stdDeviations, "Standard deviations..."},
                                             {},
                                             {command::listEllipses, "List Ellipses"},
                                             {command::printPreviewList, "Print Preview &List"},
                                             {command::printList, "Print &List ..."},
                                             {},
                                             {command::editDelete, "&Delete"}});
    return true;
  }();
  (void)registered;
}

// Observations go before objects: taking an object out takes its
// observations along, which must not be reached afterwards.
int RemovalOrder(const VeskItem* item) { return item->IsObservation() ? 0 : 1; }

// A document without a block counts as not calculating automatically. Both edits below pass the
// answer to EndAction.
bool AutoCalculates(const CVeskDoc& document) {
  const PlayGround* block = document.GetPlayGround();
  return block && block->autoCalculate != 0;
}

}  // namespace

void CVeskListView::AddCommands() {
  commands_.GuardEdits([this] { return document_.RefuseWhileLocked(); });
  commands_.On(
      command::stdDeviations, [this] { EditStdDevs(); },
      [this](CommandState& state) { state.Enable(!IsRootCategory() && !document_.IsLocked()); });
  commands_.On(
      command::listEllipses, [this] { ToggleEllipseMode(); },
      [this](CommandState& state) {
        state.Enable(IsEllipseCategory());
        state.SetCheck(ellipseMode_);
      });
  // The 2-D view prints the list.
  for (const unsigned id : {command::printList, command::printPreviewList})
    commands_.On(
        id,
        [this, id] {
          // The view is looked up on each call rather than kept, so a 2-D view that has gone
          // leaves a null pointer here and the command does nothing.
          if (auto* plan = dynamic_cast<CommandTarget*>(FindView(&document_, 0))) plan->OnCommand(id);
        },
        [this, id](CommandState& state) {
          const auto* plan = dynamic_cast<CommandTarget*>(FindView(&document_, 0));
          state.Enable(plan && plan->HandlesCommand(id));
        });
  commands_.On(
      command::editDelete, [this] { DeleteSelected(); },
      [this](CommandState& state) {
        state.Enable(!document_.IsLocked() && selectionModel()->hasSelection());
      });
}

// --- The selected items ---

std::vector<VeskItem*> CVeskListView::GetSelectedItems() {
  // Leaves each item's row number in its listViewMark, which is how callers find the row again.
  // They must set the marks back to -1 when done.
  std::vector<VeskItem*> items;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    const ListRow& row = Row(index.row());
    // A vertex row carries its element's item pointer, so without this test choosing one vertex
    // would pass the whole element on to be deleted.
    if (!row.item || row.vertex >= 0) continue;
    row.item->listViewMark = index.row();
    items.push_back(row.item);
  }
  return items;
}

// Works on pairs of item and row taken before anything is removed, because the marks are cleared
// before the question is asked and a refusal must leave none behind.
void CVeskListView::DeleteSelected() {
  std::vector<std::pair<VeskItem*, int>> selected;
  for (VeskItem* item : GetSelectedItems()) {
    selected.emplace_back(item, item->listViewMark);
    item->listViewMark = -1;
  }
  if (selected.empty()) return;
  const CurrentDocumentScope current(&document_);
  if (!ConfirmDelete({})) return;
  // Stable, so items of the same group keep their selection order: object A, observation B, object
  // C becomes B, A, C.
  std::stable_sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) {
    return RemovalOrder(a.first) < RemovalOrder(b.first);
  });
  document_.BeginAction();
  // An item leaving is forgotten by its row, so what an earlier removal took
  // along is skipped.
  for (const auto& [item, row] : selected)
    if (Row(row).item == item) RemoveFromModel(item);
  // The views are refreshed only when EndAction reports a change.
  if (document_.EndAction(AutoCalculates(document_), false))
    document_.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
}

// The row marks set by GetSelectedItems stay in place while the sheet is open, since RefreshRows
// needs them afterwards to find the rows.
void CVeskListView::EditStdDevs() {
  const std::vector<VeskItem*> items = GetSelectedItems();
  if (items.empty()) return;
  const CurrentDocumentScope current(&document_);
  // Raised before the action begins and lowered only after it ends; the chosen rows are then
  // redrawn here in one go.
  updatesSuppressed_ = true;
  document_.BeginAction();
  OpenStdDevSheet(items, nullptr, 1, 0);
  const bool changed = document_.EndAction(AutoCalculates(document_), false) != 0;
  updatesSuppressed_ = false;
  if (changed) RefreshRows(items, true);
  // Needed when nothing changed and RefreshRows was not called; after a refresh the marks are
  // already -1.
  for (VeskItem* item : items) item->listViewMark = -1;
}

// Rebuilds the rows that the items' marks point to. With reset false the marks survive for a
// further call.
void CVeskListView::RefreshRows(const std::vector<VeskItem*>& items, bool reset) {
  const bool ellipses = ellipseMode_ && IsEllipseCategory();
  for (VeskItem* item : items) {
    // The range is tested before Row is asked, and the row must still hold this item; a stale mark
    // would otherwise overwrite another item's row.
    if (item->listViewMark >= 0 && item->listViewMark < RowCount() &&
        Row(item->listViewMark).item == item)
      model_->ReplaceRow(item->listViewMark, MakeListRow(*item, document_, ellipses));
    if (reset) item->listViewMark = -1;
  }
}

// --- Mouse ---

std::unique_ptr<QMenu> CVeskListView::BuildListMenu() {
  RegisterListMenu();
  MenuItemStates states;
  MenuItemState& edit = states[command::stdDeviations];
  edit.enabled = !IsRootCategory();
  edit.commandId = command::stdDeviations;
  // One command serves both kinds of category; only its caption differs, coordinates for objects
  // and standard deviations for the rest.
  edit.text = ModelString(IsObjectCategory() ? vesk_resources::IDS_LIST_COORDINATES
                                             : vesk_resources::IDS_LIST_STD_DEVIATIONS);
  // Offered on a chosen row even while the document is locked: choosing it
  // then says why nothing is deleted.
  states[command::editDelete].enabled = selectionModel()->hasSelection();
  states[command::listEllipses].enabled = IsEllipseCategory();
  states[command::listEllipses].checked = ellipseMode_;
  return BuildContextMenu(command::listMenu, &states);
}

void CVeskListView::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu = BuildListMenu();
  if (!menu) return;
  // From the keyboard the menu opens on the current row.
  QPoint at = event->globalPos();
  // A keyboard request has no useful mouse position. Without a current row that has a visible
  // rectangle, the menu opens at the viewport's top left corner.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    const QModelIndex current = currentIndex();
    const QRect row = current.isValid() ? visualRect(current) : QRect();
    at = viewport()->mapToGlobal(row.isValid() ? row.center() : QPoint(0, 0));
  }
  // exec returns null when the menu is dismissed. A choice carries its command id as data and goes
  // through OnCommand to the handlers set in AddCommands.
  if (const QAction* chosen = menu->exec(at)) OnCommand(chosen->data().toUInt());
}

void CVeskListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !current.isValid()) {
    QTreeView::keyPressEvent(event);
    return;
  }
  // The centre of the current cell stands in for a click, so keyboard and mouse share the same hit
  // test.
  OpenPropertiesAt(visualRect(current).center());
}

void CVeskListView::OpenPropertiesAt(QPoint client) {
  const QModelIndex index = indexAt(client);
  if (!index.isValid()) return;
  VeskItem* item = Row(index.row()).item;
  // Drawing elements have no property sheet.
  if (!item || item->IsDxfElement()) return;
  const CurrentDocumentScope current(&document_);
  OpenItemProperties(*item);
}

// Returns true once the point is on a vertex's coordinate cell, even if the edit is refused,
// cancelled or not a number, and false anywhere else.
bool CVeskListView::EditVertexAt(QPoint client) {
  const QModelIndex index = indexAt(client);
  if (!index.isValid()) return false;
  const ListRow& row = Row(index.row());
  // The column on screen is translated to a cell number through Columns; cells 1 to 3 hold x, y
  // and z.
  const int cell = Columns()[static_cast<std::size_t>(index.column())].cell;
  if (row.kind != kindNone || !row.item || !row.item->IsDxfElement() || row.vertex < 0 || cell < 1 ||
      cell > 3)
    return false;
  if (document_.RefuseWhileLocked()) return true;
  auto* element = static_cast<DxfElement*>(row.item);
  // Copied out because row refers into the list, which may change while the dialog runs.
  const int vertex = row.vertex;
  std::string text = CellText(row, cell, true);
  GridEditDialog dialog(*this, index.row(), index.column(), text);
  double value = 0.0;
  if (dialog.exec() != QDialog::Accepted || !IsNumber(text, &value)) return true;
  // The element may have left while the dialog ran.
  if (RowCount() <= index.row() || Row(index.row()).item != element) return true;
  // The same element may still have lost vertices meanwhile, so the index is checked again before
  // use.
  if (static_cast<std::size_t>(vertex) >= element->GetVertices().size()) return true;
  const CurrentDocumentScope current(&document_);
  // Must come before the write below, as undoing needs the old coordinate.
  document_.ModifyWithUndo(element, false);
  Location& position = element->GetVertex(vertex, false);
  // Cell 2 picks coordinates[1], which is y. The number passes through float, so 1234567.89 is
  // stored as 1234567.875.
  double* coordinates[] = {&position.x, &position.y, &position.z};
  *coordinates[cell - 1] = static_cast<float>(value);
  element->StoreVertex(vertex);
  document_.UpdateViews(true, CVeskDoc::hintChanged, element);
  return true;
}

void CVeskListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint client = event->position().toPoint();
  // The answer can be ignored: a vertex row belongs to a drawing element, which OpenPropertiesAt
  // turns away, so no sheet follows the edit.
  EditVertexAt(client);
  QTreeView::mouseDoubleClickEvent(event);
  OpenPropertiesAt(client);
}

}  // namespace vesk
