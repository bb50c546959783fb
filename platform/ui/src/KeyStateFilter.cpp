/*
 * Turns key messages into a code for one watched key, following Shift and Control in variables
 * that all calls share.
 */
#include "ui/KeyStateFilter.h"

#include <cctype>

namespace ui {
namespace {

bool shiftDown = false;
bool controlDown = false;

}  // namespace

int keyStateFilter(char key, const KeyMessage& message) {
  if (message.key == KEY_SHIFT || message.key == KEY_CONTROL) {
    (message.key == KEY_SHIFT ? shiftDown : controlDown) = message.down;
    return 0;
  }
  if (key == 0 || !message.down) return 0;
  if (message.key != std::toupper(static_cast<unsigned char>(key))) return 0;
  // The key alone gives 1, with Shift 3, with Control 5, with both 7.
  return 1 + ((shiftDown || message.shift) ? 2 : 0) + ((controlDown || message.control) ? 4 : 0);
}

}  // namespace ui
