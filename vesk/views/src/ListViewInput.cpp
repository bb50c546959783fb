// The list view's commands, menu and mouse.
#include "vesk/views/CVeskListView.h"

namespace vesk {

void CVeskListView::AddCommands() {}

}  // namespace vesk
