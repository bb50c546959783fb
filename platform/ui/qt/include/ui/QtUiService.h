#pragma once

#include <memory>

#include <QString>
#include <Qt>

#include "ui/KeyStateFilter.h"
#include "ui/UiService.h"

class QKeyEvent;

namespace ui {

class GuiThreadCalls;

// The UI service on Qt Widgets: message boxes, file dialogs and progress
// dialogs are modal to the active window; the wait cursor is the application's
// override cursor. Needs a QApplication.
//
// It answers any thread. A question from another thread (a message box, a
// file dialog, an item choice, a modifier key, a window's cursor or flags)
// is posted to the
// user-interface thread, and the asking thread waits until it is answered
// there or released (answerWaitingQuestions, beginDefaultAnswers). Progress
// asked for by another thread shows in a modeless dialog that the thread's
// calls reach by posting, without waiting; wait cursors are posted too, and
// such a thread has no events of its own to pump (pumpEvent returns true at
// once).
class QtUiService : public UiService {
public:
  QtUiService();
  ~QtUiService() override;
  QtUiService(const QtUiService&) = delete;
  QtUiService& operator=(const QtUiService&) = delete;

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
  // Caps Lock and Num Lock are read from the X server (Xkb) when the
  // application runs on one; on other display servers they read as off.
  bool modifierDown(ModifierKey key) const override;
  bool cursorInWindow(WindowId window, int& x, int& y) const override;
  // A visible window is shown again with its new flags.
  bool modifyWindowFlags(WindowId window, unsigned remove, unsigned add) override;
  void answerWaitingQuestions(std::thread::id asker) override;
  void beginDefaultAnswers(std::thread::id asker) override;
  void endDefaultAnswers(std::thread::id asker) override;

  // Questions of other threads that wait for their answer now.
  std::size_t waitingQuestions() const;

private:
  std::unique_ptr<GuiThreadCalls> calls_;
};

// The Qt name filter of one type-list entry: the description without a
// pattern list of its own, then the patterns in parentheses, blank-separated.
QString qtNameFilter(const FileFilter& filter);

// A Qt key press or release as the key watch reads it.
KeyMessage keyMessageOf(const QKeyEvent& event);

}  // namespace ui
