#pragma once

#include <string_view>

#include <QKeySequence>

class QAction;
class QIcon;

namespace vesk {

// Gives the action the text, tool tip, shortcut and icon of its command (as
// the menus and toolbars show them), and its prompt as status tip and
// What's-This text; a command not in the catalogue gets its number as text.
void DescribeCommand(QAction& action, unsigned id);

// The keys that run the command; empty for none.
QKeySequence CommandShortcut(unsigned id);

// What the command does, in one line for the status bar and for context
// help; empty for a command without a prompt.
std::string_view CommandPrompt(unsigned id);

// The toolbar icon of a command, drawn for the toolbars; a null icon for a
// command without one.
QIcon CommandIcon(unsigned id);

}  // namespace vesk
