/*
 * Exercises undo and redo of snapshots, which save the model and drawing to a file and rebuild
 * them from it. A test opens a bracket with BeginSnapshot, changes the model and closes it with
 * EndSnapshot, which leaves an action with a file name on the undo stack. Replaying that action
 * puts a new snapshot on the opposite stack, so the way back stays open. Because a replay rebuilds
 * the items, pointers taken before it are stale and the tests fetch items from the network again.
 * The remaining cases mix snapshots with ordinary actions, nested brackets and groups.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UndoTesting.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/ObservationClasses.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class SnapshotTest : public DocumentTest {
protected:
  // The base class is initialized first, so the document exists when these references are bound.
  ActionStack& undo = document.GetUndoStack();
  ActionStack& redo = document.GetRedoStack();
  Network& Net() { return document.GetNetwork(); }
  std::vector<std::string> PointNames() {
    std::vector<std::string> names;
    for (VeskItem* point : Net().GetPoints()) names.push_back(point->GetName(2));
    return names;
  }
};

TEST_F(SnapshotTest, UndoOfASnapshotRestoresTheModelAndRedoTheLaterOne) {
  Object* kept = AddPoint("P1", 5.0);
  view.selection = {kept};
  document.BeginSnapshot();
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeSnapshot);
  EXPECT_TRUE(view.selection.empty()) << "held while the model may be rebuilt";
  AddPoint("P2");
  Block().ellipseScale = 7.0;
  document.EndSnapshot(false);
  EXPECT_EQ(view.selection, std::vector<VeskItem*>{kept});
  ASSERT_TRUE(undo.GetHead()->IsSnapshot());
  // Copied as a string, because the undo below removes the action that holds the name.
  const std::string file = undo.GetHead()->fileName;
  EXPECT_TRUE(fs::exists(file));

  document.OnEditUndo();
  EXPECT_EQ(PointNames(), std::vector<std::string>{"P1"});
  EXPECT_EQ(Block().ellipseScale, 10000.0);
  // Read through the network and not through kept, since the undo has rebuilt the point.
  EXPECT_DOUBLE_EQ(static_cast<Object*>(Net().GetPoints().front())->position.x, 5.0);
  // The point that was selected has been replaced, so the selection must not still name it.
  EXPECT_TRUE(view.selection.empty());
  ASSERT_TRUE(redo.GetHead()->IsSnapshot());
  EXPECT_EQ(redo.GetHead()->code, 3) << "a replayed snapshot is a new one";
  EXPECT_FALSE(fs::exists(file)) << "the replayed snapshot's file went with it";

  document.OnEditRedo();
  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(Block().ellipseScale, 7.0);
}

TEST_F(SnapshotTest, UndoOfASnapshotRestoresTheDrawing) {
  auto line = std::make_unique<DxfElement>(dxfLine);
  line->position.SetXYZ(4, 5, 6);
  line->StoreVertex(1);
  document.GetDrawing().AddElement(std::move(line));
  document.BeginSnapshot();
  document.GetDrawing().AddElement(std::make_unique<DxfElement>(dxfCircle));
  // The front element is the line, so the bracket ends with the circle alone. Undo must therefore
  // both bring an element back and take one away, and redo the reverse.
  document.GetDrawing().RemoveElement(document.GetDrawing().GetElements().front());
  document.EndSnapshot(false);

  document.OnEditUndo();
  const ItemList& elements = document.GetDrawing().GetElements();
  ASSERT_EQ(elements.size(), 1u);
  const auto& restored = static_cast<const DxfElement&>(*elements[0]);
  EXPECT_EQ(restored.GetShortName(), "LINE_1");
  EXPECT_EQ(restored.GetVertices().back(), (DxfVertex{4, 5, 6}));
  document.OnEditRedo();
  ASSERT_EQ(document.GetDrawing().GetElements().size(), 1u);
  EXPECT_EQ(document.GetDrawing().GetElements()[0]->GetShortName(), "CIRCLE_1");
}

// A calculation or a reorganization inside an open snapshot bracket (the
// settings sheet) must not lose the selection the outer bracket holds.
TEST_F(SnapshotTest, ANestedSnapshotBracketKeepsTheOuterSelection) {
  Object* kept = AddPoint("P1");
  view.selection = {kept};
  document.BeginSnapshot();
  // The outer bracket has already emptied the selection, so the inner one holds an empty one and
  // gives that back at its end. The point returns when the outer bracket closes.
  document.BeginSnapshot();
  document.EndSnapshot(false);
  EXPECT_TRUE(view.selection.empty()) << "the inner bracket found nothing selected";
  document.EndSnapshot(false);
  EXPECT_EQ(view.selection, std::vector<VeskItem*>{kept});
}

TEST_F(SnapshotTest, UndoOfASnapshotWhoseFileIsGoneKeepsTheModel) {
  AddPoint("P1");
  document.BeginSnapshot();
  Object* added = AddPoint("P2");
  document.EndSnapshot(false);
  // With the file gone there is nothing to rebuild from, and the undo must leave the model as it
  // is instead of clearing it first.
  fs::remove(undo.GetHead()->fileName);
  document.OnEditUndo();
  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P1", "P2"}));
  // The same pointer as before shows that the point was kept and not rebuilt under the same name.
  EXPECT_EQ(Net().GetPoints().back(), added);
}

// A removed observation comes back after the objects at its ends were
// rebuilt by a snapshot undone in between: it must point at the rebuilt ones.
TEST_F(SnapshotTest, AnObservationComesBackToTheRebuiltEnds) {
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  Observation* distance = Net().AddObservation(std::make_unique<Distance>(station, point), 0);
  // Recorded as an action of its own below the snapshot, hence the two undos. Its stored ends are
  // the objects from before the rebuild.
  Net().RemoveObservation(distance);
  document.BeginSnapshot();
  Block().ellipseScale = 3.0;
  document.EndSnapshot(false);

  document.OnEditUndo();  // the snapshot: station and point are rebuilt
  document.OnEditUndo();  // the removal
  ASSERT_EQ(Net().GetDistances().size(), 1u);
  const auto* back = static_cast<Observation*>(Net().GetDistances().front());
  // Compared with the network's present objects; station and point date from before the rebuild.
  EXPECT_EQ(back->from, Net().GetStations().front());
  EXPECT_EQ(back->to, Net().GetPoints().front());
  EXPECT_EQ(back->to->GetName(2), "P1");
}

TEST_F(SnapshotTest, UndoOfACalculationRestoresTheEarlierResults) {
  Object* point = AddPoint("P1");
  // The scripted calculation delivers this semi-major axis, which the point carries after the run.
  calculations.script.major = 0.75;
  ASSERT_EQ(document.CalculateDocument(false), 1);
  EXPECT_EQ(point->ellipses.major[0], 0.75);
  document.OnEditUndo();
  // The calculation is undone by a snapshot, so the point is fetched anew; its axis is back at the
  // 0 it had before.
  EXPECT_EQ(static_cast<Object*>(Net().GetPoints().front())->ellipses.major[0], 0.0);
}

TEST_F(SnapshotTest, NoSnapshotFileOutlivesItsDocument) {
  std::vector<std::string> files;
  {
    CVeskDoc other;
    // The second document is current while it works. The fixture's document takes over again
    // before the block ends, so the current document is not one already destroyed.
    SetCurrentDocument(&other);
    for (int i = 0; i < 2; ++i) {
      other.BeginSnapshot();
      other.EndSnapshot(false);
      files.push_back(other.GetUndoStack().GetHead()->fileName);
    }
    other.OnEditUndo();
    // The undo has replayed the second snapshot and left a new one, with a file of its own, for
    // redo.
    files.push_back(other.GetRedoStack().GetHead()->fileName);
    other.BeginSnapshot();
    // The action is already on the undo stack while the bracket is open, so its file name can be
    // read before the end.
    files.push_back(other.GetUndoStack().GetHead()->fileName);
    other.EndSnapshot(true);
    SetCurrentDocument(&document);
  }
  for (const std::string& file : files) {
    // An empty name would pass the next check without proving anything, so it is ruled out first.
    EXPECT_FALSE(file.empty());
    EXPECT_FALSE(fs::exists(file)) << file;
  }
}

// The frame read back from the snapshot takes the id the modify action names.
TEST_F(SnapshotTest, ASettingsChangeRecordedBeforeASnapshotIsUndoneAfterIt) {
  // Records the settings before the change to 5. The scale thus runs from 10000 to 5 under the
  // modify action and from 5 to 7 under the snapshot; the undos walk back through 5 to 10000, the
  // redos forward through 5 to 7.
  document.ModifyWithUndo(nullptr, false);
  Block().ellipseScale = 5.0;
  document.BeginSnapshot();
  AddPoint("P2");
  Block().ellipseScale = 7.0;
  document.EndSnapshot(false);
  document.OnEditUndo();
  EXPECT_EQ(Block().ellipseScale, 5.0);
  document.OnEditUndo();
  EXPECT_EQ(Block().ellipseScale, 10000.0);
  document.OnEditRedo();
  EXPECT_EQ(Block().ellipseScale, 5.0);
  document.OnEditRedo();
  EXPECT_EQ(Block().ellipseScale, 7.0);
  EXPECT_EQ(PointNames(), std::vector<std::string>{"P2"});
}

// Inside one group the calculation's snapshot is replayed before the removal
// is undone: the observation must come back to the rebuilt ends.
TEST_F(SnapshotTest, AGroupWithItsSnapshotBringsARemovedObservationBackToTheRebuiltEnds) {
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  Observation* distance = Net().AddObservation(std::make_unique<Distance>(station, point), 0);
  // Removal and new point form one group, so a single undo or redo covers both.
  document.BeginAction();
  Net().RemoveObservation(distance);
  AddPoint("P2");
  document.EndAction(true, false);
  document.OnEditUndo();
  ASSERT_EQ(Net().GetDistances().size(), 1u);
  auto* back = static_cast<Observation*>(Net().GetDistances().front());
  EXPECT_EQ(back->from, Net().GetStations().front());
  EXPECT_EQ(back->to, Net().GetPoints().front());
  EXPECT_EQ(PointNames(), std::vector<std::string>{"P1"});
  // Going forward again and back once more shows that the removal still finds the right ends after
  // further rebuilds.
  document.OnEditRedo();
  EXPECT_TRUE(Net().GetDistances().empty());
  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P1", "P2"}));
  document.OnEditUndo();
  ASSERT_EQ(Net().GetDistances().size(), 1u);
  // Fetched again, because the redo took the earlier observation out of the network.
  back = static_cast<Observation*>(Net().GetDistances().front());
  EXPECT_EQ(back->from, Net().GetStations().front());
  EXPECT_EQ(back->to, Net().GetPoints().front());
}

}  // namespace
}  // namespace vesk::test
