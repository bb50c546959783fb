/*
 * Derives a message box's buttons and its default, escape and dismissed answers from the bits of
 * its type, with the list from buttonsOf as the base of the others.
 */
#include "ui/MessageBoxTypes.h"

#include <algorithm>

namespace ui {

std::vector<int> buttonsOf(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int defaultButtonOf(unsigned type) {
  const std::vector<int> buttons = buttonsOf(type);
  // 0x100 gives index 1, the second button; an index past the list falls back to the first.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int escapeButtonOf(unsigned type) {
  const std::vector<int> buttons = buttonsOf(type);
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
  if (buttons.size() == 1) return IDOK;
  return 0;
}

int dismissedAnswerOf(unsigned type) {
  const int escape = escapeButtonOf(type);
  // Yes/No has no escape answer, so dismissing it gives its default button.
  return escape != 0 ? escape : defaultButtonOf(type);
}

}  // namespace ui
