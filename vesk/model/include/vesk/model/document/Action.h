#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vesk/model/items/VeskObject.h"
#include "vesk/model/network/ItemPlacement.h"

namespace vesk {

class ActionStack;
class CVeskDoc;
class Observation;
class PointerHolder;

// One undoable change of a document's model. It names model objects by their
// object ids only, so it stays valid while objects leave the model, come back
// or are rebuilt from a snapshot. Executing it performs the inverse of the
// change and flips the sign of its code, so the same action moves between the
// undo and the redo stack.
//
// The operation is code % 10000: 1 add, -1 remove (10001 and -10001 for
// observations, which also keep the ids of their ends), 2 modify and -2 its
// inverse, 3 snapshot, 100 and -100 zoom, 200 and -200 component move, 1000
// and -1000 group.
class Action : public VeskObject {
public:
  static const RuntimeClass classInfo;

  static constexpr int codeAdd = 1;
  static constexpr int codeModify = 2;
  static constexpr int codeSnapshot = 3;
  static constexpr int codeZoom = 100;
  static constexpr int codeComponentMove = 200;
  static constexpr int codeGroup = 1000;
  static constexpr int observationOffset = 10000;

  // An empty action, as an archive creates one.
  Action() = default;
  // A change of `object`: for an add its id (and an observation's ends); for a
  // remove the action takes the item, handed over in `removed`; for a modify
  // the action keeps a copy of the object's values now; for a component move
  // `object` is the destination, `other` the source and `value` the kind; for
  // a zoom, `removed` is the zoom state the action keeps.
  Action(int code, VeskObject* object, VeskObject* other, int value,
         std::unique_ptr<VeskObject> removed = nullptr);
  // The whole model of the document written now into a new temporary file;
  // with `fileName` empty when it could not be written (reported in the trace).
  static std::unique_ptr<Action> Snapshot(CVeskDoc& document);
  // A group that owns the stack of its actions.
  static std::unique_ptr<Action> Group(std::unique_ptr<ActionStack> stack);
  // Deletes the snapshot file it wrote; a file name read from an archive
  // names a file the action does not own.
  ~Action() override;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // Code, file name, value, then the ids the operation uses, then the object
  // id part. A snapshot read back holds the current document.
  void Serialize(Archive& ar) override;

  int Operation() const { return code % observationOffset; }
  bool IsSnapshot() const { return Operation() == codeSnapshot || Operation() == -codeSnapshot; }
  bool IsGroup() const { return Operation() == codeGroup || Operation() == -codeGroup; }
  // Performs the inverse of the change, then negates the code; 1. Runs with
  // the current document in action mode 3. A snapshot is not executed here
  // but replayed by its document.
  int Execute();
  // An observation add or remove: the observation takes as its ends the
  // objects now registered under the ids of its ends; an observation outside
  // the model whose ends are gone is left without ends.
  void RestoreObservationEnds();
  // The group's stack; null for other actions.
  ActionStack* GetGroupStack() const;
  // The document a snapshot holds; null for other actions.
  CVeskDoc* GetSnapshotDocument() const;
  // What the action owns: the removed item, the copy of a modify, the zoom
  // state; null for others.
  VeskObject* GetOwnedObject() const { return owned_.get(); }

  // Kept beside the record, which has no room for them (an action read from
  // an archive has neither): for an add, the parallel numbers the item's ends
  // had without it; for a remove, where the item stood. Undo and redo give
  // them back and keep those of the other direction.
  void SetPlacement(ItemPlacement placement) { placement_ = std::move(placement); }
  const ItemPlacement& GetPlacement() const { return placement_; }
  // For a component move, the ascending positions the moved components had
  // in the source; unknown, a move of one kind returns the destination's last
  // component of that kind to the end of the source.
  void SetMovedPositions(std::vector<std::size_t> positions) { movedFrom_ = std::move(positions); }

  // Its name and the object it refers to; a group with its stack.
  void Trace(std::ostream& out, int indent) const;

  int code = 0;
  // The component kind of a component move; 0 otherwise.
  int value = 0;
  std::string fileName;
  std::uint32_t objectId = 0;
  std::uint32_t otherId = 0;
  // The holder of a snapshot or group; the source's id for observations.
  std::uint32_t holderId = 0;
  // The target's id for observations.
  std::uint32_t targetId = 0;

private:
  Action(int code, std::unique_ptr<PointerHolder> holder);
  void ExecuteAdd();
  void ExecuteRemove();
  void ExchangeModified();
  void MoveComponentsBack();
  std::vector<std::size_t> MovedPositions(const Observation& source) const;
  void RememberEnds(VeskObject* observation);

  std::unique_ptr<PointerHolder> holder_;
  std::unique_ptr<VeskObject> owned_;
  bool ownsFile_ = false;
  ItemPlacement placement_;
  std::optional<std::vector<std::size_t>> movedFrom_;
};

}  // namespace vesk
