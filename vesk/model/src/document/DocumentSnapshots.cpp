#include <string>

#include "shared/util_trace.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/PlanViewObserver.h"

namespace vesk {

void CVeskDoc::BeginSnapshot() {
  SaveSelection();
  std::unique_ptr<Action> snapshot = Action::Snapshot(*this);
  openSnapshots_.push_back(snapshot->holderId);
  undoStack_->Push(std::move(snapshot));
  PushActionMode(modeSnapshot);
}

void CVeskDoc::EndSnapshot(bool discard) {
  if (openSnapshots_.empty()) {
    ReportFailedCheck("a snapshot bracket closed that was not open", __FILE__, __LINE__);
    return;
  }
  const std::uint32_t holderId = openSnapshots_.back();
  openSnapshots_.pop_back();
  PopActionMode();
  if (discard)
    RemoveSnapshotOf(holderId);
  else
    redoStack_->Clear();
  if (PlanViewObserver* view = GetPlanView()) view->InvalidateView();
  RestoreSelection();
}

void CVeskDoc::CancelSnapshot() {
  if (!openSnapshots_.empty())
    if (const Action* snapshot = undoStack_->FindSnapshot(openSnapshots_.back())) {
      // The model read back replaces every object: the view lets go of the
      // old ones first, and takes the selection back by name at the end.
      if (PlanViewObserver* view = GetPlanView()) view->SetSelection({});
      if (RestoreSnapshot(*snapshot)) UpdateViews(false, hintRefresh, nullptr);
    }
  EndSnapshot(true);
}

std::unique_ptr<Action> CVeskDoc::ReplaySnapshot(std::unique_ptr<Action> old) {
  PlanViewObserver* view = GetPlanView();
  if (view) view->SetSelection({});
  std::unique_ptr<Action> replacement = Action::Snapshot(*this);
  SaveSelection();
  PushActionMode(modeSnapshot);
  const bool restored = RestoreSnapshot(*old);
  PopActionMode();
  RestoreSelection();
  if (!restored) {
    DebugOutput("snapshot not restored: " + old->fileName + "\n");
    return old;
  }
  return replacement;
}

bool CVeskDoc::RestoreSnapshot(const Action& snapshot) {
  if (!snapshot.IsSnapshot() || snapshot.fileName.empty()) return false;
  return ReadSnapshotFile(*this, snapshot.fileName);
}

}  // namespace vesk

namespace vesk {

void CVeskDoc::RemoveSnapshotOf(std::uint32_t holderId) {
  for (ActionStack* stack : {undoStack_.get(), savedUndoStack_.get(), redoStack_.get()}) {
    if (!stack) continue;
    if (Action* snapshot = stack->FindSnapshot(holderId)) {
      stack->Remove(snapshot);
      return;
    }
  }
}

}  // namespace vesk
