#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ui/GuiThread.h"

namespace ui {

// Questions that other threads ask the user-interface thread. The asking
// thread posts its question and waits for the answer; a release answers it
// instead with what dismissing gives, and the posted question then finds
// itself answered and shows nothing. The answer comes back through a mutex
// and a condition variable, never a blocking Qt connection, so a release
// always ends the wait.
class GuiThreadCalls {
public:
  GuiThreadCalls();

  // Runs `question` on the user-interface thread and returns its answer;
  // `dismissed` when the question was released first.
  template <class Answer>
  Answer ask(std::function<Answer()> question, Answer dismissed) {
    auto call = std::make_shared<Call<Answer>>();
    if (!state_->enter(call)) return dismissed;
    // The posted question holds the shared state: it may run after the asker
    // was released and this object is gone.
    postToGuiThread([state = state_, call, question = std::move(question)] {
      if (!state->isWaiting(*call)) return;
      Answer answer = question();
      const std::lock_guard lock(state->mutex);
      if (!call->done) call->answer = std::move(answer);
      call->done = true;
      state->answered.notify_all();
    });
    std::unique_lock lock(state_->mutex);
    state_->answered.wait(lock, [&call] { return call->done; });
    std::erase(state_->waiting, call);
    return call->answer ? std::move(*call->answer) : std::move(dismissed);
  }

  // Releases what the thread waits on now; from beginDefaults to endDefaults
  // (they nest) also whatever it asks meanwhile.
  void answerWaiting(std::thread::id asker);
  void beginDefaults(std::thread::id asker);
  void endDefaults(std::thread::id asker);
  // Questions whose threads wait now.
  std::size_t waitingCount() const;

private:
  struct CallState {
    std::thread::id asker = std::this_thread::get_id();
    bool done = false;
  };
  template <class Answer>
  struct Call : CallState {
    std::optional<Answer> answer;
  };
  struct State {
    // Registers a question; false when it is to be answered by default at once.
    bool enter(std::shared_ptr<CallState> call);
    bool isWaiting(const CallState& call);
    void release(std::thread::id asker);  // with the mutex held

    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::shared_ptr<CallState>> waiting;
    // One entry per open default-answer bracket.
    std::vector<std::thread::id> answeredByDefault;
  };

  std::shared_ptr<State> state_;
};

}  // namespace ui
