/*
 * Drives the settling of name conflicts in a Network, with scripted answers in place of a user.
 * Adding an object, or moving one network into another, meets a taken name; with mode 1 a
 * ConflictDialog goes to the chooser, whose answer renames, drops or cancels, while mode 0 settles
 * the name without asking. Conflicts() holds what lasts beyond one call: answers for a whole
 * prefix, the last choice, noted name changes and dropped items. That state is shared between
 * tests, so the fixture resets it around each one.
 */
#include <deque>
#include <functional>
#include <memory>

#include "ModelTesting.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// Plays the user: each shown dialog gets the next scripted answer.
class ScriptedChooser : public ConflictChooser {
 public:
  using Answer = std::function<bool(ConflictDialog&)>;
  // Notes the name and the preselected choice, then runs the next answer on the dialog. With no
  // answer left the test fails, but the dialog is still cancelled so that the code under test gets
  // a definite result.
  bool Choose(ConflictDialog& dialog) override {
    shown.push_back(dialog.Name());
    preselected.push_back(dialog.CheckedChoice());
    if (answers.empty()) {
      ADD_FAILURE() << "an unexpected dialog for " << dialog.Name();
      dialog.OnCancel();
      return false;
    }
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer(dialog);
  }
  std::deque<Answer> answers;
  std::vector<std::string> shown;
  std::vector<int> preselected;
};

ScriptedChooser::Answer Pick(int choice, bool all, std::string prefix = {}) {
  // Captured by value, because the answer runs after Pick has returned. Entering a prefix selects
  // the prefix change by itself, so that case needs no OnChoice; with all set, the answer also
  // holds for later conflicts of the same prefix.
  return [=](ConflictDialog& dialog) {
    if (choice == choiceChangePrefix)
      dialog.OnPrefixChange(prefix);
    else
      dialog.OnChoice(choice);
    all ? dialog.OnApplyToAll() : dialog.OnApply();
    return true;
  };
}

// Returning false makes AddObject throw ConflictCancelled, unlike choiceDrop, where it returns
// null.
ScriptedChooser::Answer Cancel() {
  return [](ConflictDialog& dialog) {
    dialog.OnCancel();
    return false;
  };
}

class NameConflictTest : public ModelTest {
 protected:
  NameConflictTest() {
    SetConflictChooser(&chooser);
    // Clearing the registries keeps the last choice for preselection, so it is reset by hand;
    // otherwise a test would depend on the one before.
    Conflicts().lastChoice = 0;
    Conflicts().lastApplyAll = 0;
    ClearObservationRegistries();
  }
  ~NameConflictTest() override {
    // This body runs before the members are destroyed: the chooser is unregistered while it still
    // exists, and pending observations go while the document is alive.
    SetConflictChooser(nullptr);
    ClearObservationRegistries();
    DeletePendingObservations();
  }
  // Gives the point the same long and short name and hands it to the network, which may rename it.
  // The result is null when the point is dropped, so tests that expect a drop must not dereference
  // it.
  Object* Add(const char* name, int mode) {
    auto point = std::make_unique<Point>();
    point->SetName(name, 3);
    return network.AddObject(std::move(point), mode);
  }
  std::vector<std::string> PointNames() const {
    std::vector<std::string> names;
    for (VeskItem* point : network.GetPoints()) names.push_back(point->GetShortName());
    return names;
  }

  ScriptedChooser chooser;
  DocumentInMode current{CVeskDoc::modeNormal};
  Network& network = current.document.GetNetwork();
};

using Names = std::vector<std::string>;

// A renamed object is shown by its new name too, and the change is noted.
TEST_F(NameConflictTest, AnswersRenameTheItem) {
  Add("P5", 1);
  Add("P9", 1);
  chooser.answers = {Pick(choiceAppendNumber, false), Pick(choiceChangePrefix, false, "Q")};
  // 9 is the greatest number with prefix P, so appending gives P10 and not the free P6.
  Object* appended = Add("P5", 1);
  EXPECT_EQ(appended->GetShortName(), "P10");
  EXPECT_EQ(appended->GetName(VeskItem::nameLong), "P10");
  // p5 conflicts with P5 because case does not count; the new prefix keeps the number 5, as Q5 is
  // free.
  EXPECT_EQ(Add("p5", 1)->GetName(VeskItem::nameLong), "Q5");
  EXPECT_EQ(chooser.shown, (Names{"P5", "p5"}));
  EXPECT_EQ(PointNames(), (Names{"P5", "P9", "P10", "Q5"}));
  EXPECT_EQ(Conflicts().nameChanges, (std::vector<NameChange>{{"P5", "P10"}, {"p5", "Q5"}}));
}

