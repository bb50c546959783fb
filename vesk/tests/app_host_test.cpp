/*
 * Covers the free functions through which the model reaches the application around it: which
 * document is current, which view is found, what is shown in the status line and captions, and how
 * modal sheets end. The fixture's host takes the application's place. A test sets its fields, such
 * as the active view or whether sheets end with OK, calls a free function and then reads what the
 * host recorded. The current document is state shared by the whole program, so the order in which
 * a test sets and clears it decides what the later calls see. The last test uses no fixture, to
 * show the answers given when no host is installed.
 */
#include <string>
#include <vector>

#include "FakeAppHost.h"
#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk::test {
namespace {

class AppHostTest : public ModelTest {
protected:
  // Declared first, so it is built before both documents and destroyed after them.
  FakeAppHost host;
  CVeskDoc first;
  CVeskDoc second;
};

// The sources are added from weakest to strongest, so each new expectation shows that the newer
// source wins while the older ones are still set.
TEST_F(AppHostTest, CurrentDocumentPrefersEmbeddedThenExplicitThenActiveView) {
  FakeView view(view2D, &first);
  EXPECT_EQ(GetCurrentDocument(), nullptr);
  host.activeView = &view;
  EXPECT_EQ(GetCurrentDocument(), &first);
  SetCurrentDocument(&second);
  EXPECT_EQ(GetCurrentDocument(), &second);
  CVeskDoc embedded;
  host.embeddedDocument = &embedded;
  EXPECT_TRUE(IsDrawingEmbeddedItem());
  EXPECT_EQ(GetCurrentDocument(), &embedded);
  // The default block stays the global one whatever is open.
  EXPECT_EQ(GetParameterBlock(nullptr), &GlobalDefaultParameterBlock());
  EXPECT_EQ(GetParameterBlock(&embedded), embedded.GetPlayGround());
}

// Model work that makes its document current hands back exactly what was
// set before, never the active view's document as an explicit one.
TEST_F(AppHostTest, ModelWorkLeavesNoExplicitCurrentDocumentBehind) {
  FakeView view(view2D, &first);
  host.activeView = &view;
  second.GetNetwork().BuildTriplets();
  // Asking GetCurrentDocument alone would not be enough: it answers `first` both through the
  // active view and through an override wrongly left behind.
  EXPECT_EQ(GetCurrentDocumentOverride(), nullptr);
  EXPECT_EQ(GetCurrentDocument(), &first);
}

TEST_F(AppHostTest, ViewsAreFoundByTypeAndWindowNumber) {
  FakeView list(viewList, &first);
  FakeView numbered(view2D, &first, 2, 1);
  FakeView plain(view2D, &first, 3);
  FakeView otherDocument(view2D, &second);
  host.views = {&list, &numbered, &plain, &otherDocument};

  // Number 0 asks for any 2-D view of the document: `numbered` is found although its own number is
  // 2, and the list view ahead of it is passed over.
  EXPECT_EQ(FindView(&first, 0), &numbered);
  EXPECT_EQ(FindView(&first, 3), &plain);
  EXPECT_EQ(FindView(&first, 7), nullptr);
  EXPECT_EQ(FindView(&second, 0), &otherDocument);
  EXPECT_EQ(FindView(nullptr, 0), nullptr);
  EXPECT_EQ(FindListView(&first), &list);

  host.activeView = &list;
  EXPECT_TRUE(IsActiveListView());
  EXPECT_FALSE(IsActiveTreeView());
  // The active view is the list, so the answer comes from the 2-D views of the same document,
  // where `numbered` stands ahead of `plain`.
  EXPECT_EQ(GetActive2DView(), &numbered);
  EXPECT_EQ(ViewTitle(view2D), "X > Z ^ ");

  // The flag has the opposite sense of the argument: false suppresses redrawing, true allows it
  // again.
  Set2DViewUpdate(false);
  EXPECT_TRUE(numbered.redrawSuppressed);
  Set2DViewUpdate(true);
  EXPECT_FALSE(numbered.redrawSuppressed);
}

TEST_F(AppHostTest, StatusMessagesAndCaptionsReachTheHost) {
  // Id 0 shows the text as it is, an id with an empty text shows the resource string, and an id
  // whose string takes a value shows both joined.
  ShowStatusMessage(0, "plain");
  ShowStatusMessage(vesk_resources::IDS_LIST_VIEW, "");
  ShowStatusMessage(vesk_resources::IDS_ELLIPSE_LEGEND, "3 mm");
  const std::vector<std::string> expected = {"plain", "list view",
                                             "3 mm max. axis of error ellipse"};
  EXPECT_EQ(host.statusMessages, expected);

  NotifyMainFrame(1, 2);
  ASSERT_EQ(host.notifications.size(), 1u);
  EXPECT_EQ(host.notifications[0], std::make_pair(1, 2));

  FakeView tree(viewTree, &first);
  first.SetTitle("net.vsk - plan");
  SetCurrentDocument(&first);
  SetViewCaption(tree, viewTree);
  // The part of the title before the dash is kept and the view's own name replaces the rest:
  // "net.vsk - plan" becomes "net.vsk - tree view".
  EXPECT_EQ(tree.caption, "net.vsk - tree view");
}

TEST_F(AppHostTest, SettingsRunInASnapshotOrStoreTheDefaultFile) {
  host.document = &first;
  SetCurrentDocument(&first);
  EXPECT_TRUE(OpenSettings());
  // The host noted the mode while the sheet was open; the next check shows that the snapshot mode
  // ended with the sheet.
  EXPECT_EQ(host.sheetActionMode, CVeskDoc::modeSnapshot);
  EXPECT_EQ(first.GetActionMode(), CVeskDoc::modeNormal);
  EXPECT_EQ(host.parameterFilesStored, 0);

  // With no override and no active view there is no current document, so an accepted sheet goes to
  // the default parameter file and a cancelled one stores nothing.
  SetCurrentDocument(nullptr);
  host.acceptSheets = false;
  EXPECT_FALSE(OpenSettings());
  EXPECT_EQ(host.parameterFilesStored, 0);
  host.acceptSheets = true;
  EXPECT_TRUE(OpenSettings());
  EXPECT_EQ(host.parameterFilesStored, 1);
}

TEST_F(AppHostTest, StdDevSheetLendsTheDocumentsFrameTheOtherFramesParameters) {
  SetCurrentDocument(&first);
  PlayGround other;
  other.lengthUnit = 2;
  other.stdDevDistance.SetFixed(0.25);
  PlayGround& own = *first.GetPlayGround();
  own.ellipseScale = 300.0;
  // A copy by value, because `own` is overwritten while the sheet is open and could not serve as
  // its own reference afterwards.
  const ParameterBlock before = own;
  Point point;
  EXPECT_TRUE(OpenStdDevSheet({&point}, &other, 1, 0));
  EXPECT_EQ(host.sheetItems, std::vector<VeskItem*>{&point});
  EXPECT_EQ(host.sheetFrame, nullptr) << "the sheet runs on the document's own frame";
  EXPECT_EQ(host.sheetUnit, 2) << "which holds the other frame's parameters meanwhile";
  EXPECT_EQ(own.lengthUnit, before.lengthUnit);
  EXPECT_EQ(own.stdDevDistance, before.stdDevDistance);
  EXPECT_DOUBLE_EQ(own.ellipseScale, 300.0);
  EXPECT_EQ(other.lengthUnit, 2);

  // A cancelled sheet restores the frame as well.
  host.acceptSheets = false;
  EXPECT_FALSE(OpenStdDevSheet({&point}, &other, 1, 0));
  EXPECT_EQ(own.lengthUnit, before.lengthUnit);

  // Without a document the sheet works on the other frame itself.
  SetCurrentDocument(nullptr);
  OpenStdDevSheet({&point}, &other, 1, 0);
  // With a document the recorded frame was null, standing for the document's own; here the other
  // frame is passed through.
  EXPECT_EQ(host.sheetFrame, &other);
}

// Keeps hint and object of each update in the order they arrive; the object pointers are not
// owned.
class RecordingObserver : public DocumentObserver {
public:
  void OnUpdate(int hint, VeskObject* object) override { updates.push_back({hint, object}); }
  std::vector<std::pair<int, VeskObject*>> updates;
};

TEST_F(AppHostTest, ItemPropertiesUpdateTheViewsOnlyOnOk) {
  SetCurrentDocument(&first);
  RecordingObserver observer;
  first.AddObserver(&observer);
  Point point;
  Point other;
  Distance distance(&point, &other);
  OpenItemProperties(point);
  OpenItemProperties(distance);
  EXPECT_EQ(host.objectSheets, 1);
  EXPECT_EQ(host.observationSheets, 1);
  ASSERT_EQ(observer.updates.size(), 2u);
  // The cast gives the pair the element type of `updates`; a pair holding a Point* would be of
  // another type.
  EXPECT_EQ(observer.updates[0], std::make_pair(2, static_cast<VeskObject*>(&point)));
  EXPECT_TRUE(first.IsModified());

  host.acceptSheets = false;
  OpenItemProperties(point);
  EXPECT_EQ(observer.updates.size(), 2u);
  // The observer is a local and dies before the fixture's document, which would otherwise keep a
  // pointer to it.
  first.RemoveObserver(&observer);

  Open3DProperties(1);
  EXPECT_EQ(host.opened3D, std::vector<int>{1});
}

TEST_F(AppHostTest, ObservationDialogAnswersWhetherItEndedWithOk) {
  Network& network = first.GetNetwork();
  Point point;
  Point other;
  Distance distance(&point, &other);
  EXPECT_TRUE(network.AskObservationEnds(7, &distance));
  host.acceptSheets = false;
  EXPECT_FALSE(network.AskObservationEnds(0, nullptr));
  // Number and observation arrive unchanged, and a null observation still opens the dialog.
  const std::vector<std::pair<int, VeskItem*>> shown = {{7, &distance}, {0, nullptr}};
  EXPECT_EQ(host.observationDialogs, shown);
}

TEST(WithoutHost, NothingIsShownAndModalSheetsCountAsCancelled) {
  // A host left installed by an earlier test of the same process would make the remaining checks
  // meaningless, so the test stops here in that case.
  ASSERT_EQ(GetAppHost(), nullptr);
  EXPECT_FALSE(Network().AskObservationEnds(0, nullptr));
  EXPECT_EQ(GetActiveView(), nullptr);
  EXPECT_FALSE(IsDrawingEmbeddedItem());
  EXPECT_FALSE(OpenSettings());
  ShowStatusMessage(0, "nowhere");
}

}  // namespace
}  // namespace vesk::test
