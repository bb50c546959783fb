/*
 * Carries one undoable step and runs it in either direction. The sign of code tells which way
 * comes next, and Execute flips it after each run, so the same action serves undo and redo in
 * turn. Objects in the model are held by id and looked up through ObjectIdRegistry, which lets a
 * step find an object again after it was rebuilt under the same id; an object outside the model is
 * owned by the step in owned_. A group runs a nested ActionStack, while a snapshot carries a file
 * and is replayed through the document, not by Execute.
 */
#include "vesk/model/document/Action.h"

#include <string_view>
#include <utility>

#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/document/PointerHolder.h"
#include "vesk/model/document/ZoomState.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

// Id 0 stands for no object, here and in Lookup, so an absent object needs no case of its own.
std::uint32_t IdOf(VeskObject* object) { return object ? object->GetObjectId() : 0; }

VeskObject* Lookup(std::uint32_t id) { return id == 0 ? nullptr : ObjectIdRegistry::Lookup(id); }

VeskItem* ItemOf(VeskObject* object) {
  return object && object->IsVeskItem() ? static_cast<VeskItem*>(object) : nullptr;
}

Observation* ObservationOf(VeskObject* object) {
  return object && object->IsObservation() ? static_cast<Observation*>(object) : nullptr;
}

std::unique_ptr<VeskObject> CopyOf(VeskObject& object) {
  if (object.IsPlayGround()) return static_cast<PlayGround&>(object).Clone();
  return CloneItem(&object, 0);
}

// The object takes the values of `source`.
void AssignValues(VeskObject& object, const VeskObject& source) {
  if (object.IsPlayGround())
    static_cast<PlayGround&>(object).CopyParameters(static_cast<const PlayGround&>(source));
  else
    CopyItemValues(object, source);
}

// An operation outside this list gives an empty name, and the trace then shows the step by its
// signed code.
std::string_view NameOf(int code) {
  switch (code) {
    case 1: return "add";
    case -1: return "remove";
    case 2: return "modify";
    case -2: return "remodify";
    case 3:
    case -3: return "play";
    case 100: return "zoomIn";
    case -100: return "zoomOut";
    default: return {};
  }
}

}  // namespace

const RuntimeClass Action::classInfo{"Action", &VeskObject::classInfo, 14,
                                     &vesk::CreateObject<Action>};

// For codeModify this must run before the change: it copies the object's present values, which
// undo later swaps back in. For -codeAdd the step takes over the removed item, and its ids are
// read before the move empties the pointer.
Action::Action(int code, VeskObject* object, VeskObject* other, int value,
               std::unique_ptr<VeskObject> removed)
    : code(code), value(value) {
  switch (Operation()) {
    case -codeAdd:
      otherId = IdOf(removed.get());
      RememberEnds(removed.get());
      owned_ = std::move(removed);
      break;
    case codeAdd:
      objectId = IdOf(object);
      RememberEnds(object);
      break;
    case codeModify:
      objectId = IdOf(object);
      if (object) owned_ = CopyOf(*object);
      otherId = IdOf(owned_.get());
      RememberEnds(owned_.get());
      break;
    case codeZoom:
      owned_ = std::move(removed);
      objectId = IdOf(owned_.get());
      break;
    default:
      objectId = IdOf(object);
      otherId = IdOf(other);
      break;
  }
}

Action::Action(int code, std::unique_ptr<PointerHolder> holder)
    : code(code), holderId(holder->GetObjectId()), holder_(std::move(holder)) {}

// An action is returned even when no temporary name is found or the write fails. Its fileName is
// then empty and ownsFile_ false, so the destructor has no file to remove.
std::unique_ptr<Action> Action::Snapshot(CVeskDoc& document) {
  std::unique_ptr<Action> action(
      new Action(codeSnapshot, std::make_unique<PointerHolder>(document)));
  action->fileName = TempFileName();
  action->ownsFile_ = !action->fileName.empty();
  if (action->ownsFile_ && !WriteSnapshotFile(document, action->fileName)) {
    RemoveFile(action->fileName);
    action->fileName.clear();
    action->ownsFile_ = false;
  }
  return action;
}

std::unique_ptr<Action> Action::Group(std::unique_ptr<ActionStack> stack) {
  return std::unique_ptr<Action>(
      new Action(codeGroup, std::make_unique<PointerHolder>(std::move(stack))));
}

Action::~Action() {
  if (ownsFile_) RemoveFile(fileName);
}

