#pragma once

#include <QString>
#include <Qt>

#include "ui/UiService.h"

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
  bool modifierDown(ModifierKey key) const override;
};

// The Qt name filter of one type-list entry: the description without a
// pattern list of its own, then the patterns in parentheses, blank-separated.
QString qtNameFilter(const FileFilter& filter);

// What a key press of the Qt key with these modifiers means to a watch for
// `key` (see UiService::pumpEvents): 0 when it is another key.
int watchedKeyResult(char key, int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace ui
