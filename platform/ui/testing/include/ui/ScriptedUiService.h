#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/UiService.h"

namespace ui {

// Test double of the UI service: records every request in order, answers
// message boxes, file dialogs and event pumps from queues of scripted answers,
// and fails the running test when a request arrives that was not scripted.
// Install it with ServiceScope for the duration of a test.
class ScriptedUiService : public UiService {
public:
  struct MessageBoxCall {
    std::string text;
    std::string caption;
    unsigned type = 0;
  };
  struct ChoiceCall {
    std::string caption;
    std::vector<std::string> names;
    std::size_t selected = 0;
  };
  struct ProgressEvent {
    enum class Kind { Begin, Maximum, Value, Text, Detail, End };
    Kind kind;
    int number = 0;
    std::string text;
  };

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

  // Answers the next message box with `answer`.
  void expectMessageBox(int answer);
  // Answers the next file dialog with `path`, or cancels it when it is empty.
  void expectFileDialog(std::optional<std::string> path);
  // Answers the next item choice with the position, or cancels it for nothing.
  void expectChoice(std::optional<std::size_t> position);
  // The next event pump reports `result` (as if the watched key came).
  void expectKey(int result);
  // The modifier keys held down until told otherwise.
  void holdModifiers(bool shift, bool control) {
    shiftDown_ = shift;
    controlDown_ = control;
  }
  // Caps Lock toggled on or off until told otherwise.
  void lockCaps(bool on) { capsLocked_ = on; }
  // Every progress indicator begun from now on reports that the user
  // cancelled, with Shift held when told so.
  void cancelProgress(bool withShift = false) {
    cancelProgress_ = true;
    cancelWithShift_ = withShift;
  }

  const std::vector<MessageBoxCall>& messageBoxes() const { return messageBoxes_; }
  const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
  const std::vector<ChoiceCall>& choices() const { return choices_; }
  const std::vector<ProgressEvent>& progress() const { return progress_; }
  const std::vector<char>& pumpedKeys() const { return pumpedKeys_; }
  int waitCursorDepth() const { return waitCursorDepth_; }
  int waitCursorsShown() const { return waitCursorsShown_; }
  // Scripted answers not used yet (message boxes, file dialogs, choices and
  // keys together).
  std::size_t pendingAnswers() const;

private:
  friend class ScriptedProgress;

  std::vector<MessageBoxCall> messageBoxes_;
  std::vector<FileDialogRequest> fileDialogs_;
  std::vector<ChoiceCall> choices_;
  std::vector<ProgressEvent> progress_;
  std::vector<char> pumpedKeys_;
  std::deque<int> boxAnswers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::deque<std::optional<std::size_t>> choiceAnswers_;
  std::deque<int> keyResults_;
  int waitCursorDepth_ = 0;
  int waitCursorsShown_ = 0;
  bool cancelProgress_ = false;
  bool cancelWithShift_ = false;
  bool shiftDown_ = false;
  bool controlDown_ = false;
  bool capsLocked_ = false;
};

}  // namespace ui
