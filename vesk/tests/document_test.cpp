/*
 * Checks how a document records edits for undo, runs calculations on the caller's thread or on a
 * worker, and answers automation calls. The tests change the model, then look at the undo stack,
 * the figures and the view's counters. The scripted calculation steers each run: `succeed`,
 * `refuseInput`, `hold` and `major` have to be set before CalculateDocument, and `runs`,
 * `finished` and `lastNetwork` tell afterwards what happened. Setting the value behind
 * GetThreadedCalculation to 1 moves the work to a thread.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UndoTesting.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/ItemTypes.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/ModelInsertion.h"

namespace vesk::test {
namespace {

class DocumentBehaviour : public DocumentTest {
protected:
  ActionStack& undo = document.GetUndoStack();
};

TEST_F(DocumentBehaviour, ANewDocumentStartsEmpty) {
  CVeskDoc fresh;
  EXPECT_TRUE(fresh.IsModelEmpty());
  EXPECT_TRUE(fresh.GetDrawing().IsEmpty());
  EXPECT_TRUE(fresh.GetNetwork().GetAllObservations().empty());
  EXPECT_EQ(fresh.textFont.height, -8);
  EXPECT_EQ(fresh.textFont.faceName, "Arial");
  EXPECT_EQ(fresh.textFont.pitchAndFamily, 0x22);
  EXPECT_EQ(fresh.textColour, 9u);
  EXPECT_TRUE(fresh.GetUndoStack().IsEmpty());
  EXPECT_TRUE(fresh.GetRedoStack().IsEmpty());
  EXPECT_TRUE(fresh.GetZoomStack().IsEmpty());
  EXPECT_EQ(fresh.GetActionMode(), CVeskDoc::modeNormal);
  EXPECT_FALSE(fresh.IsModified());
}

TEST_F(DocumentBehaviour, NestedBracketsAroundOneAdditionKeepOneAddAction) {
  document.BeginAction();
  document.BeginAction();
  AddPoint("P1");
  // The one action passes out of both levels unwrapped. No group is built around it, so the head
  // is the addition itself and its group stack is null.
  EXPECT_EQ(document.EndAction(false, false), 1);
  EXPECT_EQ(document.EndAction(false, false), 1);
  ASSERT_EQ(undo.GetCount(), 1u);
  EXPECT_EQ(undo.GetHead()->code, 1);
  EXPECT_EQ(undo.GetHead()->GetGroupStack(), nullptr);
}

TEST_F(DocumentBehaviour, AnEmptyBracketKeepsNothingAndDoesNotCalculate) {
  document.BeginAction();
  EXPECT_EQ(document.EndAction(true, false), 0);
  EXPECT_TRUE(undo.IsEmpty());
  EXPECT_EQ(calculations.script.runs, 0);

  // The second flag throws the bracket away: the addition does not reach the undo stack, and the
  // recalculation asked for by the first flag is skipped too.
  document.BeginAction();
  AddPoint("P1");
  EXPECT_EQ(document.EndAction(true, true), 0) << "a discarded bracket";
  EXPECT_TRUE(undo.IsEmpty());
  EXPECT_EQ(calculations.script.runs, 0);
}

TEST_F(DocumentBehaviour, TwoChangesWithRecalculationMakeAGroupHeadedByTheSnapshot) {
  document.BeginAction();
  AddPoint("P1");
  AddPoint("P2");
  // Two additions plus the snapshot of the run that EndAction starts make the three entries of the
  // group. The snapshot goes on last and so sits at the head, while the outer stack grows by one
  // entry.
  EXPECT_EQ(document.EndAction(true, false), 1);
  EXPECT_EQ(calculations.script.runs, 1);
  ASSERT_EQ(undo.GetCount(), 1u);
  const ActionStack* group = undo.GetHead()->GetGroupStack();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 3u);
  EXPECT_TRUE(group->GetHead()->IsSnapshot());
  EXPECT_EQ(group->GetHead()->GetSnapshotDocument(), &document);
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
}

TEST_F(DocumentBehaviour, AutomaticCalculationBracketsEachEdit) {
  // With this set, a lone addition needs no explicit BeginAction: the edit is bracketed and
  // calculated by itself, which gives a group of two, the addition and the snapshot.
  Block().autoCalculate = 1;
  AddPoint("P1");
  EXPECT_EQ(calculations.script.runs, 1);
  ASSERT_EQ(undo.GetCount(), 1u);
  ASSERT_NE(undo.GetHead()->GetGroupStack(), nullptr);
  EXPECT_EQ(undo.GetHead()->GetGroupStack()->GetCount(), 2u);
}

TEST_F(DocumentBehaviour, AFailedCalculationHereLeavesNoSnapshot) {
  calculations.script.succeed = false;
  AddPoint("P1");
  EXPECT_EQ(document.CalculateDocument(false), 0);
  ASSERT_EQ(undo.GetCount(), 1u);
  EXPECT_FALSE(undo.GetHead()->IsSnapshot());
  calculations.script.succeed = true;
  EXPECT_EQ(document.CalculateDocument(false), 1);
  EXPECT_TRUE(undo.GetHead()->IsSnapshot());
  EXPECT_EQ(calculations.script.lastNetwork, &document.GetNetwork()) << "here it works on the model";
}

TEST_F(DocumentBehaviour, AnInputThatCannotBeTakenEndsItsWorkerUnreportedAndLeavesNoSnapshot) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  AddPoint("P1");
  calculations.script.refuseInput = true;
  // The refusal reaches the caller as an exception. By then the thread is gone already and the
  // document no longer counts as calculating, so a later start is not blocked.
  EXPECT_THROW(document.CalculateDocument(false), std::runtime_error);
  EXPECT_FALSE(AnyCalculationThreads());
  EXPECT_FALSE(document.IsCalculating());
  EXPECT_EQ(calculations.script.runs, 0);
  EXPECT_EQ(view.posted, 0) << "a worker that never ran reports no end";
  EXPECT_FALSE(undo.GetHead()->IsSnapshot());

  calculations.script.refuseInput = false;
  EXPECT_EQ(document.CalculateDocument(true), 1);
  EXPECT_TRUE(undo.GetHead()->IsSnapshot());
}

TEST_F(DocumentBehaviour, AWorkerAdjustsACopyAndItsResultsReachTheModel) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  Object* point = AddPoint("P1");
  calculations.script.major = 0.5;
  // By the time a call with true returns, the results are in the model. They are written into the
  // existing object, so the pointer taken before the run reads the new 0.5.
  EXPECT_EQ(document.CalculateDocument(true), 1);
  EXPECT_NE(calculations.script.lastNetwork, &document.GetNetwork());
  EXPECT_EQ(point->ellipses.major[0], 0.5);
  EXPECT_TRUE(undo.GetHead()->IsSnapshot());
  EXPECT_FALSE(document.IsCalculating());
  EXPECT_EQ(view.postedSuccesses, 1);
}

// The snapshot is written once the worker's input is taken, while the worker
// runs: it must hold the figures from before the run all the same.
TEST_F(DocumentBehaviour, UndoOfAWorkersCalculationBringsBackTheFiguresFromBeforeIt) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  Object* station = AddStation("S1");
  Object* point = AddPoint("P1");
  point->ellipses.major[0] = 0.125;
  auto* relation = static_cast<Relation*>(
      document.GetNetwork().AddObservation(std::make_unique<Relation>(station, point), 0));
  relation->relativeEllipse.major[0] = 0.0625;
  calculations.script.major = 0.5;
  ASSERT_EQ(document.CalculateDocument(true), 1);
  EXPECT_FALSE(document.IsCalculating());
  EXPECT_EQ(point->ellipses.major[0], 0.5);
  EXPECT_EQ(relation->relativeEllipse.major[0], 0.5);

  // Looks both items up in the network at each call, so the check holds even where restoring a
  // snapshot puts new objects in place of the old ones.
  const auto figures = [this] {
    const Network& network = document.GetNetwork();
    return std::pair{static_cast<const Object*>(network.GetPoints().at(0))->ellipses.major[0],
                     static_cast<const Relation*>(network.GetRelations().at(0))->relativeEllipse.major[0]};
  };
  // Undo must give (0.125, 0.0625) and redo (0.5, 0.5). A snapshot that had caught the worker's
  // results would show 0.5 at the first step already.
  document.OnEditUndo();
  EXPECT_EQ(figures(), std::pair(0.125, 0.0625));
  document.OnEditRedo();
  EXPECT_EQ(figures(), std::pair(0.5, 0.5));
}

TEST_F(DocumentBehaviour, AnAbortedWorkerBringsNoResults) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  Object* point = AddPoint("P1");
  calculations.script.hold = true;
  EXPECT_EQ(document.CalculateDocument(false), 1);
  EXPECT_TRUE(document.IsCalculating());
  // Abort closes the calculation for the document at once and takes its snapshot off the stack;
  // the held thread itself may end later.
  document.AbortRunningCalculation();
  EXPECT_FALSE(document.IsCalculating());
  EXPECT_FALSE(undo.GetHead()->IsSnapshot()) << "the calculation's snapshot left";
  while (calculations.script.finished == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Asked only after the loop has seen the worker finish. Any earlier, a false could merely mean
  // that no results were there yet.
  EXPECT_FALSE(document.CollectCalculationResults());
  EXPECT_EQ(point->ellipses.major[0], 0.0);
}

// The newest edit of a group must survive an abort of an earlier worker that
// happens while the group is closed.
TEST_F(DocumentBehaviour, AnAbortDuringAnEditBracketKeepsTheEditsUndoable) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  Object* point = AddPoint("P1", 1.0);
  calculations.script.hold = true;
  document.CalculateDocument(false);
  // Two entries: the addition and the snapshot of the held run. Closing the bracket removes the
  // snapshot and adds the group, 2 - 1 + 1, so the count ends where it was.
  const std::size_t before = undo.GetCount();

  document.BeginAction();
  // Each call has to come before the write it covers, as it records the state it finds: x = 1.0
  // first, then 2.0. Undoing both, newest first, leads from 3.0 over 2.0 to 1.0.
  document.ModifyWithUndo(point, false);
  point->position.x = 2.0;
  document.ModifyWithUndo(point, false);
  point->position.x = 3.0;
  EXPECT_EQ(document.EndAction(false, false), 1);

  EXPECT_FALSE(document.IsCalculating());
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
  ASSERT_EQ(undo.GetCount(), before) << "the snapshot left, the group came";
  ASSERT_NE(undo.GetHead()->GetGroupStack(), nullptr);
  EXPECT_EQ(undo.GetHead()->GetGroupStack()->GetCount(), 2u);
  document.OnEditUndo();
  EXPECT_EQ(point->position.x, 1.0);
}

TEST_F(DocumentBehaviour, ADocumentIsFreedOnlyAfterItsWorkerStopped) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  auto other = std::make_unique<CVeskDoc>();
  SetCurrentDocument(other.get());
  // The worker is held, and the loop below waits until it has entered the calculation. Destroying
  // the document therefore meets a running thread, and `finished` at 1 right after shows that the
  // destructor waited.
  calculations.script.hold = true;
  other->CalculateDocument(false);
  while (calculations.script.runs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  other.reset();
  SetCurrentDocument(&document);
  EXPECT_EQ(calculations.script.finished, 1);
}

TEST_F(DocumentBehaviour, StoppingAllWorkersWaitsForTheirEnd) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  EXPECT_FALSE(AnyCalculationThreads());
  calculations.script.hold = true;
  document.CalculateDocument(false);
  EXPECT_TRUE(AnyCalculationThreads());
  // Returns after the threads have ended, so `finished` can be read at once, without the polling
  // that follows an abort on the document.
  StopAllCalculationThreads();
  EXPECT_FALSE(AnyCalculationThreads());
  EXPECT_EQ(calculations.script.finished, 1);
  EXPECT_FALSE(document.CollectCalculationResults()) << "an aborted worker brings nothing";
}

TEST_F(DocumentBehaviour, ChangingToMillimetresScalesCoordinatesAndLengthModelsOnly) {
  Object* station = AddStation("S1");
  // Coordinates are rounded to three decimals after scaling: 1.2345678 x 1000 = 1234.5678 becomes
  // 1234.568.
  Object* point = AddPoint("P1", 1.2345678);
  point->position.z = -0.5;
  auto* triplet = static_cast<Triplet*>(
      document.GetNetwork().AddObservation(std::make_unique<Triplet>(station, point), 0));
  Measurement& distance = *triplet->GetComponent(Measurement::kindDistance);
  Measurement& angle = *triplet->GetComponent(Measurement::kindHorizontalAngle);
  distance.SetStdDevModel(FixedStdDevModel(0.002));
  auto imported = std::make_unique<StdDevModel>(FixedStdDevModel(0.004));
  distance.SetImportModel(std::move(imported), false);
  // An angle's deviation is no length, so it must come through the change untouched, while the
  // distance's own model, 0.002, and its imported one, 0.004, become 2.0 and 4.0.
  angle.SetStdDevModel(FixedStdDevModel(0.0007));
  const double defaultDistance = Block().stdDevDistance.value;

  document.ChangeUnits(1);
  EXPECT_EQ(Block().lengthUnit, 1);
  EXPECT_DOUBLE_EQ(point->position.x, 1234.568);
  EXPECT_DOUBLE_EQ(point->position.z, -500.0);
  EXPECT_DOUBLE_EQ(distance.GetStdDevModel(&document).value, 2.0);
  ASSERT_NE(distance.GetImportModel(), nullptr);
  EXPECT_DOUBLE_EQ(distance.GetImportModel()->value, 4.0);
  EXPECT_DOUBLE_EQ(angle.GetStdDevModel(&document).value, 0.0007);
  EXPECT_DOUBLE_EQ(Block().stdDevDistance.value, defaultDistance * 1000.0);

  // Asking for the current unit must do nothing. A second scaling would turn 1234.568 into
  // 1234568, and a further undo entry would stand for no change.
  const std::size_t recorded = document.GetUndoStack().GetCount();
  document.ChangeUnits(1);
  EXPECT_DOUBLE_EQ(point->position.x, 1234.568) << "the unit is current already";
  EXPECT_EQ(document.GetUndoStack().GetCount(), recorded);

  document.OnEditUndo();
  EXPECT_DOUBLE_EQ(triplet->GetComponent(Measurement::kindDistance)->GetStdDevModel(&document).value,
                   0.002)
      << "the model change is undoable";
}

TEST_F(DocumentBehaviour, TheExtentBecomesTheBoundary) {
  EXPECT_FALSE(document.GetExtent(1, false)) << "no objects";
  // The margin on each side is a sixth of the span: (70 - 10) / 6 = 10, which widens 10..70 to
  // 0..80.
  AddPoint("P1", 10.0);
  AddPoint("P2", 70.0);
  ASSERT_TRUE(document.GetExtent(1, false));
  EXPECT_DOUBLE_EQ(Block().boundary[0].axisMin, 0.0);
  EXPECT_DOUBLE_EQ(Block().boundary[0].axisMax, 80.0);
  // With true the stored boundary counts too. Both points lie within 0..80, so it stays as it is
  // and the answer is false.
  EXPECT_FALSE(document.GetExtent(3, true)) << "inside the stored boundary";
  EXPECT_DOUBLE_EQ(Block().boundary[0].axisMax, 80.0);
  // The stored 0..80 is joined with the new point to 0..200 before the margin of 200 / 6, about
  // 33.33, goes on both sides. The points alone would span 10..200 and give a margin of about
  // 31.67.
  AddPoint("P3", 200.0);
  ASSERT_TRUE(document.GetExtent(3, true));
  EXPECT_DOUBLE_EQ(Block().boundary[0].axisMin, -200.0 / 6.0);
  EXPECT_DOUBLE_EQ(Block().boundary[0].axisMax, 200.0 + 200.0 / 6.0);
}

TEST_F(DocumentBehaviour, ClosingAsksUnlessEveryChangeWasUndone) {
  struct Shell : DocumentShell {
    int AskToSave(const CVeskDoc&) override { return ++asked, answerCancel; }
    bool SaveDocument(CVeskDoc&) override { return true; }
    void AddToRecentFiles(const std::string&) override {}
    int asked = 0;
  } shell;
  document.SetShell(&shell);
  AddPoint("P1");
  document.OnEditUndo();
  EXPECT_TRUE(document.SaveModified());
  EXPECT_EQ(shell.asked, 0);
  EXPECT_FALSE(document.IsModified());

  // Empties both stacks, then changes the font without an action. The empty undo stack must not be
  // read as everything undone here: the modified flag still has to raise the question.
  document.ClearActionStacks();
  document.textFont.height = -12;
  document.SetModifiedFlag(true);
  EXPECT_FALSE(document.SaveModified()) << "a change no action records is not lost";
  EXPECT_EQ(shell.asked, 1);
}

TEST_F(DocumentBehaviour, ItemsGoIntoAndOutOfTheModelByKind) {
  auto point = std::make_unique<Point>();
  Point* added = point.get();
  EXPECT_TRUE(AddToModel(std::move(point), 0));
  EXPECT_EQ(document.GetNetwork().GetPoints(), ItemList{added});
  EXPECT_FALSE(AddToModel(std::make_unique<VeskItem>(), 0));
  auto self = std::make_unique<Distance>(added, added);
  EXPECT_FALSE(AddToModel(std::move(self), 0)) << "a self-loop is refused";
  EXPECT_TRUE(RemoveFromModel(added));
  EXPECT_FALSE(RemoveFromModel(added));
  EXPECT_TRUE(document.GetNetwork().GetAllObjects().empty());
}

TEST_F(DocumentBehaviour, ReorganizingRenumbersWhatWasConfirmedInOneSnapshot) {
  ui::ScriptedUiService service;
  ui::ServiceScope scope(service);
  Object* first = AddStation("S7");
  Object* second = AddStation("S3");
  Object* point = AddPoint("P9");
  const std::size_t before = undo.GetCount();

  // The answers are used in the order they are queued: stations are asked about first, points
  // second.
  service.expectMessageBox(IDCANCEL);
  service.expectMessageBox(IDCANCEL);
  EXPECT_FALSE(document.ReorganizeDocument());
  EXPECT_EQ(undo.GetCount(), before) << "nothing confirmed, no snapshot";

  // Only the stations are confirmed. They are numbered from 0 in the order they were added, not by
  // name, so S7 becomes Station0 and S3 becomes Station1.
  service.expectMessageBox(IDOK);
  service.expectMessageBox(IDCANCEL);
  EXPECT_TRUE(document.ReorganizeDocument());
  EXPECT_EQ(first->GetName(2), "Station0");
  EXPECT_EQ(second->GetName(2), "Station1");
  EXPECT_EQ(point->GetName(2), "P9");
  EXPECT_TRUE(undo.GetHead()->IsSnapshot());
  ASSERT_EQ(service.messageBoxes().size(), 4u);
  EXPECT_EQ(service.messageBoxes()[2].text, "Reorganize Stations");
  EXPECT_EQ(service.messageBoxes()[3].text, "Reorganize Points");
  EXPECT_EQ(service.messageBoxes()[3].type, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
}

TEST_F(DocumentBehaviour, ObservationsAreMadeWithEachDroppedItem) {
  Object* station = AddStation("S1");
  Object* first = AddPoint("P1");
  Object* second = AddPoint("P2");
  // The flag sets the direction: true makes the given object the start of each observation and the
  // dropped items the ends. In the next call, false turns that round, so the dropped station is
  // the start.
  document.CreateObservationsWith(station, true, {first, second}, IDS_DISTANCE);
  document.CreateObservationsWith(first, false, {station}, IDS_HEIGHT);
  const ItemList& distances = document.GetNetwork().GetDistances();
  ASSERT_EQ(distances.size(), 2u);
  EXPECT_EQ(static_cast<Observation*>(distances[1])->from, station);
  EXPECT_EQ(static_cast<Observation*>(distances[1])->to, second);
  ASSERT_EQ(document.GetNetwork().GetHeightDifferences().size(), 1u);
  EXPECT_EQ(static_cast<Observation*>(document.GetNetwork().GetHeightDifferences()[0])->from, station);
}

// Drives the document through IDispatch by member name, as a script host would. The shell and the
// view record what the document asks of them, so a test can check both the HRESULT and the effect.
class DocumentAutomationTest : public DocumentTest {
protected:
  DocumentAutomationTest() { automation = com::ComPtr<IDispatch>::attach(document.GetAutomationObject()); }

  // Taken by value, `arguments` owns the strings until the automation call returns; the reversed
  // VARIANTs are plain copies that free nothing.
  HRESULT Invoke(const char16_t* name, WORD flags, std::vector<com::ComVariant> arguments,
                 VARIANT* result = nullptr) {
    DISPID id = 0;
    auto* text = const_cast<LPOLESTR>(name);
    const HRESULT found = automation->GetIDsOfNames(IID_NULL, &text, 1, 0, &id);
    if (FAILED(found)) return found;
    // Arguments go in reverse order.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // A property put must pass its new value as a named argument with this id; gets and methods
    // pass none.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return automation->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  }

  struct Shell : DocumentShell {
    int AskToSave(const CVeskDoc&) override { return answerYes; }
    bool SaveDocument(CVeskDoc& saved) override {
      savedAs.push_back(saved.GetPathName());
      return saves;
    }
    void AddToRecentFiles(const std::string& path) override { recent.push_back(path); }
    bool saves = true;
    std::vector<std::string> savedAs;
    std::vector<std::string> recent;
  } shell;
  com::ComPtr<IDispatch> automation;
};

TEST_F(DocumentAutomationTest, TitlePathAndVisibilityGoThroughTheDocument) {
  document.SetShell(&shell);
  ASSERT_EQ(Invoke(u"Title", DISPATCH_PROPERTYPUT, {com::ComVariant("Net 1")}), S_OK);
  EXPECT_EQ(document.GetTitle(), "Net 1");
  EXPECT_EQ(view.titleUpdates, 1);
  com::ComVariant title;
  ASSERT_EQ(Invoke(u"title", DISPATCH_PROPERTYGET, {}, &title), S_OK);
  EXPECT_EQ(com::toUtf8(title.bstrVal), "Net 1");

  ASSERT_EQ(Invoke(u"PathName", DISPATCH_PROPERTYPUT, {com::ComVariant("/tmp/a.vsk")}), S_OK);
  EXPECT_EQ(document.GetPathName(), "/tmp/a.vsk");
  EXPECT_EQ(shell.recent, std::vector<std::string>{"/tmp/a.vsk"});

  ASSERT_EQ(Invoke(u"Visible", DISPATCH_PROPERTYPUT, {com::ComVariant(false)}), S_OK);
  EXPECT_FALSE(view.visible);
  com::ComVariant visible;
  ASSERT_EQ(Invoke(u"Visible", DISPATCH_PROPERTYGET, {}, &visible), S_OK);
  EXPECT_EQ(visible.iVal, 0);
}

TEST_F(DocumentAutomationTest, CloseWithoutArgumentsClosesUnsaved) {
  document.SetShell(&shell);
  AddPoint("P1");
  // Without arguments nothing is saved, and the unsaved point no longer counts as a change, so
  // SaveModified has no question left.
  ASSERT_EQ(Invoke(u"Close", DISPATCH_METHOD, {}), S_OK);
  EXPECT_TRUE(shell.savedAs.empty());
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(document.SaveModified()) << "nothing left to ask about";

  ASSERT_EQ(Invoke(u"Close", DISPATCH_METHOD, {com::ComVariant(true), com::ComVariant("/tmp/b.vsk")}),
            S_OK);
  EXPECT_EQ(shell.savedAs, std::vector<std::string>{"/tmp/b.vsk"});
  EXPECT_EQ(view.closes, 2);

  // A save that fails keeps the document open and modified, and says so.
  shell.saves = false;
  AddPoint("P2");
  EXPECT_EQ(Invoke(u"Close", DISPATCH_METHOD, {com::ComVariant(true)}), E_FAIL);
  EXPECT_EQ(view.closes, 2);
  EXPECT_TRUE(document.IsModified());
}

TEST_F(DocumentAutomationTest, TheObjectOutlivesItsDocumentSafely) {
  auto other = std::make_unique<CVeskDoc>();
  // The reference held here keeps the object alive after its document is gone. Any failure will do
  // below, from the name lookup or from the call itself.
  automation = com::ComPtr<IDispatch>::attach(other->GetAutomationObject());
  other.reset();
  com::ComVariant title;
  EXPECT_NE(Invoke(u"Title", DISPATCH_PROPERTYGET, {}, &title), S_OK);
}

}  // namespace
}  // namespace vesk::test
