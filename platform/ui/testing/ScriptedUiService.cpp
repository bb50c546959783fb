/*
 * Stands in for a user in tests: requests are written to logs, and answers come from queues filled
 * beforehand through the expect functions. Message boxes, file dialogs and item choices have a
 * queue each, so order matters within a kind but not between kinds. Progress indicators hold no
 * log of their own and write into the service that began them, which must therefore outlive them.
 */
#include "ui/ScriptedUiService.h"

#include <gtest/gtest.h>

namespace ui {

class ScriptedProgress : public Progress {
public:
  explicit ScriptedProgress(ScriptedUiService& owner) : owner_(owner) {}
  // Destruction is what logs the end, so a test must let the indicator go before it looks for the
  // End event.
  ~ScriptedProgress() override { record(Kind::End, 0, {}); }
  void setMaximum(int maximum) override { record(Kind::Maximum, maximum, {}); }
  void setValue(int value) override { record(Kind::Value, value, {}); }
  void setText(std::string_view text) override { record(Kind::Text, 0, std::string(text)); }
  void setDetail(std::string_view text) override { record(Kind::Detail, 0, std::string(text)); }
  // Read from the owner at the time of the call, so cancelProgress also reaches indicators begun
  // earlier.
  bool cancelled() const override { return owner_.cancelProgress_; }
  bool cancelledWithShift() const override {
    return owner_.cancelProgress_ && owner_.cancelWithShift_;
  }

private:
  using Kind = ScriptedUiService::ProgressEvent::Kind;
  void record(Kind kind, int number, std::string text) {
    owner_.progress_.push_back({kind, number, std::move(text)});
  }
  ScriptedUiService& owner_;
};

int ScriptedUiService::messageBox(std::string_view text, std::string_view caption,
                                  unsigned type) {
  // Logged before the queue is looked at, so an unscripted box still shows up in messageBoxes().
  messageBoxes_.push_back({std::string(text), std::string(caption), type});
  if (boxAnswers_.empty()) {
    ADD_FAILURE() << "unexpected message box: \"" << text << "\" (" << caption << ")";
    // ADD_FAILURE marks the test failed but does not stop it, so the caller still needs a valid
    // button.
    return defaultButtonOf(type);
  }
  const int answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedUiService::chooseFile(const FileDialogRequest& request) {
  fileDialogs_.push_back(request);
  if (fileAnswers_.empty()) {
    ADD_FAILURE() << "unexpected file dialog for \"" << request.initialName << "\"";
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

std::optional<std::size_t> ScriptedUiService::chooseItem(std::string_view caption,
                                                         const std::vector<std::string>& names,
                                                         std::size_t selected) {
  choices_.push_back({std::string(caption), names, selected});
  if (choiceAnswers_.empty()) {
    ADD_FAILURE() << "unexpected item choice \"" << caption << "\"";
    return std::nullopt;
  }
  const std::optional<std::size_t> answer = choiceAnswers_.front();
  choiceAnswers_.pop_front();
  return answer;
}

std::unique_ptr<Progress> ScriptedUiService::beginProgress(std::string_view title,
                                                           int maximum) {
  progress_.push_back({ProgressEvent::Kind::Begin, maximum, std::string(title)});
  return std::make_unique<ScriptedProgress>(*this);
}

void ScriptedUiService::beginWaitCursor() {
  // The depth falls again with the matching end while the count shown keeps growing: two nested
  // cursors, both ended, leave 0 and 2.
  ++waitCursorDepth_;
  ++waitCursorsShown_;
}

void ScriptedUiService::endWaitCursor() {
  EXPECT_GT(waitCursorDepth_, 0) << "wait cursor ended more often than begun";
  --waitCursorDepth_;
}

int ScriptedUiService::pumpEvents(char key) {
  pumpedKeys_.push_back(key);
  // Running out of keys is no failure, unlike the dialogs, because a working loop may pump many
  // times without a key.
  if (keyResults_.empty()) return 0;
  const int result = keyResults_.front();
  keyResults_.pop_front();
  return result;
}

bool ScriptedUiService::modifierDown(ModifierKey key) const {
  switch (key) {
    case ModifierKey::Shift: return shiftDown_;
    case ModifierKey::Control: return controlDown_;
    case ModifierKey::CapsLock: return capsLocked_;
    case ModifierKey::NumLock: return false;  // a keyboard without Num Lock
  }
  return false;
}

void ScriptedUiService::expectMessageBox(int answer) { boxAnswers_.push_back(answer); }

void ScriptedUiService::expectFileDialog(std::optional<std::string> path) {
  // An empty path is turned into no path, so chooseFile has one way to report a cancelled dialog.
  if (path && path->empty()) path.reset();
  fileAnswers_.push_back(std::move(path));
}

void ScriptedUiService::expectChoice(std::optional<std::size_t> position) {
  choiceAnswers_.push_back(position);
}

void ScriptedUiService::expectKey(int result) { keyResults_.push_back(result); }

std::size_t ScriptedUiService::pendingAnswers() const {
  return boxAnswers_.size() + fileAnswers_.size() + choiceAnswers_.size() + keyResults_.size();
}

}  // namespace ui