TEST_F(NameConflictTest, WithoutAskingTheNextFreeNumberIsTaken) {
  Add("P1", 1);
  Add("P2", 1);
  // P5 is free, yet mode 0 goes on from the greatest number present: 2 + 1 = 3. With no other Q,
  // the point's own 5 counts and gives Q6.
  EXPECT_EQ(Add("P5", 0)->GetShortName(), "P3");
  EXPECT_EQ(Add("Q5", 0)->GetShortName(), "Q6");
  EXPECT_EQ(PointNames(), (Names{"P1", "P2", "P3", "Q6"}));
  EXPECT_TRUE(chooser.shown.empty());
}

// The name a conflict resolves to is always free and keeps its prefix whole.
TEST_F(NameConflictTest, TheResolvedNameIsFreeAndKeepsItsPrefix) {
  Add("P5", 1);
  Add("Q5", 1);
  chooser.answers = {Pick(choiceChangePrefix, false, "Q")};
  EXPECT_EQ(Add("P5", 1)->GetShortName(), "Q6") << "a new prefix goes on to its next free number";

  // The number after 9999999 would make nine characters, so the lowest free number is taken
  // instead. The call after that finds P1 taken and gets P2.
  Add("P9999999", 1);
  chooser.answers = {Pick(choiceAppendNumber, false)};
  EXPECT_EQ(Add("P9999999", 1)->GetShortName(), "P1") << "the lowest free number that fits";
  EXPECT_EQ(Add("P9999999", 0)->GetShortName(), "P2");

  Add("ABCDEFGH", 1);
  chooser.answers = {Pick(choiceAppendNumber, false)};
  try {
    // The eight letters already fill the width. The refused point must not stay in the network, as
    // the list of names below shows.
    Add("ABCDEFGH", 1);
    ADD_FAILURE() << "no number fits after an eight-character prefix";
  } catch (const VeskException& refused) {
    EXPECT_EQ(refused.Text(), "No free name with the prefix 'ABCDEFGH' fits into 8 characters");
  }
  EXPECT_EQ(PointNames(), (Names{"P5", "Q5", "Q6", "P9999999", "P1", "P2", "ABCDEFGH"}));
}

// A kind's own prefix (its type name) is the program's choice and gives way
// to the number; a prefix of the user's is kept whole: its name stays where
// it is free and is refused where it is taken.
TEST_F(NameConflictTest, OnlyTheKindsOwnPrefixGivesWayToTheNumber) {
  // Each kind numbered by default until the whole prefix leaves no room.
  const struct {
    std::function<std::unique_ptr<Object>()> make;
    int count;
    const char* last;
    const char* next;
  } kinds[] = {
      {[] { return std::make_unique<Station>(); }, 9, "Station9", "Statio10"},
      {[] { return std::make_unique<Point>(); }, 999, "Point999", "Poin1000"},
      {[] { return std::make_unique<ScaleBar>(); }, 999, "Scale999", "Scal1000"},
  };
  // Station has seven letters and leaves one digit, so 10 costs it a letter; the five letters of
  // Point and Scale leave three digits, enough up to 999.
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.last);
    Object* added = nullptr;
    for (int i = 0; i < kind.count; ++i) added = network.AddObject(kind.make(), 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetShortName(), kind.last);
    Object* next = network.AddObject(kind.make(), 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetShortName(), kind.next);
  }
  EXPECT_TRUE(chooser.shown.empty());

  // ABCDEFG10 would have nine characters and this prefix may not be cut, so the numbering falls
  // back to 1.
  EXPECT_EQ(Add("ABCDEFG9", 0)->GetShortName(), "ABCDEFG1") << "the lowest number that fits";
  EXPECT_EQ(Add("ABCDEFGH", 0)->GetShortName(), "ABCDEFGH") << "free, and kept";
  EXPECT_THROW(Add("ABCDEFGH", 0), VeskException);
  // 1000 points numbered by default plus ABCDEFG1 and ABCDEFGH; the refused one is not counted.
  EXPECT_EQ(network.GetPoints().size(), 1002u);
}