ActionStack* Action::GetGroupStack() const {
  return IsGroup() && holder_ ? holder_->GetHeldStack() : nullptr;
}

CVeskDoc* Action::GetSnapshotDocument() const {
  return IsSnapshot() && holder_ ? holder_->GetHeldDocument() : nullptr;
}

void Action::RememberEnds(VeskObject* object) {
  if (const Observation* observation = ObservationOf(object)) {
    holderId = IdOf(observation->from);
    targetId = IdOf(observation->to);
  }
}

// Points the observation of an add or remove step at the objects that now have the remembered ids,
// as a snapshot may have rebuilt them. If either end is not found, an observation in the model
// keeps its pointers, while one owned here gets null ends, so that it holds no pointer to an item
// that may be gone.
void Action::RestoreObservationEnds() {
  if (Operation() != codeAdd && Operation() != -codeAdd) return;
  const bool inModel = Operation() == codeAdd;
  Observation* observation = ObservationOf(inModel ? Lookup(objectId) : owned_.get());
  if (!observation) return;
  VeskItem* source = ItemOf(Lookup(holderId));
  VeskItem* target = ItemOf(Lookup(targetId));
  if (source && target)
    observation->SetEndItems(source, target);
  else if (!inModel)
    observation->SetEndItems(nullptr, nullptr);
}

// The sign flips even when a step has reported a failed check, so undo and redo keep alternating.
int Action::Execute() {
  switch (Operation()) {
    case codeAdd: ExecuteAdd(); break;
    case -codeAdd: ExecuteRemove(); break;
    case codeModify:
    case -codeModify: ExchangeModified(); break;
    case codeZoom:
    case -codeZoom:
      if (owned_) static_cast<ZoomState&>(*owned_).Restore();
      break;
    case codeComponentMove:
    case -codeComponentMove: MoveComponentsBack(); break;
    case codeGroup:
    case -codeGroup:
      if (ActionStack* stack = GetGroupStack()) {
        // Set before each run, because the order turns with the step: an undo goes through the
        // list from its front, a redo from its back.
        stack->forward = code > 0;
        stack->ExecuteAll();
      }
      break;
    default: ReportFailedCheck("an action without an operation executed", __FILE__, __LINE__);
  }
  code = -code;
  return 1;
}

namespace {

Network* CurrentNetwork() {
  CVeskDoc* document = GetCurrentDocument();
  return document ? &document->GetNetwork() : nullptr;
}

}  // namespace

// Undoes an add. In undo mode ObjectRemoved parks the item in the document's released_, and
// TakeReleasedItem brings it from there into owned_. If it stayed there, DiscardReleasedItems
// would delete it and redo would have nothing to put back.
void Action::ExecuteAdd() {
  RestoreObservationEnds();
  VeskItem* item = ItemOf(Lookup(objectId));
  CVeskDoc* document = GetCurrentDocument();
  if (!item || !document || !RemoveFromModel(item)) {
    ReportFailedCheck("an added item not removed", __FILE__, __LINE__);
  } else {
    CVeskDoc::ReleasedItem released = document->TakeReleasedItem(item);
    owned_ = std::move(released.item);
    // placement_ changes its meaning here: it held the state before the add, and now holds the
    // place the item has left, which ExecuteRemove hands to AddToModel.
    const ItemPlacement before = std::exchange(placement_, std::move(released.where));
    // Those left between the ends take back the numbers they had before.
    if (const Observation* observation = ObservationOf(owned_.get()))
      document->GetNetwork().SetParallelNumbers(observation->from, observation->to, before.parallelNumbers);
  }
  // otherId keeps the id while the item is outside the model. For item 42, objectId and otherId go
  // from 42 and 0 to 0 and 42; ExecuteRemove turns them back.
  otherId = objectId;
  objectId = 0;
}

void Action::ExecuteRemove() {
  RestoreObservationEnds();
  // The raw pointer only bridges the change of pointer type; the item gets its next owner in the
  // AddToModel call below.
  auto* item = static_cast<VeskItem*>(owned_.release());
  // The parallel numbers must be read before the observation returns: they are what the next
  // ExecuteAdd gives back to those left between the ends.
  ItemPlacement without;
  const Observation* observation = ObservationOf(item);
  if (Network* network = CurrentNetwork(); network && observation)
    without.parallelNumbers = network->GetParallelNumbers(observation->from, observation->to);
  if (!item || !AddToModel(std::unique_ptr<VeskItem>(item), Network::addRestoring, &placement_))
    ReportFailedCheck("a removed item not added back", __FILE__, __LINE__);
  placement_ = std::move(without);
  objectId = otherId;
  otherId = 0;
}

