/*
 * Carries out single edits with known outcomes and checks what undo and redo make of them. A
 * typical test edits through the network, the document or the drawing, reads the code of the
 * action at the head of the undo stack, then calls OnEditUndo and OnEditRedo and compares
 * pointers, values or saved bytes. In normal editing an action owns what it took out of the model,
 * so pointers taken before an edit still serve after its undo. The tests at the end turn to the
 * zoom stack and to stacks written to an archive.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTesting.h"
#include "UndoTesting.h"
#include "shared/ItemTypes.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/ZoomState.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/ModelInsertion.h"

namespace vesk::test {
namespace {

class UndoTest : public DocumentTest {
protected:
  // Bound once when the fixture is built. DeleteContents gives the document a new network, so a
  // test calling it has to fetch the network again instead of using this reference.
  Network& network = document.GetNetwork();
  ActionStack& undo = document.GetUndoStack();
  ActionStack& redo = document.GetRedoStack();

  // Finds the item by address, but first asks it for its kind, so the item must still be alive: in
  // the network or owned by an action on one of the stacks.
  bool InNetwork(const VeskItem* item) const {
    const ItemList& all = item->IsObservation() ? network.GetAllObservations() : network.GetAllObjects();
    return std::find(all.begin(), all.end(), item) != all.end();
  }
};

TEST_F(UndoTest, AnAddedPointLeavesOnUndoAndReturnsOnRedo) {
  Object* point = AddPoint("P1");
  ASSERT_EQ(undo.GetCount(), 1u);
  // The code changes sign when an action crosses to the other stack: the add is 1 here, -1 on the
  // redo stack after the undo, and 1 again after the redo.
  EXPECT_EQ(undo.GetHead()->code, 1);

  document.OnEditUndo();
  EXPECT_FALSE(InNetwork(point));
  EXPECT_TRUE(undo.IsEmpty());
  ASSERT_EQ(redo.GetCount(), 1u);
  EXPECT_EQ(redo.GetHead()->code, -1);
  EXPECT_EQ(redo.GetHead()->GetOwnedObject(), point) << "the redo action owns the point";
  // Had the mode stayed at undo/redo, later edits would no longer be recorded.
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);

  document.OnEditRedo();
  EXPECT_TRUE(InNetwork(point));
  EXPECT_EQ(point->GetName(0), "P1");
  EXPECT_TRUE(redo.IsEmpty());
  EXPECT_EQ(undo.GetHead()->code, 1);
}

TEST_F(UndoTest, AChangeAfterUndoEmptiesTheRedoStackAndDeletesWhatItOwned) {
  Object* point = AddPoint("P1");
  // The id is kept because the point is deleted below: looking it up in the registry tells whether
  // the point lives without touching the pointer.
  const std::uint32_t id = point->GetObjectId();
  document.OnEditUndo();
  ASSERT_EQ(ObjectIdRegistry::Lookup(id), point);
  AddPoint("P2");
  EXPECT_TRUE(redo.IsEmpty());
  EXPECT_FALSE(document.CanRedo());
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), nullptr) << "the undone point was deleted";
}

TEST_F(UndoTest, UndoOfAModifyRestoresTheOldValuesAndRedoTheNewOnes) {
  Object* point = AddPoint("P1", 1.0);
  // Comes before the assignment, since the action has to hold the old value: 1.0 is kept, then x
  // becomes 2.0.
  document.ModifyWithUndo(point, false);
  point->position.x = 2.0;
  document.OnEditUndo();
  EXPECT_EQ(point->position.x, 1.0);
  EXPECT_EQ(redo.GetHead()->code, -2);
  document.OnEditRedo();
  EXPECT_EQ(point->position.x, 2.0);

  // A null item makes the step record the parameter block, which undo then restores.
  document.ModifyWithUndo(nullptr, false);
  Block().ellipseScale = 5.0;
  document.OnEditUndo();
  EXPECT_EQ(Block().ellipseScale, 10000.0) << "no object stands for the frame's parameters";
}

// Three edits of one value in a group: only newest-first undo and
// oldest-first redo end at the first and at the last value.
TEST_F(UndoTest, AGroupUndoesNewestFirstAndRedoesOldestFirst) {
  // The three steps keep 0, 1 and 2 as old values. Undone newest first they end at 0, while oldest
  // first would leave 2. Redo then has 1, 2 and 3 to give back, and the wrong order would leave 1.
  Object* point = AddPoint("P1", 0.0);
  document.BeginAction();
  for (const double x : {1.0, 2.0, 3.0}) {
    document.ModifyWithUndo(point, false);
    point->position.x = x;
  }
  EXPECT_EQ(document.EndAction(false, false), 1);
  // One step for AddPoint and one for the whole bracket; the three modifications do not count
  // singly.
  ASSERT_EQ(undo.GetCount(), 2u);
  ASSERT_NE(undo.GetHead()->GetGroupStack(), nullptr);
  EXPECT_EQ(undo.GetHead()->code, 1000);

  document.OnEditUndo();
  EXPECT_EQ(point->position.x, 0.0);
  EXPECT_EQ(redo.GetHead()->code, -1000);
  document.OnEditRedo();
  EXPECT_EQ(point->position.x, 3.0);
  // Only the group was undone and redone, so the step that added the point was never touched.
  EXPECT_TRUE(InNetwork(point));
}

TEST_F(UndoTest, RemovingAnObjectTakesItsObservationsInOneUndoableStep) {
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  Observation* distance = network.AddObservation(std::make_unique<Distance>(station, point), 0);
  const std::size_t before = undo.GetCount();

  // The distance ends at the point and cannot stay without it. Both removals go into one group,
  // code 1000, so a single undo brings back the two together.
  ASSERT_TRUE(network.RemoveObject(point));
  EXPECT_FALSE(InNetwork(distance));
  ASSERT_EQ(undo.GetCount(), before + 1);
  EXPECT_EQ(undo.GetHead()->code, 1000);

  document.OnEditUndo();
  EXPECT_TRUE(InNetwork(point));
  EXPECT_TRUE(InNetwork(distance));
  // The end must be the same object as before, not merely one of the same name.
  EXPECT_EQ(distance->to, point);
  document.OnEditRedo();
  EXPECT_FALSE(InNetwork(point));
  EXPECT_FALSE(InNetwork(distance));
}

TEST_F(UndoTest, DrawingElementsComeAndGoWithUndo) {
  auto element = std::make_unique<DxfElement>(dxfLine);
  // Taken before the element is moved into the model, as the unique_ptr is empty afterwards.
  DxfElement* added = element.get();
  ASSERT_TRUE(AddToModel(std::move(element), 0));
  const Drawing& drawing = document.GetDrawing();
  EXPECT_EQ(drawing.GetElements(), ItemList{added});
  EXPECT_EQ(undo.GetHead()->code, 1);
  document.OnEditUndo();
  EXPECT_TRUE(drawing.IsEmpty());
  document.OnEditRedo();
  EXPECT_EQ(drawing.GetElements(), ItemList{added});
  EXPECT_TRUE(RemoveFromModel(added));
  // A removal records the same code that an undone add leaves on the redo stack: in both cases the
  // action holds an item that running it puts back.
  EXPECT_EQ(undo.GetHead()->code, -1);
  document.OnEditUndo();
  EXPECT_EQ(drawing.GetElements(), ItemList{added});
}

TEST_F(UndoTest, AnObjectBroughtBackKeepsItsName) {
  Object* first = AddPoint("P1");
  AddPoint("P2");
  network.RemoveObject(first);
  document.OnEditUndo();
  EXPECT_EQ(first->GetName(0), "P1");
}

TEST_F(UndoTest, RemovingATripletUndoesTheSurvivingPartsToo) {
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  auto* triplet = static_cast<Triplet*>(network.AddObservation(std::make_unique<Triplet>(station, point), 0));
  triplet->GetComponent(Measurement::kindDistance)->value = 12.5;
  // Set directly, without ModifyWithUndo, so it makes no step of its own and the one undo below
  // meets the removal. With distances hidden, the removed triplet leaves its distance behind as an
  // observation.
  Block().showDistances = 0;
  ASSERT_TRUE(network.RemoveObservation(triplet));
  ASSERT_EQ(network.GetDistances().size(), 1u);
  const auto* survivor = static_cast<Observation*>(network.GetDistances().front());
  EXPECT_EQ(survivor->GetComponent(Measurement::kindDistance)->value, 12.5);

  // The same step takes the survivor out again, so that the distance is not there twice, once
  // alone and once in the triplet.
  document.OnEditUndo();
  EXPECT_TRUE(InNetwork(triplet));
  EXPECT_TRUE(network.GetDistances().empty());
  ASSERT_NE(triplet->GetComponent(Measurement::kindDistance), nullptr);
  EXPECT_EQ(triplet->GetComponent(Measurement::kindDistance)->value, 12.5);
}

TEST_F(UndoTest, NothingIsRecordedOutsideNormalEditing) {
  Object* point = AddPoint("P1");
  // Cleared after the setup, so that a flag found set at the end could only come from the calls in
  // the loop.
  document.SetModifiedFlag(false);
  const std::size_t before = undo.GetCount();
  for (const int mode : {CVeskDoc::modeSnapshot, CVeskDoc::modeUndoRedo}) {
    document.PushActionMode(mode);
    document.ModifyWithUndo(point, false);
    document.BeginAction();
    // The first argument is true here, and still the calculation script's run count stays at 0 in
    // these modes.
    EXPECT_EQ(document.EndAction(true, false), 1);
    document.PopActionMode();
  }
  EXPECT_EQ(undo.GetCount(), before);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(calculations.script.runs, 0);
}

TEST_F(UndoTest, AnItemRemovedWhileTheFileIsReadIsDeletedAtOnce) {
  Object* point = AddPoint("P1");
  const std::uint32_t id = point->GetObjectId();
  view.selection = {point};
  // In this mode no action takes over the removed item, so nothing owns it after the removal and
  // the pointer must not be used again.
  document.PushActionMode(CVeskDoc::modeDocumentFile);
  network.RemoveObject(point);
  document.PopActionMode();
  EXPECT_EQ(ObjectIdRegistry::Lookup(id), nullptr);
  EXPECT_TRUE(view.selection.empty()) << "it left the selection before it went";
}

TEST_F(UndoTest, ComponentMovesGoBackOnUndo) {
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  Observation* triplet = network.AddObservation(std::make_unique<Triplet>(station, point), 0);
  Observation* distance = network.AddObservation(std::make_unique<Distance>(station, point), 0);
  Measurement* moved = triplet->GetComponent(Measurement::kindHorizontalAngle);
  // The component itself changes owner, so its address is the proof: the same Measurement must
  // turn up in the distance, then in the triplet, then in the distance again.
  distance->MoveComponents(*triplet, Measurement::kindHorizontalAngle);
  ASSERT_EQ(distance->GetComponent(Measurement::kindHorizontalAngle), moved);
  EXPECT_EQ(undo.GetHead()->code, 200);
  // The action keeps the kind moved in its value, which tells undo what to send back.
  EXPECT_EQ(undo.GetHead()->value, Measurement::kindHorizontalAngle);

  document.OnEditUndo();
  EXPECT_EQ(triplet->GetComponent(Measurement::kindHorizontalAngle), moved);
  EXPECT_EQ(distance->GetComponent(Measurement::kindHorizontalAngle), nullptr);
  document.OnEditRedo();
  EXPECT_EQ(distance->GetComponent(Measurement::kindHorizontalAngle), moved);
}

// Undo of a component move gives each observation back exactly its own
// components, in their order; redo moves the same ones again.
TEST_F(UndoTest, UndoOfAComponentMoveGivesBackExactlyWhatMoved) {
  Object* station = AddStation("S1");
  int points = 0;
  // Gives each observation a new point as its far end, so no two join the same pair and none is
  // refused as a duplicate. The vertical angle marks whose component it is: 111 with deviation
  // 0.111, or 222 with 0.222. Classes without that angle are left as made.
  const auto observation = [&](int typeId, double vertical) {
    Object* point = AddPoint(("P" + std::to_string(++points)).c_str());
    std::unique_ptr<Observation> made = Network::NewObservation(typeId);
    made->SetEndItems(station, point);
    if (Measurement* angle = made->GetComponent(Measurement::kindVerticalAngle)) {
      angle->SetValue(vertical);
      angle->SetStdDev(vertical / 1000);
    }
    return network.AddObservation(std::move(made), 0);
  };
  struct Case {
    const char* name;
    int destination;
    int source;
    // Zero moves the components of every kind, any other value only those of that kind.
    int kind;
  };
  const Case cases[] = {
      {"every component into an observation that has its own", IDS_DISTANCE, IDS_DIRECTION, 0},
      {"one kind between two triplets", IDS_DIRDIST, IDS_DIRDIST, Measurement::kindVerticalAngle},
      {"one kind out of the middle of a triplet", IDS_DIRECTION, IDS_DIRDIST, Measurement::kindHorizontalAngle},
  };
  using Components = std::vector<const Measurement*>;
  // Lists addresses in the observation's order, so one comparison covers both which components it
  // holds and their sequence. The pointers own nothing and are only compared.
  const auto components = [](const Observation* of) {
    Components list;
    for (const auto& component : of->GetComponentList()) list.push_back(component.get());
    return list;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observation* destination = observation(c.destination, 111.0);
    Observation* source = observation(c.source, 222.0);
    const Components destinationBefore = components(destination);
    const Components sourceBefore = components(source);
    destination->MoveComponents(*source, c.kind);
    const Components destinationAfter = components(destination);
    const Components sourceAfter = components(source);

    // A single undo has to be enough, even where the move took every component at once.
    document.OnEditUndo();
    EXPECT_EQ(components(destination), destinationBefore);
    EXPECT_EQ(components(source), sourceBefore);
    CVeskDoc reader;
    EXPECT_NO_THROW(ReadDocument(reader, DocumentBytes(document))) << "the model undone saves and reads back";
    // Work with the second document leaves another one current, so the fixture's document is set
    // back before the redo.
    SetCurrentDocument(&document);
    document.OnEditRedo();
    EXPECT_EQ(components(destination), destinationAfter);
    EXPECT_EQ(components(source), sourceAfter);
    // Leaves the observations of this case with their own components before the next case adds
    // more; that first add then empties the redo stack.
    document.OnEditUndo();
  }
}

// Undo gives back the model the edit started from, byte for byte: places in
// the lists and parallel numbers included; redo the model after it.
TEST_F(UndoTest, UndoGivesBackTheModelBeforeTheEditAndRedoTheOneAfter) {
  // Each case starts from a new network.
  const auto Net = [this]() -> Network& { return document.GetNetwork(); };
  struct Case {
    const char* name;
    std::function<void(Object* station, Object* first, Object* second)> edit;
    // Only the last case sets this to 0, so that its removed triplet leaves a distance behind.
    int showDistances = 1;
  };
  const Case cases[] = {
      {"a point taken out of the middle", [&](Object*, Object* first, Object*) { Net().RemoveObject(first); }},
      {"a station with its observations",
       [&](Object* station, Object*, Object*) { Net().RemoveObject(station); }},
      {"an observation beside a parallel one",
       [&](Object*, Object*, Object*) { Net().RemoveObservation(Net().GetDirections().front()); }},
      {"a second observation beside a lone one",
       [&](Object*, Object* first, Object* second) {
         // The pair so far has just a height difference, running from second to first. The new
         // distance runs the other way and still becomes parallel to it.
         Net().AddObservation(std::make_unique<Distance>(first, second), 0);
       }},
      {"a triplet whose hidden parts stay",
       [&](Object*, Object*, Object*) { Net().RemoveObservation(Net().GetTriplets().front()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document.DeleteContents();
    Block().showDistances = c.showDistances;
    Object* station = AddStation("S1");
    Object* first = AddPoint("P1");
    Object* second = AddPoint("P2");
    // P2 and P3 follow P1, so a removed P1 has to return to its old place: appending it would give
    // P2, P3, P1 and other bytes.
    AddPoint("P3");
    Net().AddObservation(std::make_unique<Direction>(station, first), 0);
    Net().AddObservation(std::make_unique<Distance>(station, first), 0);
    Net().AddObservation(std::make_unique<Triplet>(station, second), 0);
    Net().AddObservation(std::make_unique<HeightDifference>(second, first), 0);
    const Bytes before = DocumentBytes(document);
    c.edit(station, first, second);
    const Bytes after = DocumentBytes(document);
    // An edit that changed nothing would let the loop below stop at once and the case would prove
    // nothing.
    ASSERT_NE(after, before);
    while (document.CanUndo() && DocumentBytes(document) != before) document.OnEditUndo();
    // The loop also ends when there is nothing more to undo, so reaching the old bytes is checked
    // here.
    EXPECT_EQ(DocumentBytes(document), before);
    // Just one redo is made, so each edit in the table must amount to a single step.
    document.OnEditRedo();
    EXPECT_EQ(DocumentBytes(document), after);
  }
}

TEST_F(UndoTest, UndoZoomRestoresThePreviousZoomAndPlaneAndForgetsIt) {
  Location where;
  where.SetXYZ(100.0, 200.0, 0.0);
  document.GetZoomStack().Push(std::make_unique<Action>(
      Action::codeZoom, nullptr, nullptr, 0, std::make_unique<ZoomState>(where, DPoint{2.0, 3.0}, 1, 0)));
  // Dropping the head is what applies the stored zoom; no other call here restores it.
  document.GetZoomStack().DropHead();
  EXPECT_TRUE(document.GetZoomStack().IsEmpty());
  EXPECT_EQ(view.plane, 1);
  EXPECT_EQ(document.GetPlayGround()->GetPlaneScale(1), (DPoint{2.0, 3.0}));
  // Plane 1 is scrolled to the location's x of 100 and z of 0; its y of 200 does not enter.
  EXPECT_EQ(view.scrolledTo, document.GetPlayGround()->ToDevice(100.0, 0.0, 1));
}

TEST_F(UndoTest, ActionStacksAreStoredAndReadBack) {
  document.PushActionMode(CVeskDoc::modeObjectIds);
  ActionStack stack;
  stack.forward = true;
  // The offset marks an action on an observation: 1 for the add plus 10000 gives the 10001
  // expected below.
  auto add = std::make_unique<Action>(Action::codeAdd + Action::observationOffset, nullptr, nullptr, 0);
  // Four different ids, so that fields read back in the wrong order would show.
  add->objectId = 11;
  add->holderId = 12;
  add->otherId = 13;
  add->targetId = 14;
  stack.Push(std::move(add));
  stack.Push(Action::Snapshot(document));
  // Copied now, because the next push puts the group at the head.
  const std::string file = stack.GetHead()->fileName;
  auto group = Action::Group(std::make_unique<ActionStack>());
  const std::uint32_t groupHolder = group->holderId;
  stack.Push(std::move(group));
  Archive out;
  out.WriteObject(&stack);

  // Both classes are needed: a stack holds actions, and a group action holds a stack in turn.
  const ClassCatalog catalog{&ActionStack::classInfo, &Action::classInfo};
  Archive in(out.Bytes(), catalog);
  std::unique_ptr<ActionStack> read = in.ReadOwnedObject<ActionStack>();
  document.PopActionMode();
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->forward);
  ASSERT_EQ(read->GetCount(), 3u);
  // Index 0 is the head, the last one pushed: the group comes first, then the snapshot, and the
  // add at 2.
  EXPECT_EQ(read->GetAt(0)->code, 1000);
  EXPECT_EQ(read->GetAt(0)->holderId, groupHolder);
  EXPECT_EQ(read->GetAt(1)->fileName, file);
  EXPECT_EQ(read->GetAt(1)->GetSnapshotDocument(), &document);
  const Action& back = *read->GetAt(2);
  EXPECT_EQ(back.code, 10001);
  EXPECT_EQ((std::array{back.objectId, back.holderId, back.otherId, back.targetId}),
            (std::array<std::uint32_t, 4>{11, 12, 13, 14}));
  // The original stack is still alive and its snapshot needs the file, so destroying the copy must
  // leave the file in place.
  read.reset();
  EXPECT_TRUE(std::filesystem::exists(file)) << "a snapshot read back owns no file";
}

TEST_F(UndoTest, AStackHoldingSomethingElseIsRefused) {
  Archive out;
  // Written by hand in the order a stack reads itself: a number, the count of its items, then the
  // items.
  out.WriteInt(0);
  out.WriteCount(1);
  ActionStack other;
  out.WriteObject(&other);
  // The catalog knows both classes, so the refusal comes from the stack finding an item that is no
  // action, not from an unknown class.
  const ClassCatalog catalog{&ActionStack::classInfo, &Action::classInfo};
  Archive in(out.Bytes(), catalog);
  ActionStack stack;
  EXPECT_THROW(stack.Serialize(in), ArchiveError);
  // The failed read must leave no half-filled stack behind.
  EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
}  // namespace vesk::test
