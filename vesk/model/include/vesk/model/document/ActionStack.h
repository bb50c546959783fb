#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <ostream>

#include "vesk/model/document/Action.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {

// A stack of undoable actions, newest at the head: a document's undo, redo or
// zoom stack, or the actions of one group. It owns its actions.
class ActionStack : public VeskObject {
public:
  static const RuntimeClass classInfo;

  // A quiet stack writes no trace of its pushes and drops.
  explicit ActionStack(bool quiet = true) : quiet(quiet) {}
  ~ActionStack() override;
  ActionStack(const ActionStack&) = delete;
  ActionStack& operator=(const ActionStack&) = delete;

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // `forward`, then the actions as an object list.
  void Serialize(Archive& ar) override;

  void Push(std::unique_ptr<Action> action);
  // Null when empty.
  Action* GetHead() const { return actions_.empty() ? nullptr : actions_.front().get(); }
  // Null when empty (a caller's programming error, reported).
  std::unique_ptr<Action> PopHead();
  // Takes the action out, wherever it stands, also inside groups; null when
  // it is not there.
  std::unique_ptr<Action> Remove(const Action* action);
  // The action whose snapshot holder has the id, also inside groups; null for
  // none.
  Action* FindSnapshot(std::uint32_t holderId) const;
  // Executes the action with the current document in action mode 3; a
  // snapshot is replayed by its document, which gives the action that takes
  // its place. Without a current document nothing is executed.
  static std::unique_ptr<Action> ExecuteAction(std::unique_ptr<Action> action);
  // Null when the stack is empty.
  std::unique_ptr<Action> PopAndExecute();
  // Pops, executes and deletes the head.
  void DropHead();
  // Deletes every action without executing it.
  void Clear();
  // Executes every action in place, from the head when `forward` is set, else
  // from the tail; after a snapshot was replayed the observations the actions
  // hold take the rebuilt ends.
  void ExecuteAll();

  std::size_t GetCount() const { return actions_.size(); }
  bool IsEmpty() const { return actions_.empty(); }
  // From the head.
  Action* GetAt(std::size_t index) const { return actions_[index].get(); }
  void TraceAll(std::ostream& out, int indent) const;

  bool forward = false;
  bool quiet;

private:
  void TraceLine(const char* what, const Action& action) const;

  std::deque<std::unique_ptr<Action>> actions_;
};

}  // namespace vesk