// Swaps values instead of just restoring them, so one routine serves both directions: with 5 in
// the object and 3 in the copy, undo leaves 3 and 5, and redo 5 and 3 again.
void Action::ExchangeModified() {
  VeskObject* object = Lookup(objectId);
  if (!object || !owned_) {
    ReportFailedCheck("a modified object is gone", __FILE__, __LINE__);
    return;
  }
  // The copy's ends may have been rebuilt from a snapshot since.
  if (Observation* copy = ObservationOf(owned_.get())) {
    VeskItem* source = ItemOf(Lookup(holderId));
    VeskItem* target = ItemOf(Lookup(targetId));
    if (source && target) copy->SetEndItems(source, target);
  }
  // Copied first, because the next assignment overwrites the object's present values.
  const std::unique_ptr<VeskObject> current = CopyOf(*object);
  if (!current) return;
  AssignValues(*object, *owned_);
  AssignValues(*owned_, *current);
  // The copy now has the ends the object had until this moment, so the remembered ids must follow.
  RememberEnds(owned_.get());
}

// Gives indexes into the source's component list; recorded positions win. Without them, undo names
// the slot past the end, 2 for a list of two. Redo takes the last component of the kind: kinds 1,
// 2, 1 with value 1 give index 2. No match gives an empty list.
std::vector<std::size_t> Action::MovedPositions(const Observation& source) const {
  if (movedFrom_) return *movedFrom_;
  // Read from an archive, the action knows the kind only: the component went
  // to the destination's end and comes back to the source's.
  if (value == 0) {
    ReportFailedCheck("a component move of every kind without its positions", __FILE__, __LINE__);
    return {};
  }
  const Observation::ComponentList& components = source.GetComponentList();
  if (code > 0) return {components.size()};
  for (std::size_t i = components.size(); i-- > 0;)
    if (components[i]->kind == value) return {i};
  return {};
}

// objectId names the observation that received the components, otherId the one that gave them. A
// positive code means the move is in force and is to be taken back.
void Action::MoveComponentsBack() {
  Observation* destination = ObservationOf(Lookup(objectId));
  Observation* source = ObservationOf(Lookup(otherId));
  if (!destination || !source) {
    ReportFailedCheck("an observation of a component move is gone", __FILE__, __LINE__);
    return;
  }
  const std::vector<std::size_t> positions = MovedPositions(*source);
  if (code > 0)
    destination->ReturnComponents(*source, positions);
  else
    destination->RetakeComponents(*source, positions);
}

// code is exchanged first because loading picks its branch from it. The order of the exchanges is
// the archive's layout, so storing and loading must keep to the same one. owned_ and placement_
// are not exchanged here.
void Action::Serialize(Archive& ar) {
  ExchangeAll(ar, code, fileName, value);
  const int operation = Operation();
  if (operation == codeGroup || operation == -codeGroup) {
    Exchange(ar, holderId);
    if (ar.IsLoading()) objectId = otherId = targetId = 0;
  } else if (operation == codeSnapshot || operation == -codeSnapshot) {
    // A snapshot's ids are not exchanged here: a loaded one binds to the document that is current,
    // and holderId stays 0 if there is none.
    if (ar.IsLoading()) {
      objectId = otherId = targetId = holderId = 0;
      if (CVeskDoc* document = GetCurrentDocument()) {
        holder_ = std::make_unique<PointerHolder>(*document);
        holderId = holder_->GetObjectId();
      }
    }
  } else {
    ExchangeAll(ar, objectId, holderId, otherId, targetId);
  }
  VeskObject::Serialize(ar);
}

void Action::Trace(std::ostream& out, int indent) const {
  // A negative indent counts as 0; cast to an unsigned size it would ask for a huge string.
  const std::string margin(static_cast<std::size_t>(std::max(indent, 0)), ' ');
  if (const ActionStack* stack = GetGroupStack()) {
    out << margin << (code > 0 ? "do begin" : "undo begin") << "\n";
    stack->TraceAll(out, indent + 2);
    out << margin << "end\n";
    return;
  }
  out << margin << NameOf(Operation()) << " " << code;
  if (objectId != 0) out << " object " << objectId;
  if (otherId != 0) out << " other " << otherId;
  if (!fileName.empty()) out << " file " << fileName;
  out << "\n";
}

}  // namespace vesk
