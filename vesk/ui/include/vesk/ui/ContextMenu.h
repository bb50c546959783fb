#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QKeySequence>

class QMenu;
class QWidget;

namespace vesk {

// The state a caller wants one command of a context menu to take.
struct MenuItemState {
  int enabled = 1;  // 0 greys the item
  int checked = 0;  // non-zero puts a check mark on it
  // When non-zero the item becomes a text item with this command and `text`.
  unsigned commandId = 0;
  std::string text;
};
// By command identifier.
using MenuItemStates = std::map<unsigned, MenuItemState>;

// One item of a menu resource's first pop-up; command 0 is a separator,
// unless the entry holds a pop-up of its own, shown under its text.
struct MenuEntry {
  unsigned commandId = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuEntry> popup = {};
};

// Menu resources by identifier: the items of each menu's first pop-up. The
// application registers its menus at start-up; registering an identifier
// again replaces its items.
void RegisterMenuResource(int menuId, std::vector<MenuEntry> firstPopup);

// Tells the keys that run a command anywhere in the program (an empty key
// sequence for none), so that context menus show them beside the command's
// item; an empty function (the default) shows none.
void SetCommandShortcuts(std::function<QKeySequence(unsigned commandId)> shortcut);

// The first pop-up of the menu resource with each item's recorded state
// applied, by position; items without a record keep the resource's state.
// Each action carries its command identifier as data, and its text the
// command's keys after a tab. Null when the menu resource is not registered.
std::unique_ptr<QMenu> BuildContextMenu(int menuId, const MenuItemStates* states);

// Shows the menu at screen point (x, y) until it closes; the chosen command
// goes to `dispatch`. False, with nothing shown, when the menu resource is
// not registered.
bool TrackContextMenu(int menuId, int x, int y, QWidget* owner, const MenuItemStates* states,
                      const std::function<void(unsigned commandId)>& dispatch);

}  // namespace vesk
