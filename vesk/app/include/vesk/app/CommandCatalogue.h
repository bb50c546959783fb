#pragma once

class QAction;
class QIcon;

namespace vesk {

// Gives the action the text, tool tip, shortcut and icon of its command (as
// the menus and toolbars show them); a command not in the catalogue gets its
// number as text.
void DescribeCommand(QAction& action, unsigned id);

// The toolbar icon of a command, drawn for the toolbars; a null icon for a
// command without one.
QIcon CommandIcon(unsigned id);

}  // namespace vesk
