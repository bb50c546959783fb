#include "vesk/model/calculation/CalculationRun.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "WorkerPriority.h"
#include "shared/MemoryPages.h"
#include "shared/util_trace.h"
#include "ui/UiService.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/InterfaceHelpers.h"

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

// Memory the worker makes ready per item of the network while its input is
// taken: a fresh thread's allocations would otherwise fault in new pages one
// by one, which made the server's part on the worker far slower than on a
// thread with memory to reuse.
constexpr std::size_t workerBytesPerItem = 1024;

// Brings the pages of the block into memory: in one call where the system
// offers it, else by writing to each.
void FaultIn(char* block, std::size_t size) {
  if (PopulatePages(block, size)) return;
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  volatile char* const touched = block;
  for (std::size_t at = 0; at < size; at += pageSize) touched[at] = 0;
}

// Touches `bytes` of memory in blocks below the size that is mapped on its
// own, and gives them back to the calling thread's allocator, where they stay
// for reuse: the last block, which is returned, keeps the others from being
// merged into the free end that the allocator hands back to the system.
std::unique_ptr<char[]> PrepareMemory(std::size_t bytes) noexcept {
  constexpr std::size_t blockSize = 96 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks;
  try {
    blocks.reserve(bytes / blockSize);
    while (blocks.size() < bytes / blockSize) {
      auto block = std::make_unique_for_overwrite<char[]>(blockSize);
      FaultIn(block.get(), blockSize);
      blocks.push_back(std::move(block));
    }
  } catch (const std::bad_alloc&) {
    // What could be had is ready; the run itself will tell if memory is short.
  }
  if (blocks.empty()) return nullptr;
  std::unique_ptr<char[]> last = std::move(blocks.back());
  blocks.pop_back();
  return last;
}

}  // namespace

bool AnyCalculationThreads() {
  RunningWorkers& workers = Workers();
  const std::lock_guard lock(workers.mutex);
  return !workers.runs.empty();
}

void StopAllCalculationThreads() {
  RunningWorkers& workers = Workers();
  std::unique_lock lock(workers.mutex);
  std::vector<std::unique_ptr<ui::DefaultAnswers>> released;
  for (CalculationRun* run : workers.runs) {
    released.push_back(std::make_unique<ui::DefaultAnswers>(run->WorkerId()));
    run->Abort();
  }
  workers.ended.wait(lock, [&workers] { return workers.runs.empty(); });
}

CalculationRun::CalculationRun(const Network& network, const PlayGround& frame, const CVeskDoc* document,
                               std::function<void(bool)> onEnd)
    : source_(&network),
      frame_(&frame),
      document_(document),
      lengthUnit_(frame.lengthUnit),
      itemCount_(network.GetAllObjects().size() + network.GetAllObservations().size()),
      onEnd_(std::move(onEnd)) {}

CalculationRun::~CalculationRun() {
  Abort();
  if (!thread_.joinable()) return;
  const ui::DefaultAnswers released(thread_.get_id());
  thread_.join();
}

void CalculationRun::Abort() {
  abortRequested_ = true;
  {
    // An aborted worker leaves the processor to whoever else wants it.
    const std::lock_guard lock(mutex_);
    if (workerThreadId_ != 0) LowerThreadPriority(workerThreadId_, WorkerPriority::lowest);
  }
  ui::service().answerWaitingQuestions(thread_.get_id());
}

bool CalculationRun::Start() {
  calculation_ = MakeCalculation();
  {
    const std::lock_guard lock(Workers().mutex);
    Workers().runs.insert(this);
  }
  try {
    thread_ = std::thread(&CalculationRun::Work, this);
  } catch (const std::system_error&) {
    Forget(this);
    return false;
  }
  std::unique_ptr<CalculationInput> input;
  try {
    if (calculation_) input = calculation_->TakeInput(*source_, *frame_);
  } catch (...) {
    HandOver(Handover::cancelled, nullptr);
    thread_.join();
    throw;
  }
  source_ = nullptr;
  frame_ = nullptr;
  HandOver(Handover::done, std::move(input));
  return true;
}

void CalculationRun::HandOver(Handover handover, std::unique_ptr<CalculationInput> input) {
  {
    const std::lock_guard lock(mutex_);
    input_ = std::move(input);
    handover_ = handover;
  }
  handedOver_.notify_all();
}

bool CalculationRun::AwaitInput() {
  std::unique_lock lock(mutex_);
  handedOver_.wait(lock, [this] { return handover_ != Handover::pending; });
  return handover_ == Handover::done;
}

CalculationRun::State CalculationRun::GetState() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

CalculationRun::State CalculationRun::Wait() {
  const ui::DefaultAnswers released(thread_.get_id());
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return endReported_; });
  return state_;
}

void CalculationRun::Work() {
  const CalculatingDocumentScope calculating(document_);
  {
    // Under the lock an abort sees either no thread yet or this one lowered.
    const std::lock_guard lock(mutex_);
    workerThreadId_ = CurrentThreadId();
    LowerThreadPriority(workerThreadId_,
                        abortRequested_ ? WorkerPriority::lowest : WorkerPriority::belowNormal);
  }
  // The object may be taken from the run once its end is reported.
  std::shared_ptr<Calculation> calculation = calculation_;
  const std::unique_ptr<char[]> fence = PrepareMemory(workerBytesPerItem * itemCount_);
  if (calculation) calculation->StartOnWorker();
  if (!AwaitInput()) {
    EndWork();
    return;
  }
  State state = State::failed;
  try {
    if (calculation) {
      const bool success = calculation->CalculateInput(*input_, abortRequested_, results_);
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
  if (onEnd_) onEnd_(state == State::succeeded);
  {
    const std::lock_guard lock(mutex_);
    endReported_ = true;
  }
  ended_.notify_all();
  // Deleting a large input, and what the run held, takes a while; the results
  // are out already.
  if (calculation) calculation->ReleaseRun();
  // Deleted here when the document let go of it meanwhile.
  calculation.reset();
  input_.reset();
  EndWork();
}

void CalculationRun::EndWork() {
  {
    // The system may give the thread's id to another thread from now on.
    const std::lock_guard lock(mutex_);
    workerThreadId_ = 0;
  }
  Forget(this);
  finished_ = true;
}

std::shared_ptr<Calculation> CalculationRun::TakeCalculation() { return std::move(calculation_); }

void CalculationRun::ApplyResults(Network& network, int lengthUnit) const {
  if (lengthUnit == lengthUnit_) {
    ApplyCalculationResults(network, results_);
    return;
  }
  std::vector<CalculationResult> converted = results_;
  const double factor = UnitFactor(lengthUnit_, lengthUnit);
  for (CalculationResult& result : converted) result.ellipses.ScaleLengths(factor);
  ApplyCalculationResults(network, converted);
}

}  // namespace vesk
