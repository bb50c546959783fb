/*
 * Runs a calculation on a worker thread of its own. Start takes the input on the calling thread,
 * so Work gets neither the network nor the frame. The outcome goes into the state, then to the end
 * callback, then to threads in Wait. A process-wide set holds the runs whose worker has not ended,
 * which lets StopAllCalculationThreads abort and await them all.
 */
#include "vesk/model/CalculationRun.h"

#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "shared/util_trace.h"
#include "ui/UiService.h"
#include "vesk/model/Calculation.h"
#include "vesk/model/Network.h"
#include "vesk/model/PlayGround.h"

namespace vesk {
namespace {

// The workers of the process that have not ended yet.
struct RunningWorkers {
  std::mutex mutex;
  std::condition_variable ended;
  std::unordered_set<CalculationRun*> runs;
};

RunningWorkers& Workers() {
  static RunningWorkers workers;
  return workers;
}

void Forget(CalculationRun* run) {
  RunningWorkers& workers = Workers();
  {
    const std::lock_guard lock(workers.mutex);
    workers.runs.erase(run);
  }
  workers.ended.notify_all();
}

}  // namespace

bool AnyCalculationThreads() {
  RunningWorkers& workers = Workers();
  const std::lock_guard lock(workers.mutex);
  return !workers.runs.empty();
}

void StopAllCalculationThreads() {
  RunningWorkers& workers = Workers();
  // Held through the loop, so no worker can leave the set while it is walked; the wait below lets
  // it go.
  std::unique_lock lock(workers.mutex);
  std::vector<std::unique_ptr<ui::DefaultAnswers>> released;
  for (CalculationRun* run : workers.runs) {
    released.push_back(std::make_unique<ui::DefaultAnswers>(run->WorkerId()));
    run->Abort();
  }
  workers.ended.wait(lock, [&workers] { return workers.runs.empty(); });
}

CalculationRun::CalculationRun(const Network& network, const PlayGround& frame,
                               std::function<void(bool)> onEnd)
    : source_(&network), frame_(&frame), onEnd_(std::move(onEnd)) {}

CalculationRun::~CalculationRun() {
  Abort();
  // Not joinable when Start was never called or could not make the thread.
  if (!thread_.joinable()) return;
  const ui::DefaultAnswers released(thread_.get_id());
  thread_.join();
}

void CalculationRun::Abort() {
  abortRequested_ = true;
  ui::service().answerWaitingQuestions(thread_.get_id());
}

bool CalculationRun::Start() {
  calculation_ = MakeCalculation();
  if (calculation_) input_ = calculation_->TakeInput(*source_, *frame_);
  source_ = nullptr;
  frame_ = nullptr;
  {
    // Entered before the thread exists: a quick worker could otherwise leave the set first, and
    // the late entry would stay for good.
    const std::lock_guard lock(Workers().mutex);
    Workers().runs.insert(this);
  }
  try {
    thread_ = std::thread(&CalculationRun::Work, this);
  } catch (const std::system_error&) {
    Forget(this);
    return false;
  }
  return true;
}

CalculationRun::State CalculationRun::GetState() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

// Needs a Start that returned true, and must not be called from the end callback: the end counts
// as reported only after that callback returns.
CalculationRun::State CalculationRun::Wait() {
  const ui::DefaultAnswers released(thread_.get_id());
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return endReported_; });
  return state_;
}

void CalculationRun::Work() {
  State state = State::failed;
  try {
    if (calculation_) {
      const bool success = calculation_->CalculateInput(*input_, abortRequested_, results_);
      // A calculation that finishes although an abort was requested counts as aborted, and its
      // results are dropped below.
      state = !success ? State::failed : abortRequested_ ? State::aborted : State::succeeded;
    }
  } catch (const CalculationAborted&) {
    state = State::aborted;
  } catch (const std::exception& error) {
    DebugOutput(std::string("calculation failed: ") + error.what() + "\n");
  }
  if (state != State::succeeded) results_ = {};
  {
    const std::lock_guard lock(mutex_);
    state_ = state;
  }
  // Called on the worker thread without the lock, so the callback may call GetState and finds the
  // final state.
  if (onEnd_) onEnd_(state == State::succeeded);
  {
    const std::lock_guard lock(mutex_);
    endReported_ = true;
  }
  ended_.notify_all();
  // Deleting a large input takes a while; the results are out already.
  input_.reset();
  // Comes after the input is freed, so StopAllCalculationThreads waits for that as well.
  Forget(this);
  finished_ = true;
}

std::unique_ptr<Calculation> CalculationRun::TakeCalculation() { return std::move(calculation_); }

void CalculationRun::ApplyResults(Network& network) const { ApplyCalculationResults(network, results_); }

}  // namespace vesk
