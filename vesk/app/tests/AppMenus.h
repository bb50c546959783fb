#pragma once

#include <QString>

class QAction;

namespace vesk {
class CMainFrame;
}

namespace vesk::test {

// The command's action where the user finds it: in the main frame's
// top-level menu of the title (its submenus included) as the menu shows it
// now; null when it is not there.
QAction* MenuCommand(CMainFrame& frame, const QString& menuTitle, unsigned id);

}  // namespace vesk::test
