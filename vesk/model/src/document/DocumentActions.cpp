/*
 * Turns changes of the document into undoable steps and runs them back and forth. In modeNormal a
 * change becomes an action on undoStack_; in modeUndoRedo nothing is recorded, and a removed item
 * waits in released_ for the action being executed. BeginAction puts a fresh stack in the place of
 * undoStack_, so whatever is recorded up to the matching EndAction gathers there and becomes one
 * step. A bracket opened in modeNormal must be closed in that mode, by EndAction or
 * TakeBackAction.
 */
#include <algorithm>
#include <sstream>

#include "shared/util_trace.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"

namespace vesk {
// The redo steps build on the state before the new change, so they are dropped.
void CVeskDoc::RecordAction(std::unique_ptr<Action> action) {
  undoStack_->Push(std::move(action));
  redoStack_->Clear();
}

// Call this before changing the object, as the action copies the values it finds. A null object
// stands for the document's parameters. With automatic calculation on, the step gets a bracket of
// its own, so that the calculation's snapshot can be undone with it; noBracket suppresses this.
void CVeskDoc::ModifyWithUndo(VeskObject* object, bool noBracket) {
  if (GetActionMode() != modeNormal) return;
  const bool bracket = !noBracket && playGround_ && playGround_->autoCalculate != 0;
  if (bracket) BeginAction();
  RecordAction(std::make_unique<Action>(Action::codeModify,
                                        object ? object : playGround_.get(), nullptr, 0));
  if (bracket) EndAction(true, false);
  MarkModifiedByRecord();
}

// The subject is removed if given, otherwise item, which must then not be null.
void CVeskDoc::RecordItemChange(int code, VeskItem* item, std::unique_ptr<VeskItem> removed,
                                ItemPlacement placement) {
  const VeskItem& subject = removed ? *removed : *item;
  // The offset moves the code away from zero on either side, so adding and removing an observation
  // stay exact opposites and Execute can still flip the sign.
  if (subject.IsObservation()) code = code > 0 ? code + Action::observationOffset
                                               : code - Action::observationOffset;
  const bool bracket = playGround_ && playGround_->autoCalculate != 0;
  if (bracket) BeginAction();
  auto action = std::make_unique<Action>(code, item, nullptr, 0, std::move(removed));
  action->SetPlacement(std::move(placement));
  RecordAction(std::move(action));
  if (bracket) EndAction(true, false);
}

void CVeskDoc::ObjectAdded(VeskItem* item, ItemPlacement before) {
  if (!item || GetActionMode() != modeNormal) return;
  RecordItemChange(Action::codeAdd, item, nullptr, std::move(before));
  MarkModifiedByRecord();
}

void CVeskDoc::ObjectRemoved(std::unique_ptr<VeskItem> item, ItemPlacement where) {
  if (!item) return;
  // Views and observers must let go of the item while it lives; the default case below deletes it.
  RemoveFromSelections(item.get());
  MarkModifiedByRecord();
  switch (GetActionMode()) {
    case modeNormal: RecordItemChange(-Action::codeAdd, nullptr, std::move(item), std::move(where)); break;
    // Action::ExecuteAdd fetches the item from here by its address.
    case modeUndoRedo: released_.push_back({std::move(item), std::move(where)}); break;
    default: break;  // nothing keeps it: deleted here
  }
}

void CVeskDoc::RemoveFromSelections(const VeskItem* item) {
  std::vector<PlanViewObserver*> views;
  {
    // The lock covers only the copying. A view told afterwards may call GetPlanView, which takes
    // the same mutex.
    const std::lock_guard lock(planViewMutex_);
    views = planViews_;
  }
  for (PlanViewObserver* view : views) view->RemoveFromSelection(item);
  for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_))
    observer->OnItemsLeaving(item);
}

void CVeskDoc::ForgetSelections() {
  std::vector<PlanViewObserver*> views;
  {
    const std::lock_guard lock(planViewMutex_);
    views = planViews_;
  }
  for (PlanViewObserver* view : views) view->ForgetModelItems();
  // Null tells observers that all items leave, not a single one.
  for (DocumentObserver* observer : std::vector<DocumentObserver*>(observers_))
    observer->OnItemsLeaving(nullptr);
}

// If the item is not there, the result holds a null item.
CVeskDoc::ReleasedItem CVeskDoc::TakeReleasedItem(const VeskItem* item) {
  const auto found = std::find_if(released_.begin(), released_.end(),
                                  [item](const auto& released) { return released.item.get() == item; });
  if (found == released_.end()) return {};
  ReleasedItem taken = std::move(*found);
  released_.erase(found);
  return taken;
}

void CVeskDoc::DiscardReleasedItems() {
  // Observations first: they may point at objects released with them.
  std::stable_partition(released_.begin(), released_.end(),
                        [](const auto& released) { return released.item->IsObservation(); });
  released_.clear();
}

