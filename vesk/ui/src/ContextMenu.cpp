/*
 * Builds popup menus from entries registered under a menu id and runs the command the user picks.
 * Optional states, looked up by the registered command id, can replace a command or its enabled
 * and checked marks when the menu is built. Each action carries its final command id as data,
 * which TrackContextMenu hands to `dispatch`.
 */
#include "vesk/ui/ContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>

namespace vesk {
namespace {

std::map<int, std::vector<MenuEntry>>& MenuResources() {
  static std::map<int, std::vector<MenuEntry>> resources;
  return resources;
}

std::function<QKeySequence(unsigned)>& CommandShortcuts() {
  static std::function<QKeySequence(unsigned)> shortcuts;
  return shortcuts;
}

void AddEntry(QMenu& menu, const MenuEntry& entry, const MenuItemStates* states) {
  // An entry with a popup is a submenu whatever its command id; the states apply to its items at
  // every depth.
  if (!entry.popup.empty()) {
    QMenu* popup = menu.addMenu(QString::fromStdString(entry.text));
    for (const MenuEntry& item : entry.popup) AddEntry(*popup, item, states);
    return;
  }
  if (entry.commandId == 0) {
    menu.addSeparator();
    return;
  }
  unsigned command = entry.commandId;
  QString text = QString::fromStdString(entry.text);
  bool enabled = entry.enabled;
  bool checked = entry.checked;
  // The default iterator only fills the type when there are no states; it is not compared then.
  const auto found = states ? states->find(entry.commandId) : MenuItemStates::const_iterator();
  if (states && found != states->end()) {
    const MenuItemState& state = found->second;
    // A state with command 0 keeps the entry's command and text and changes just the marks. If
    // entry 5 has a state with command 7, the action shows the state's text and runs 7.
    if (state.commandId != 0) {
      command = state.commandId;
      text = QString::fromStdString(state.text);
    }
    enabled = state.enabled != 0;
    checked = state.checked != 0;
  }
  // Shown only: the command's own action holds the keys.
  if (const auto& shortcuts = CommandShortcuts())
    if (const QKeySequence keys = shortcuts(command); !keys.isEmpty())
      text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
  QAction* action = menu.addAction(text);
  action->setData(command);
  action->setEnabled(enabled);
  // Only a checked entry is checkable, so the others show no empty check box.
  action->setCheckable(checked);
  action->setChecked(checked);
}

}  // namespace

void SetCommandShortcuts(std::function<QKeySequence(unsigned commandId)> shortcut) {
  CommandShortcuts() = std::move(shortcut);
}

void RegisterMenuResource(int menuId, std::vector<MenuEntry> firstPopup) {
  // Registering a menu id again replaces its entries.
  MenuResources()[menuId] = std::move(firstPopup);
}

std::unique_ptr<QMenu> BuildContextMenu(int menuId, const MenuItemStates* states) {
  const auto resource = MenuResources().find(menuId);
  if (resource == MenuResources().end()) return nullptr;
  auto menu = std::make_unique<QMenu>();
  for (const MenuEntry& entry : resource->second) AddEntry(*menu, entry, states);
  return menu;
}

bool TrackContextMenu(int menuId, int x, int y, QWidget* owner, const MenuItemStates* states,
                      const std::function<void(unsigned commandId)>& dispatch) {
  std::unique_ptr<QMenu> menu = BuildContextMenu(menuId, states);
  if (!menu) return false;
  // The flags are passed on because setParent with a parent alone would turn the popup into a
  // child widget inside the owner.
  if (owner) menu->setParent(owner, menu->windowFlags());
  const QAction* chosen = menu->exec(QPoint(x, y));
  if (chosen && dispatch) dispatch(chosen->data().toUInt());
  // True means the menu was shown, even if the user closed it without a choice.
  return true;
}

}  // namespace vesk
