#include "AppMenus.h"

#include <QMenu>
#include <QMenuBar>

#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"

namespace vesk::test {
namespace {

QAction* FindIn(QMenu& menu, const QAction* wanted) {
  for (QAction* action : menu.actions()) {
    if (action == wanted) return action;
    if (QMenu* sub = action->menu())
      if (QAction* found = FindIn(*sub, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

QAction* MenuCommand(CMainFrame& frame, const QString& menuTitle, unsigned id) {
  frame.Router().UpdateCommands();
  const QAction* wanted = frame.Router().Action(id);
  for (QAction* top : frame.menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (!menu || top->text() != menuTitle) continue;
    // Menus that fill themselves as they open do it now.
    Q_EMIT menu->aboutToShow();
    return FindIn(*menu, wanted);
  }
  return nullptr;
}

}  // namespace vesk::test