// A move is recorded only in modeNormal and with both observations given, but the document is
// marked as modified in any case.
void CVeskDoc::ComponentsMoved(Observation* target, Observation* source, int kind,
                               std::vector<std::size_t> sourcePositions) {
  if (GetActionMode() == modeNormal && target && source) {
    auto action = std::make_unique<Action>(Action::codeComponentMove, target, source, kind);
    action->SetMovedPositions(std::move(sourcePositions));
    RecordAction(std::move(action));
  }
  MarkModifiedByRecord();
}

// Brackets nest: the outermost swaps the stack, and each one notes the count at which it starts.
// If two actions are recorded before an inner bracket opens, bracketStarts_ holds 0 and 2.
void CVeskDoc::BeginAction() {
  if (GetActionMode() != modeNormal) return;
  if (++actionDepth_ == 1) savedUndoStack_ = std::exchange(undoStack_, std::make_unique<ActionStack>(true));
  bracketStarts_.push_back(undoStack_->GetCount());
}

// Undoes the innermost bracket only: with starts 0 and 2 and five actions recorded, the last three
// are undone and two stay with the outer bracket.
void CVeskDoc::TakeBackAction() {
  if (GetActionMode() != modeNormal) return;
  if (bracketStarts_.empty()) {
    ReportFailedCheck("an action bracket taken back that was not open", __FILE__, __LINE__);
    return;
  }
  {
    // ExecuteAction works on whichever document is current, so this one must be made current
    // first.
    const CurrentDocumentScope current(this);
    // Newest first, as undo would; what they return is forgotten with them.
    while (undoStack_->GetCount() > bracketStarts_.back()) undoStack_->PopAndExecute();
    network_->SyncLists();
  }
  EndAction(false, true);
  UpdateViews(false, hintRefresh, nullptr);
}

// Returns 1 when a step was kept or an outer bracket is still open, and 0 when nothing was kept or
// no bracket was open. For an inner bracket recalculate and discard have no effect; those given
// for the outermost count.
int CVeskDoc::EndAction(bool recalculate, bool discard) {
  if (GetActionMode() != modeNormal) return 1;
  if (actionDepth_ == 0 || !savedUndoStack_) {
    ReportFailedCheck("an action bracket closed that was not open", __FILE__, __LINE__);
    return 0;
  }
  bracketStarts_.pop_back();
  if (--actionDepth_ > 0) return 1;
  const bool keepNothing = discard || undoStack_->IsEmpty();
  if (!keepNothing) {
    const std::size_t recorded = undoStack_->GetCount();
    // The calculation's snapshot joins the group: the group is the undo
    // stack until it is closed.
    if (recalculate)
      CalculateDocument(false);
    else
      AbortRunningCalculation();
    // A lone action goes on the stack as it is. Several, or a bracket that was recalculated,
    // become one group, undone in a single step.
    if (!recalculate && recorded == 1 && undoStack_->GetCount() == 1)
      savedUndoStack_->Push(undoStack_->PopHead());
    else
      savedUndoStack_->Push(Action::Group(std::move(undoStack_)));
  }
  // The move also leaves savedUndoStack_ null, which the check above takes as no bracket open.
  undoStack_ = std::move(savedUndoStack_);
  return keepNothing ? 0 : 1;
}

// Held selections form a stack, so nested saves are restored last first. Without a view nothing is
// held.
void CVeskDoc::SaveSelection() {
  PlanViewObserver* view = GetPlanView();
  if (!view) return;
  view->ReturnToSelectMode(false);
  heldSelections_.push_back(HoldListItems(view->GetSelection()));
  view->SetSelection({});
}

void CVeskDoc::RestoreSelection() {
  PlanViewObserver* view = GetPlanView();
  if (!view || heldSelections_.empty()) return;
  view->SetSelection(ResolveListHolders(heldSelections_.back()));
  heldSelections_.pop_back();
  view->ReturnToSelectMode(false);
}

void CVeskDoc::UndoRedo(ActionStack& from, ActionStack& to) {
  AbortRunningCalculation();
  const CurrentDocumentScope current(this);
  // The lock is how the document is handled now, no step of its history: a
  // block taken back keeps it.
  const int locked = playGround_->locked;
  // Execution turns the step round, so an undone step lands on the other stack ready to be redone,
  // and the reverse.
  to.Push(from.PopAndExecute());
  playGround_->locked = locked;
  network_->SyncLists();
  std::ostringstream sizes;
  sizes << "UndoStack " << undoStack_->GetCount() << " RedoStack " << redoStack_->GetCount()
        << "\n";
  *GetTraceStream() << sizes.str();
  if (PlanViewObserver* view = GetPlanView())
    view->ReturnToSelectMode(true);
  else
    UpdateViews(true, hintRefresh, nullptr);
}

void CVeskDoc::OnEditUndo() {
  if (CanUndo()) UndoRedo(*undoStack_, *redoStack_);
}

void CVeskDoc::OnEditRedo() {
  if (CanRedo()) UndoRedo(*redoStack_, *undoStack_);
}

// While a bracket is open, this asks the bracket's own stack, not the document's history.
bool CVeskDoc::CanUndo() const { return !undoStack_->IsEmpty(); }

bool CVeskDoc::CanRedo() const { return !redoStack_->IsEmpty(); }

}  // namespace vesk
