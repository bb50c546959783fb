#pragma once

#include <QString>
#include <Qt>

#include "ui/KeyStateFilter.h"
#include "ui/UiService.h"

class QKeyEvent;

namespace ui {

// The UI service on Qt Widgets: message boxes, file dialogs and progress
// dialogs are modal to the active window; the wait cursor is the application's
// override cursor. Needs a QApplication.
class QtUiService : public UiService {
public:
  int messageBox(std::string_view text, std::string_view caption, unsigned type) override;
  std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
  std::optional<std::size_t> chooseItem(std::string_view caption,
                                        const std::vector<std::string>& names,
                                        std::size_t selected) override;
  std::unique_ptr<Progress> beginProgress(std::string_view title, int maximum) override;
  void beginWaitCursor() override;
  void endWaitCursor() override;
  int pumpEvents(char key) override;
  bool pumpEvent() override;
  // Caps Lock is read from the X server (Xkb) when the application runs on
  // one; on other display servers it reads as off.
  bool modifierDown(ModifierKey key) const override;
  bool cursorInWindow(WindowId window, int& x, int& y) const override;
  // A visible window is shown again with its new flags.
  bool modifyWindowFlags(WindowId window, unsigned remove, unsigned add) override;
};

// The Qt name filter of one type-list entry: the description without a
// pattern list of its own, then the patterns in parentheses, blank-separated.
QString qtNameFilter(const FileFilter& filter);

// A Qt key press or release as the key watch reads it.
KeyMessage keyMessageOf(const QKeyEvent& event);

}  // namespace ui