TEST_F(NameConflictTest, ApplyToAllDropsLaterConflictsOfThePrefixAndTheirObservations) {
  Object* p1 = Add("P1", 1);
  Add("P2", 1);
  Object* q1 = Add("Q1", 1);
  chooser.answers = {Pick(choiceDrop, true)};
  EXPECT_EQ(Add("P1", 1), nullptr);
  ASSERT_EQ(Conflicts().droppedItems.size(), 1u);
  // Dropped objects stay alive in the registry, because observations that refer to them can still
  // arrive; this pointer is good until DeletePendingObservations.
  VeskItem* dropped = Conflicts().droppedItems.front().get();
  EXPECT_EQ(Add("P2", 1), nullptr) << "answered without a dialog";
  EXPECT_EQ(chooser.shown, Names{"P1"});
  chooser.answers = {Pick(choiceDrop, false)};
  EXPECT_EQ(Add("Q1", 1), nullptr);
  EXPECT_EQ(chooser.shown, (Names{"P1", "Q1"})) << "another prefix is asked about";
  EXPECT_EQ(PointNames(), (Names{"P1", "P2", "Q1"}));
  // An empty new name records a drop.
  EXPECT_EQ(Conflicts().nameChanges, (std::vector<NameChange>{{"P1", ""}, {"P2", ""}, {"Q1", ""}}));

  EXPECT_EQ(network.AddObservation(std::make_unique<Distance>(dropped, q1), 1), nullptr);
  // Three points and now the distance: an observation with a dropped end is dropped as well.
  EXPECT_EQ(Conflicts().droppedItems.size(), 4u);
  EXPECT_TRUE(Conflicts().droppedItems.front()->IsDistance()) << "put at the head";
  EXPECT_TRUE(network.GetAllObservations().empty());
  EXPECT_NE(network.AddObservation(std::make_unique<Distance>(p1, q1), 1), nullptr);

  DeletePendingObservations();
  EXPECT_TRUE(Conflicts().droppedItems.empty());
}

// Moving a network into the document settles names against the document's
// items; an observation to an object the user dropped goes with it.
TEST_F(NameConflictTest, MovedItemsAskAboutTakenNamesAndDropTheObservationsOfDroppedObjects) {
  Add("P1", 1);
  // As an import does it, inside a snapshot bracket.
  const ActionModeScope snapshot(&current.document, CVeskDoc::modeSnapshot);
  Network incoming(&current.document);
  const auto incomingPoint = [&incoming](const char* name) {
    auto point = std::make_unique<Point>();
    point->SetName(name, 3);
    return incoming.AddObject(std::move(point), 1);
  };
  // P1 is free inside the incoming network, so no dialog appears until MoveItemsTo meets the
  // document's names.
  Object* p1 = incomingPoint("P1");
  Object* p2 = incomingPoint("P2");
  Object* p3 = incomingPoint("P3");
  incoming.AddObservation(std::make_unique<Distance>(p2, p1), 1);
  incoming.AddObservation(std::make_unique<Distance>(p2, p3), 1);

  chooser.answers = {Pick(choiceDrop, false)};
  // The objects themselves change hands and are not copied, so p2 and p3 still point at them
  // afterwards.
  incoming.MoveItemsTo(network);
  EXPECT_EQ(chooser.shown, Names{"P1"});
  EXPECT_EQ(PointNames(), (Names{"P1", "P2", "P3"}));
  EXPECT_NE(network.GetPoints().front(), p1) << "the document's own P1 stays";
  ASSERT_EQ(network.GetAllObservations().size(), 1u);
  const auto* kept = static_cast<const Observation*>(network.GetAllObservations().front());
  EXPECT_EQ(kept->from, p2);
  EXPECT_EQ(kept->to, p3);
  EXPECT_TRUE(incoming.GetAllObjects().empty());
  EXPECT_TRUE(incoming.GetAllObservations().empty());
  EXPECT_TRUE(incoming.GetPoints().empty());
  EXPECT_EQ(Conflicts().droppedItems.size(), 2u) << "P1 and its distance";

  // The moved items are the document's: renaming and removing reach its indexes.
  p3->SetName("P7", 3);
  EXPECT_EQ(network.FindByName("Point", "P7", 0), p3);
  // Removing P2 takes the distance from P2 to P3 with it.
  EXPECT_TRUE(network.RemoveObject(p2));
  EXPECT_TRUE(network.GetAllObservations().empty());
}

