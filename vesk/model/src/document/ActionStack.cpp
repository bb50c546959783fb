/*
 * Owns actions in a deque with the newest at the front, and runs them. An executed action is
 * returned turned round, so the caller can push it on the opposite stack or let it go. Stacks nest
 * through group actions, and searching, removing and running all reach into the nested ones.
 * Running needs a current document; without one ExecuteAction gives the action back as it came.
 */
#include "vesk/model/document/ActionStack.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "shared/util_trace.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {

const RuntimeClass ActionStack::classInfo{"ActionStack", &VeskObject::classInfo, 14,
                                          &vesk::CreateObject<ActionStack>};

ActionStack::~ActionStack() { Clear(); }

void ActionStack::Serialize(Archive& ar) {
  std::int32_t direction = forward ? 1 : 0;
  Exchange(ar, direction);
  if (ar.IsStoring()) {
    std::vector<VeskObject*> objects;
    for (const auto& action : actions_) objects.push_back(action.get());
    ar.WriteObjectList(objects);
    return;
  }
  forward = direction != 0;
  // Filled apart from actions_, so that a wrong type, which throws midway, leaves the present
  // actions in place.
  std::deque<std::unique_ptr<Action>> actions;
  for (VeskObject* object : ar.ReadObjectList()) {
    if (!object || !object->IsKindOf(Action::classInfo))
      throw ArchiveError(ArchiveError::Cause::wrongType, "an action stack holds a non-action");
    actions.emplace_back(static_cast<Action*>(ar.Adopt(object).release()));
  }
  Clear();
  actions_ = std::move(actions);
}

void ActionStack::TraceLine(const char* what, const Action& action) const {
  // Checked first, so no text is built when nobody listens.
  if (quiet || !GetTraceStream()->IsHeard()) return;
  std::ostringstream line;
  line << what << " ";
  action.Trace(line, 0);
  *GetTraceStream() << line.str();
}

void ActionStack::Push(std::unique_ptr<Action> action) {
  if (!action) return;
  TraceLine("push", *action);
  actions_.push_front(std::move(action));
}

std::unique_ptr<Action> ActionStack::PopHead() {
  if (actions_.empty()) {
    ReportFailedCheck("the head of an empty action stack popped", __FILE__, __LINE__);
    return nullptr;
  }
  std::unique_ptr<Action> head = std::move(actions_.front());
  actions_.pop_front();
  return head;
}

// Searches nested groups too and hands the match over to the caller; null means it was found
// nowhere. The pointer is only compared, not followed.
std::unique_ptr<Action> ActionStack::Remove(const Action* action) {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    if (it->get() == action) {
      std::unique_ptr<Action> removed = std::move(*it);
      actions_.erase(it);
      return removed;
    }
    if (ActionStack* group = (*it)->GetGroupStack())
      if (std::unique_ptr<Action> removed = group->Remove(action)) return removed;
  }
  return nullptr;
}

Action* ActionStack::FindSnapshot(std::uint32_t holderId) const {
  for (const auto& action : actions_) {
    if (action->IsSnapshot() && action->holderId == holderId) return action.get();
    if (const ActionStack* group = action->GetGroupStack())
      if (Action* found = group->FindSnapshot(holderId)) return found;
  }
  return nullptr;
}

std::unique_ptr<Action> ActionStack::ExecuteAction(std::unique_ptr<Action> action) {
  CVeskDoc* document = GetCurrentDocument();
  if (!action || !document) return action;
  // In this mode the document records no new steps and parks removed items in released_, where the
  // running action fetches its own.
  const ActionModeScope mode(document, CVeskDoc::modeUndoRedo);
  if (action->IsSnapshot())
    action = document->ReplaySnapshot(std::move(action));
  else
    action->Execute();
  // Deletes what the action did not fetch, so nothing is carried over to the next step.
  document->DiscardReleasedItems();
  return action;
}

std::unique_ptr<Action> ActionStack::PopAndExecute() {
  if (actions_.empty()) return nullptr;
  return ExecuteAction(PopHead());
}

// The head is executed and then deleted, so it cannot be redone.
void ActionStack::DropHead() {
  if (std::unique_ptr<Action> action = PopAndExecute()) TraceLine("drop", *action);
}

void ActionStack::Clear() { actions_.clear(); }

// With A, B and C pushed in that order the deque reads C, B, A: forward runs C, B, A, and backward
// A, B, C. Each result returns to its own slot, so the order holds for the next run.
void ActionStack::ExecuteAll() {
  bool replayed = false;
  const auto run = [&replayed](std::unique_ptr<Action>& slot) {
    // Asked before the move, which leaves the slot empty.
    const bool snapshot = slot->IsSnapshot();
    slot = ExecuteAction(std::move(slot));
    replayed = replayed || snapshot;
  };
  if (forward)
    std::for_each(actions_.begin(), actions_.end(), run);
  else
    std::for_each(actions_.rbegin(), actions_.rend(), run);
  if (!replayed) return;
  // A replay may have rebuilt the model's objects, so the steps look up their ends by id again.
  for (const auto& action : actions_) action->RestoreObservationEnds();
}

void ActionStack::TraceAll(std::ostream& out, int indent) const {
  for (const auto& action : actions_) action->Trace(out, indent);
}

}  // namespace vesk
