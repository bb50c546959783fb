#pragma once

#include <functional>

#include <QString>

class QAction;
class QPushButton;

namespace vesk {
class CMainFrame;
class ParamPropSheet;
}

namespace vesk::test {

// The command's action where the user finds it: in the main frame's
// top-level menu of the title (its submenus included) as the menu shows it
// now; null when it is not there.
QAction* MenuCommand(CMainFrame& frame, const QString& menuTitle, unsigned id);

// The settings as View > Properties opens them, the Display tab chosen as
// a user does, the unit's radio clicked; `end` gives the button pressed then.
void ClickUnitThen(CMainFrame& frame, int unit, const std::function<QPushButton*(ParamPropSheet&)>& end);
QPushButton* Cancel(ParamPropSheet& sheet);
QPushButton* Ok(ParamPropSheet& sheet);

}  // namespace vesk::test
