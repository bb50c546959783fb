#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vesk/model/calculation/Calculation.h"

namespace vesk {

class CVeskDoc;
class Network;
class PlayGround;

// One calculation on a worker thread. What the worker calculates is taken
// from the document's network on the user-interface thread when the run
// starts (the calculation object's input), so the worker never touches the
// model; its results go into the model only when the user-interface thread
// applies them after the end. The worker deletes its input after telling of
// its end, so that the user-interface thread need not wait for that.
class CalculationRun {
public:
  enum class State { running, succeeded, failed, aborted };

  // Keeps the network and the frame for Start; `onEnd` is called on the
  // worker with the success once the state is final. The worker calculates
  // for `document` (CalculatingDocument), which it never reads.
  CalculationRun(const Network& network, const PlayGround& frame, const CVeskDoc* document,
                 std::function<void(bool)> onEnd);
  // Asks for an abort and waits for the worker's end. Every wait for a
  // worker answers the questions it asks the user-interface thread by
  // default meanwhile (ui::DefaultAnswers): that thread cannot answer then.
  ~CalculationRun();
  CalculationRun(const CalculationRun&) = delete;
  CalculationRun& operator=(const CalculationRun&) = delete;

  // Makes the calculation object and starts the worker, then takes the
  // object's input for it while the worker makes its memory ready and the
  // object starts on what the input hands it early (StartOnWorker); false
  // when no thread could be made (nothing follows). An input that cannot be
  // taken ends the worker unreported and throws on. Without a calculation
  // factory the worker ends as failed.
  bool Start();
  // Asks the worker to end as aborted; it notices between its stages. A run
  // that fails first still ends as failed. A question the worker waits on is
  // answered by default, so that no question holds an aborted worker. The
  // worker, which runs below normal priority, drops to the lowest at once.
  void Abort();
  bool IsAbortRequested() const { return abortRequested_; }
  State GetState() const;
  // The worker's thread; no thread before Start.
  std::thread::id WorkerId() const { return thread_.get_id(); }
  // Blocks until the run ended and its end was reported; its final state.
  State Wait();
  // Whether the worker is done with everything, its input deleted too; the
  // run's end then waits for nothing.
  bool HasFinished() const { return finished_; }
  // User-interface thread, after a successful end: the error ellipses go to
  // the network's objects and relations that carry the ids they were
  // calculated for, where they still exist, converted into `lengthUnit`
  // when the document changed its unit while the run was calculating.
  void ApplyResults(Network& network, int lengthUnit) const;
  // After the end: the calculation object the worker ran (null for none),
  // which keeps what its run left, such as its files, while it lives. The
  // worker may still be releasing its run then; it keeps the object until
  // it is done, and deletes it when nobody else holds it any more.
  std::shared_ptr<Calculation> TakeCalculation();

  // The id of the holder of the snapshot taken for this run; 0 for none.
  std::uint32_t snapshotHolderId = 0;
  // Set by the document once it took the run's end (user-interface thread).
  bool collected = false;

private:
  // How the input reaches the worker.
  enum class Handover { pending, done, cancelled };

  void Work();
  // Worker, last: the run forgets the thread and counts as finished.
  void EndWork();
  // User-interface thread: the input (none when cancelled) to the worker.
  void HandOver(Handover handover, std::unique_ptr<CalculationInput> input);
  // Worker: waits for the input; false when there will be none.
  bool AwaitInput();

  // The document's network and frame until Start took the input.
  const Network* source_;
  const PlayGround* frame_;
  const CVeskDoc* document_;
  // The length unit of the input, and so of the results.
  int lengthUnit_;
  // The network's objects and observations: what memory is made ready by.
  std::size_t itemCount_;
  // Made on the user-interface thread, then run by the worker; kept after
  // its end.
  std::shared_ptr<Calculation> calculation_;
  Handover handover_ = Handover::pending;
  std::condition_variable handedOver_;
  std::unique_ptr<CalculationInput> input_;
  // Filled by the worker on success.
  std::vector<CalculationResult> results_;
  std::function<void(bool)> onEnd_;
  std::atomic<bool> abortRequested_{false};
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  State state_ = State::running;
  // The end's report went out: a waiter returns only after it, so that what
  // the report tells has happened when the wait ends.
  bool endReported_ = false;
  std::atomic<bool> finished_{false};
  std::thread thread_;
  // The system's id of the worker's thread while it works, else 0 (mutex_).
  int workerThreadId_ = 0;
};

// Whether a worker of any document is still running.
bool AnyCalculationThreads();
// Asks every running worker to abort and returns once none runs any more
// (when the main window closes).
void StopAllCalculationThreads();

}  // namespace vesk
