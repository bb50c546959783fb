// The editing commands of the 2-D view, its context menus, properties and
// the end of a calculation.
#include <QContextMenuEvent>
#include <QMenu>

#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

using namespace command;

struct ModeCommand {
  unsigned id;
  int mode;
};
// AddEditingCommands walks this table, so a new row gets both its toggle and its check mark.
constexpr ModeCommand addModeCommands[] = {
    {newStation, 133},  {newPoint, 134},   {newScaleBar, 135},         {newLine, CVeskView::modeLine},
    {newDirection, 138}, {newDistance, 139}, {newTriplet, 143},        {newHeightDifference, 140},
    {newRelation, 132},
};

MenuEntry Item(unsigned id, const char* text) { return {id, text}; }
MenuEntry Separator() { return {}; }

// The initializer of the static runs once, so later calls register nothing again.
void RegisterViewMenus() {
  static const bool registered = [] {
    RegisterMenuResource(selectionMenu, {Item(editCopy, "&Copy Selection"),
                                         Item(editCut, "&Cut Selection"), Separator(),
                                         Item(propertiesAtMouse, "Pr&operties")});
    // A popup heading has the id 0, which BuildViewContextMenu skips when it collects the commands
    // to ask for their state.
    MenuEntry filter{0, "&Filter"};
    filter.popup = {Item(noFilter, "&No Filter"),
                    Separator(),
                    Item(showObjects, "&Objects"),
                    Item(showPoints, "&Points"),
                    Item(showDirections, "Di&rections"),
                    Item(showDistances, "Di&stances"),
                    Item(showHeightDiffs, "&Height Differences"),
                    Item(showRelations, "&Relations"),
                    Item(showDrawing, "&Drawing")};
    MenuEntry insert{0, "&Insert"};
    insert.popup = {Item(newStation, "&Station"),   Item(newPoint, "&Point"),
                    Item(newScaleBar, "Scale &Bar"), Separator(),
                    Item(newDirection, "&Direction"), Item(newDistance, "Dis&tance"),
                    Item(newTriplet, "&Triplet"),     Item(newHeightDifference, "&Height Difference")};
    // Both popups must be filled before this point, since the list takes copies of them.
    RegisterMenuResource(viewMenu, {Item(pasteHere, "&Paste"), Separator(), filter,
                                    Item(showEllipses, "&Ellipses"),
                                    Item(showRelEllipses, "&Relative Ellipses"),
                                    Item(boundary, "&Boundary"), Separator(),
                                    Item(showNames, "&Names"),
                                    Item(abbreviatedNames, "&Abbreviated Names"), Separator(),
                                    insert, Item(calculate, "&Calculate"),
                                    Item(propertiesAtMouse, "Pr&operties"), Separator(),
                                    Item(editDelete, "&Delete")});
    return true;
  }();
  (void)registered;
}

}  // namespace

void CVeskView::AddEditingCommands() {
  for (const ModeCommand& command : addModeCommands)
    commands_.On(
        command.id, [this, mode = command.mode] { ToggleMouseMode(mode); },
        [this, mode = command.mode](CommandState& state) { state.SetCheck(mouseMode_ == mode); });
  commands_.On(
      zoomMode, [this] { ToggleMouseMode(modeZoom); },
      [this](CommandState& state) { state.SetCheck(mouseMode_ == modeZoom); });
  commands_.On(
      undoZoom, [this] { UndoZoom(); },
      [this](CommandState& state) { state.Enable(!document_.GetZoomStack().IsEmpty()); });
  commands_.On(zoomTotal, [this] { ZoomTotal(); });
  commands_.On(selectMode,
               [this] { SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr); });
  commands_.On(
      calculate,
      [this] {
        const CurrentDocumentScope current(&document_);
        ParameterBlock* block = Block();
        if (!block) return;
        // The outer action spans the toggle and the ellipses flag set after it, and closes only
        // when both are done.
        document_.BeginAction();
        ToggleDisplayFlag(&ParameterBlock::autoCalculate);
        // Reads the flag after the toggle: switching calculation on also shows the ellipses,
        // switching it off leaves them as they are.
        if (block->autoCalculate) block->showEllipses = 1;
        document_.EndAction(block->autoCalculate != 0, false);
      },
      [this](CommandState& state) {
        const ParameterBlock* block = Block();
        state.Enable(block != nullptr);
        state.SetCheck(block && block->autoCalculate != 0);
      });
  commands_.On(
      lock,
      [this] {
        ParameterBlock* block = Block();
        if (!block) return;
        // Returns to select mode while the document is still unlocked, so that no adding mode
        // stays active under the lock.
        if (!block->locked) SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr);
        // Written directly, without ChangeDisplay, so no ModifyWithUndo goes with it here.
        block->locked = block->locked ? 0 : 1;
        // What the lock refused is said no more.
        if (!block->locked) ShowStatusMessage(0, {});
      },
      [this](CommandState& state) {
        const ParameterBlock* block = Block();
        state.Enable(block != nullptr);
        state.SetCheck(block && block->locked != 0);
      });
  // ShowPropertiesAt expects client coordinates and converts them back itself, hence the
  // conversion here.
  commands_.On(propertiesAtMouse, [this] { ShowPropertiesAt(ToClient(GetCursorDevicePoint())); });
  commands_.On(
      editCopy, [this] { CopySelection(false); },
      [this](CommandState& state) { state.Enable(!selection_.empty()); });
  commands_.On(
      editCut, [this] { CopySelection(true); },
      [this](CommandState& state) { state.Enable(!selection_.empty() && !document_.IsLocked()); });
  // Shared by both paste commands. The clipboard answer is remembered until the content changes,
  // so frequent updates stay cheap.
  const auto pasteState = [this](CommandState& state) {
    state.Enable(ClipboardHasObjects() && !document_.IsLocked());
  };
  commands_.On(editPaste, [this] { Paste(false); }, pasteState);
  commands_.On(pasteHere, [this] { Paste(true); }, pasteState);
}