TEST_F(NameConflictTest, ANewImportRemembersNoAnswerButPreselectsTheLast) {
  Add("P1", 1);
  chooser.answers = {Pick(choiceChangePrefix, true, "R")};
  EXPECT_EQ(Add("P1", 1)->GetShortName(), "R1");
  EXPECT_EQ(chooser.preselected, std::vector<int>{choiceAppendNumber});

  // Forgets the answer given for the whole prefix, so the next P1 brings up a dialog instead of
  // becoming an R name.
  ClearObservationRegistries();
  chooser.answers = {Pick(choiceDrop, false)};
  EXPECT_EQ(Add("P1", 1), nullptr) << "the dialog is shown again";
  EXPECT_EQ(chooser.preselected.back(), choiceAppendNumber) << "32831 turns into 32830";

  chooser.answers = {Pick(choiceAppendNumber, false)};
  Add("P1", 1);
  EXPECT_EQ(chooser.preselected.back(), choiceDrop) << "an answer without all preselects";
}

TEST_F(NameConflictTest, CancelDeletesTheItemAndEndsTheImport) {
  Add("P1", 1);
  Add("P2", 1);
  chooser.answers = {Cancel()};
  // The cancel unwinds as an exception: the new point is neither added nor put among the dropped
  // items, and the last choice stays 0.
  EXPECT_THROW(Add("P1", 1), ConflictCancelled);
  EXPECT_EQ(PointNames(), (Names{"P1", "P2"}));
  EXPECT_EQ(network.GetAllObjects().size(), 2u);
  EXPECT_TRUE(Conflicts().droppedItems.empty());
  EXPECT_EQ(Conflicts().lastChoice, 0);
}

TEST_F(NameConflictTest, TheDialogStateFollowsThePrefixEdit) {
  ConflictDialog dialog("ABCDEFGH12");
  // The prefix offered for editing is cut to six characters, which leaves two of the eight for a
  // number.
  EXPECT_EQ(dialog.Prefix(), "ABCDEF");
  ASSERT_TRUE(dialog.OnInitDialog());
  EXPECT_EQ(dialog.CheckedChoice(), choiceAppendNumber);
  EXPECT_TRUE(dialog.ApplyEnabled());
  // An empty prefix cannot be applied; a longer one is cut again, so XYZUVWQ below becomes XYZUVW.
  dialog.OnPrefixChange("");
  EXPECT_EQ(dialog.CheckedChoice(), choiceChangePrefix) << "typing selects the prefix change";
  EXPECT_FALSE(dialog.ApplyEnabled());
  dialog.OnPrefixChange("XYZUVWQ");
  EXPECT_EQ(dialog.Prefix(), "XYZUVW");
  EXPECT_TRUE(dialog.ApplyEnabled());
  dialog.OnChoice(choiceDrop);
  EXPECT_TRUE(dialog.ApplyEnabled());
  dialog.OnApplyToAll();
  EXPECT_TRUE(dialog.FocusOnApplyToAll());
  // The answer is stored under the whole prefix and not the six characters offered, so ABCDEFGH3
  // finds it.
  EXPECT_EQ(Conflicts().conflictChoices.at("ABCDEFGH").choice, choiceDrop);
  EXPECT_FALSE(ConflictDialog("ABCDEFGH3").OnInitDialog()) << "a remembered all ends it";
  EXPECT_TRUE(ConflictDialog("Z1").OnInitDialog()) << "another prefix is asked about";
}

}  // namespace
}  // namespace vesk::test
