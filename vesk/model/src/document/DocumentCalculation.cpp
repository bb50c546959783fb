#include <atomic>
#include <exception>

#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

int threadedCalculation = 1;

}  // namespace

int* CVeskDoc::GetThreadedCalculation() { return &threadedCalculation; }

void CVeskDoc::CreateCalculation() { calculation_ = MakeCalculation(); }

void CVeskDoc::PrepareCalculation() {
  monochromePrinter_ = false;
  CreateCalculation();
}

CalculationRun* CVeskDoc::ActiveRun() const {
  for (const auto& run : runs_) {
    if (run->IsAbortRequested() || run->collected) continue;
    const CalculationRun::State state = run->GetState();
    // A success not collected yet still counts: its results are to come.
    if (state == CalculationRun::State::running || state == CalculationRun::State::succeeded)
      return run.get();
  }
  return nullptr;
}

bool CVeskDoc::IsCalculating() const {
  const CalculationRun* run = ActiveRun();
  return run && run->GetState() == CalculationRun::State::running;
}

void CVeskDoc::StartCalculationThread() {
  if (CalculationRun* previous = ActiveRun()) previous->Abort();
  auto run = std::make_unique<CalculationRun>(*network_, *playGround_, this,
                                              [this](bool success) { NotifyCalculationEnd(success); });
  if (run->Start()) runs_.push_back(std::move(run));
}

void CVeskDoc::NotifyCalculationEnd(bool success) {
  const std::lock_guard lock(planViewMutex_);
  if (!planViews_.empty()) planViews_.front()->PostCalculationFinished(success);
}

int CVeskDoc::CalculateDocument(bool wait) {
  lastWorkerCalculation_.reset();
  int result = 1;
  if (threadedCalculation != 0) {
    const std::size_t before = runs_.size();
    // The worker's input is taken first, so that the snapshot, which holds
    // the same state, is written while the worker runs.
    StartCalculationThread();
    BeginSnapshot();
    if (runs_.size() == before) {
      result = 0;  // no worker: nothing will follow
    } else {
      runs_.back()->snapshotHolderId = openSnapshots_.back();
      if (wait) {
        result = runs_.back()->Wait() == CalculationRun::State::succeeded ? 1 : 0;
        CollectCalculationResults();
      }
    }
  } else {
    BeginSnapshot();
    result = CalculateHere() ? 1 : 0;
  }
  EndSnapshot(result == 0);
  return result;
}

bool CVeskDoc::CalculateHere() {
  const std::atomic<bool> noAbort{false};
  const CalculatingDocumentScope calculating(this);
  try {
    return calculation_ && calculation_->Calculate(*network_, *playGround_, noAbort);
  } catch (const CalculationAborted&) {
    return false;
  } catch (const std::exception& error) {
    ReportException(error, 0);
    return false;
  }
}

void CVeskDoc::AbortRunningCalculation() {
  CalculationRun* run = ActiveRun();
  if (!run) return;
  run->Abort();
  RemoveSnapshotOf(run->snapshotHolderId);
}

bool CVeskDoc::CollectCalculationResults() {
  bool applied = false;
  std::erase_if(runs_, [this, &applied](const std::unique_ptr<CalculationRun>& run) {
    const CalculationRun::State state = run->GetState();
    if (state == CalculationRun::State::running) return false;
    if (!run->collected) {
      run->collected = true;
      if (state == CalculationRun::State::succeeded && !run->IsAbortRequested()) {
        run->ApplyResults(*network_, playGround_->lengthUnit);
        applied = true;
      }
      // An aborted run's object goes at once: a newer run replaces it.
      std::shared_ptr<Calculation> calculation = run->TakeCalculation();
      if (!run->IsAbortRequested()) lastWorkerCalculation_ = std::move(calculation);
    }
    // A worker still deleting its input is left to it; a later collection,
    // or the document's end, takes the run.
    return run->HasFinished();
  });
  return applied;
}

}  // namespace vesk