// Objects are tried before observations, so an object wins where both are hit. Where neither is
// hit, the settings open instead.
void CVeskView::ShowPropertiesAt(DevicePoint client) {
  const CurrentDocumentScope current(&document_);
  const DevicePoint logical = ToLogical(client);
  VeskItem* item = HitObject(logical);
  if (!item) item = HitObservation(logical);
  if (item)
    OpenItemProperties(*item);
  else
    OpenSettings();
}

void CVeskView::OnCalculationFinished(bool success) {
  const CurrentDocumentScope current(&document_);
  // Results are collected after a failed calculation too; only a successful one goes on to
  // FinishEdit.
  document_.CollectCalculationResults();
  if (success) FinishEdit(0, CVeskDoc::hintCalculated, nullptr);
}

// --- Context menus ---

void CVeskView::RunRoutedCommand(unsigned id) {
  CommandTarget* route = ApplicationCommands();
  // The application's commands take precedence, and the view's own serve as fallback.
  // BuildViewContextMenu chooses in the same order, so an entry is greyed by the target that would
  // run it.
  CommandTarget& target = route && route->HandlesCommand(id) ? *route : commands_;
  if (!target.HandlesCommand(id)) return;
  // The state is asked afresh, because it may have changed since the menu was built; a command
  // disabled by now does not run.
  CommandState state(id);
  target.OnUpdateCommand(state);
  if (state.IsEnabled()) target.OnCommand(id);
}

std::unique_ptr<QMenu> CVeskView::BuildViewContextMenu(DevicePoint client) {
  RegisterViewMenus();
  ActivateView(this);
  const DevicePoint logical = ToLogical(client);
  // Has to happen before a command is chosen: Paste(true) places the first item at the cursor
  // location, which should be where the menu opened.
  SetCursorLocation(logical.x, logical.y);
  UpdatePositionPane();
  // A selected item under the point brings the selection menu, anything else the view menu.
  const int menuId = FindSelectedAt(logical) ? selectionMenu : viewMenu;
  // The menu is built twice: this one only yields the ids, those in popups included, and the one
  // returned carries the states gathered from them.
  const std::unique_ptr<QMenu> probe = BuildContextMenu(menuId, nullptr);
  std::vector<unsigned> ids;
  for (QAction* action : probe->findChildren<QAction*>())
    if (action->data().toUInt() != 0) ids.push_back(action->data().toUInt());
  MenuItemStates states;
  CommandTarget* route = ApplicationCommands();
  for (const unsigned id : ids) {
    // Where the application does not handle the id, the view's commands are asked; if they do not
    // handle it either, the entry is disabled.
    CommandTarget* target = route && route->HandlesCommand(id) ? route : &commands_;
    CommandState state(id);
    if (target->HandlesCommand(id))
      target->OnUpdateCommand(state);
    else
      state.Enable(false);
    MenuItemState& item = states[id];
    item.enabled = state.IsEnabled() ? 1 : 0;
    // A command that set no check state counts as unchecked.
    item.checked = state.Check().value_or(false) ? 1 : 0;
  }
  return BuildContextMenu(menuId, &states);
}

// Takes the first selected object or drawing element whose box centre is visible: a box of
// 100..200 by 40..80 gives (150, 60), converted to client coordinates. Observations are passed
// over, and with no centre in sight the middle of the viewport serves.
DevicePoint CVeskView::KeyboardMenuPoint() {
  const CurrentDocumentScope current(&document_);
  const QRect shown = viewport()->rect();
  for (VeskItem* item : selection_) {
    if (!item->IsObject() && !item->IsDxfElement()) continue;
    const Rect box = item->GetBoundingRect(viewPlane_);
    const DevicePoint client = ToClient({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    if (shown.contains(client.x, client.y)) return client;
  }
  return {shown.center().x(), shown.center().y()};
}

void CVeskView::contextMenuEvent(QContextMenuEvent* event) {
  // No menu opens while a drag is in progress in the view.
  if (drag_) return;
  const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
  const DevicePoint client =
      keyboard ? KeyboardMenuPoint() : DevicePoint{event->pos().x(), event->pos().y()};
  std::unique_ptr<QMenu> menu = BuildViewContextMenu(client);
  // The flags are passed along because setParent with a parent alone would reset them, and the
  // menu would no longer be a popup window. The unique_ptr still deletes the menu at the end,
  // which also detaches it from the window.
  if (QWidget* owner = window()) menu->setParent(owner, menu->windowFlags());
  const QPoint at =
      keyboard ? viewport()->mapToGlobal(QPoint(client.x, client.y)) : event->globalPos();
  // exec returns null when the menu is dismissed. The chosen action belongs to the menu, so its id
  // is read while the menu still exists.
  if (const QAction* chosen = menu->exec(at)) RunRoutedCommand(chosen->data().toUInt());
}

}  // namespace vesk
