/*
 * Keeps the list of questions that other threads wait on and ends those waits early on request. A
 * question is entered before it is posted, marked done by its answer or by a release, and erased
 * by its asker once that wakes. One mutex guards the list, the flags and the default-answer
 * brackets.
 */
#include "GuiThreadCalls.h"

#include <algorithm>

namespace ui {

GuiThreadCalls::GuiThreadCalls() : state_(std::make_shared<State>()) {}

bool GuiThreadCalls::State::enter(std::shared_ptr<CallState> call) {
  const std::lock_guard lock(mutex);
  // Checked under the lock that also adds the call, so beginDefaults either refuses a question
  // here or finds it in the list.
  if (std::find(answeredByDefault.begin(), answeredByDefault.end(), call->asker) !=
      answeredByDefault.end())
    return false;
  waiting.push_back(std::move(call));
  return true;
}

bool GuiThreadCalls::State::isWaiting(const CallState& call) {
  const std::lock_guard lock(mutex);
  return !call.done;
}

void GuiThreadCalls::State::release(std::thread::id asker) {
  // Released calls stay listed until their askers wake and erase them, hence the test of done in
  // waitingCount.
  for (const std::shared_ptr<CallState>& call : waiting)
    if (call->asker == asker) call->done = true;
  answered.notify_all();
}

void GuiThreadCalls::answerWaiting(std::thread::id asker) {
  const std::lock_guard lock(state_->mutex);
  state_->release(asker);
}

void GuiThreadCalls::beginDefaults(std::thread::id asker) {
  const std::lock_guard lock(state_->mutex);
  state_->answeredByDefault.push_back(asker);
  state_->release(asker);
}

void GuiThreadCalls::endDefaults(std::thread::id asker) {
  const std::lock_guard lock(state_->mutex);
  std::vector<std::thread::id>& open = state_->answeredByDefault;
  const auto entry = std::find(open.begin(), open.end(), asker);
  // Erases one entry only: with two brackets open, the thread still gets default answers after the
  // first ends.
  if (entry != open.end()) open.erase(entry);
}

std::size_t GuiThreadCalls::waitingCount() const {
  const std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(
      std::count_if(state_->waiting.begin(), state_->waiting.end(),
                    [](const std::shared_ptr<CallState>& call) { return !call->done; }));
}

}  // namespace ui
