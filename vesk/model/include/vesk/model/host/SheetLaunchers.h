#pragma once

#include <vector>

namespace vesk {

class PlayGround;
class VeskItem;

// The property sheets, shown by the installed application host; without a
// host nothing is shown and the modal ones answer as cancelled.

// The 3-D properties at the mouse (0) or the main window's bottom-right (1).
void Open3DProperties(int position);
// The item property sheet on the items. With another frame, the current
// document's frame holds that frame's parameters while the sheet runs and
// its own again afterwards (without a document the sheet runs on the other
// frame). False when the user cancelled.
bool OpenStdDevSheet(const std::vector<VeskItem*>& items, PlayGround* frame, int option1,
                     int option2);
// The settings sheet: with a current document inside an undoable snapshot
// (dropped on cancel), without one stored as the default parameter file on
// OK. False when the user cancelled.
bool OpenSettings();
// An object's or observation's sheet; on OK the current document updates its
// views with hint 2 for the item.
void OpenItemProperties(VeskItem& item);

}  // namespace vesk
