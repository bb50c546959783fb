// The tree view driven through its widget, the document's hints and drags
// from the plan view.
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "ViewTesting.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskTreeView.h"

namespace vesk::test {
namespace {

// The paths the tree reports with hint 20.
class PathRecorder : public DocumentObserver {
public:
  // Registers for its own lifetime, so a recorder has to be destroyed before the document it
  // listens to.
  explicit PathRecorder(CVeskDoc& document) : document_(document) { document_.AddObserver(this); }
  ~PathRecorder() override { document_.RemoveObserver(this); }
  void OnUpdate(int hint, VeskObject* object) override {
    // The kind is tested before the cast because the hint alone does not tell the type of the
    // object, which may also be null.
    if (hint == CVeskDoc::hintCategory && object && object->IsKindOf(TreePath::classInfo))
      paths.push_back(static_cast<TreePath*>(object)->path);
  }
  std::vector<std::string> paths;

private:
  CVeskDoc& document_;
};

// Texts of the direct children in the order shown. A placeholder child counts too and appears as
// an empty string, which tells a collapsed category with items from an empty one.
std::vector<std::string> ChildTexts(const QTreeWidgetItem* node) {
  std::vector<std::string> texts;
  for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
  return texts;
}

// Adds a tree to the view fixture, both on the same document. The tree is not made by the
// constructor: a test first fills the document and then calls MakeTree, so that it decides what
// the tree finds when it is built.
class TreeViewTest : public ViewTest {
protected:
  TreeViewTest() : serviceScope(service) {}

  // A tree of the document as its window shows it.
  void MakeTree() {
    // The tree has no parent widget, so the fixture owns it. A second call replaces the earlier
    // tree, and node pointers taken from that one are then dangling.
    tree = std::make_unique<CVeskTreeView>(document, nullptr);
    tree->resize(200, 300);
    tree->show();
    // Lets the pending show and layout events run, since the tests take click and drop points from
    // the item rectangles.
    QApplication::processEvents();
  }
  // Finds a direct child by its text, or returns null. A null `root` means the network, so a test
  // that passes the drawing root first makes sure that it exists. The result is valid only until
  // the tree is rebuilt, which is why tests look categories up again after a hint.
  QTreeWidgetItem* Category(const std::string& text, QTreeWidgetItem* root = nullptr) {
    root = root ? root : tree->NetworkRoot();
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0).toStdString() == text) return root->child(i);
    return nullptr;
  }
  QTreeWidgetItem* Leaf(const std::string& category, const std::string& name) {
    QTreeWidgetItem* node = Category(category);
    // Leaves exist only while their category is expanded, so it is opened before the search. It
    // stays open afterwards, which the calling test has to reckon with.
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
      if (node->child(i)->text(0).toStdString() == name) return node->child(i);
    return nullptr;
  }
  // The centre of the node in viewport coordinates. Scrolling comes first because the rectangle
  // depends on the scroll position; the point therefore holds only until the tree scrolls or
  // changes its rows again.
  QPoint At(QTreeWidgetItem* node) {
    tree->scrollToItem(node);
    return tree->visualItemRect(node).center();
  }
  void Refresh() { document.UpdateViews(false, CVeskDoc::hintRefresh, nullptr); }
  // Drags the items from the plan view with the tag and sends the drag to
  // the tree: entering at `enter`, then dropping at `drop` (or leaving
  // without a drop when it is none), after `whileOver` ran.
  void DragToTree(const std::vector<VeskItem*>& items, int tag, QPoint enter, std::optional<QPoint> drop,
                  const std::function<void()>& whileOver = {}) {
    QWidget* target = tree->viewport();
    // The callback takes the place of the system's drag loop: it receives the data, sends the tree
    // the events that a real drag would bring, and returns the action taken. The data belongs to
    // the callback and lives until it returns, so every event has to be sent within it.
    view->DataHelper().WriteSelection(
        items, {0, 0}, 0, tag, [&](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
          QDragEnterEvent entered(enter, allowed, data.get(), Qt::LeftButton, {});
          QApplication::sendEvent(target, &entered);
          QDragMoveEvent moved(enter, allowed, data.get(), Qt::LeftButton, {});
          QApplication::sendEvent(target, &moved);
          // Runs between the move and the drop, so a test can look at the tree or let its timers
          // fire while the drag is still over it.
          if (whileOver) whileOver();
          if (!drop) {
            QDragLeaveEvent left;
            QApplication::sendEvent(target, &left);
            return Qt::IgnoreAction;
          }
          QDropEvent dropped(QPointF(*drop), allowed, data.get(), Qt::LeftButton, {});
          QApplication::sendEvent(target, &dropped);
          // A drop that the tree did not accept is reported as no action, the same as a drag that
          // left.
          return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
        });
  }

  ui::ScriptedUiService service;
  // Declared after the service and before the tree: members are destroyed in reverse order, so the
  // tree goes first, then the scope, and the service it was made with last.
  ui::ServiceScope serviceScope;
  std::unique_ptr<CVeskTreeView> tree;
};

TEST(TreeHelpers, HintsMatchByRemainderAndRefreshOnlyItself) {
  const struct {
    int hint;
    // A hint matches by its remainder modulo 10000: 10002 gives 2, and -10001 gives -1 because C++
    // keeps the sign. The value 10000 matches only the hint 10000 itself; 20000 has remainder 0
    // and matches nothing here. The 20 against {10, 2, 1, -1} shows that values are compared
    // whole, not as bits.
    std::initializer_list<int> values;
    bool matches;
  } cases[] = {{10002, {2}, true},     {20000, {10000}, false}, {-1, {-1}, true},
               {10000, {10000}, true}, {2, {10000}, false},    {-10001, {-1}, true},
               {20, {10, 2, 1, -1}, false}, {10010, {10, 2}, true}};
  for (const auto& c : cases) EXPECT_EQ(HintIs(c.hint, c.values), c.matches) << c.hint;
}

TEST(TreeHelpers, KindNamesRoundTripAndDrawingTypesAreKindTen) {
  for (int kind = kindStation; kind <= kindRelation; ++kind) {
    // Stops at an unnamed kind, for which the way back could not be checked.
    ASSERT_FALSE(ItemKindName(kind).empty()) << kind;
    EXPECT_EQ(ItemKindFromName(ItemKindName(kind)), kind);
  }
  // Drawing elements do not round trip: the kind has no name of its own, while an entity type name
  // such as LINE leads to it.
  EXPECT_EQ(ItemKindName(kindDrawingElement), "");
  EXPECT_EQ(ItemKindName(1), "");
  EXPECT_EQ(ItemKindFromName("LINE"), kindDrawingElement);
  EXPECT_EQ(ItemKindFromName("unknown"), kindNone);
  EXPECT_EQ(ItemKindFromName("Nothing"), kindNone);
}

TEST_F(TreeViewTest, ANewDocumentShowsTheNetworkExpandedWithItsEightEmptyCategories) {
  MakeTree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->NetworkRoot()->text(0), "Network");
  EXPECT_TRUE(tree->NetworkRoot()->isExpanded());
  // The drawing root is absent while the drawing holds no elements.
  EXPECT_EQ(tree->DrawingRoot(), nullptr);
  // The order counts as well as the names, since the lists are compared element by element.
  const std::vector<std::string> kinds{Station::ClassTypeName(),  Point::ClassTypeName(),
                                       ScaleBar::ClassTypeName(), Distance::ClassTypeName(),
                                       Direction::ClassTypeName(), HeightDifference::ClassTypeName(),
                                       Triplet::ClassTypeName(),  Relation::ClassTypeName()};
  EXPECT_EQ(ChildTexts(tree->NetworkRoot()), kinds);
  for (int i = 0; i < tree->NetworkRoot()->childCount(); ++i)
    EXPECT_EQ(tree->NetworkRoot()->child(i)->childCount(), 0) << "no expand button";
}

TEST_F(TreeViewTest, ACategoryListsItsItemsByNameAndKeepsOnePlaceholderWhileCollapsed) {
  // Added out of order, and with numbers that a plain text sort would put as P1, P10, P9; the tree
  // has to compare the digits as numbers.
  for (const char* name : {"P10", "P9", "P1"}) Add<Point>(name, 10, 10);
  MakeTree();
  QTreeWidgetItem* points = Category("Point");
  // The single child with an empty text is the placeholder. It gives the collapsed category its
  // expand button without a leaf for each item.
  EXPECT_EQ(ChildTexts(points), std::vector<std::string>{""});
  points->setExpanded(true);
  EXPECT_EQ(ChildTexts(points), (std::vector<std::string>{"P1", "P9", "P10"}));
  points->setExpanded(false);
  EXPECT_EQ(ChildTexts(points), std::vector<std::string>{""});
  // Refreshing the collapsed category, also for an added item, keeps one placeholder.
  const CurrentDocumentScope current(&document);
  VeskItem* p1 = document.GetNetwork().FindByName("Point", "P1", 0);
  document.UpdateViews(false, CVeskDoc::hintChanged, p1);
  // The point is already in the network, so this repeats a hint for a known item; a second
  // placeholder would show as a second empty string.
  document.UpdateViews(false, CVeskDoc::hintAdded, p1);
  EXPECT_EQ(ChildTexts(Category("Point")), std::vector<std::string>{""});
}

TEST_F(TreeViewTest, SelectingANodeSendsItsPathAndClickingALeafLocatesItsItem) {
  Object* p1 = Add<Point>("P1", 10, 10);
  MakeTree();
  // Made after the tree, so that only paths sent from here on are recorded.
  PathRecorder recorder(document);
  tree->setCurrentItem(Category("Point"));
  QTreeWidgetItem* leaf = Leaf("Point", "P1");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(leaf));
  // Exactly two paths: expanding the category inside Leaf selects nothing and therefore sends
  // none.
  EXPECT_EQ(recorder.paths, (std::vector<std::string>{"Network\\Point", "Network\\Point\\P1"}));
  EXPECT_GT(p1->locateMark, 0);
}

TEST_F(TreeViewTest, ARefreshRebuildsTheTreeWithTheExpandedCategoriesExpandedAgain) {
  Add<Point>("P1", 10, 10);
  Add<Station>("S1", 10, 10);
  MakeTree();
  Category("Point")->setExpanded(true);
  Category("Station")->setExpanded(true);
  tree->setCurrentItem(Category("Station"));
  // Kept only to compare addresses. The rebuild replaces the nodes, so this pointer must not be
  // followed after Refresh.
  QTreeWidgetItem* before = tree->NetworkRoot();
  Add<Station>("S2", 20, 20);
  Refresh();
  EXPECT_NE(tree->NetworkRoot(), before) << "rebuilt";
  EXPECT_TRUE(Category("Point")->isExpanded());
  EXPECT_TRUE(Category("Station")->isExpanded());
  EXPECT_FALSE(Category("Distance")->isExpanded());
  EXPECT_EQ(ChildTexts(Category("Station")), (std::vector<std::string>{"S1", "S2"}));
  // The selection is carried over to the new node of the same category, since the node selected
  // before is gone.
  EXPECT_EQ(tree->currentItem(), Category("Station"));
}

TEST_F(TreeViewTest, ASelectionHintShowsItsItemWhileTheSelectionListOnlyRebuilds) {
  Object* last = nullptr;
  // Sixty rows do not fit into a tree 300 pixels high, so the last point is visible only if the
  // tree scrolls to it.
  for (int i = 1; i <= 60; ++i) last = Add<Point>("P" + std::to_string(i), i, 10);
  MakeTree();
  // With the root collapsed, showing the item means opening the network and then the category.
  tree->NetworkRoot()->setExpanded(false);
  document.UpdateViews(false, CVeskDoc::hintSelection, last);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "P60");
  EXPECT_EQ(tree->currentItem()->parent(), Category("Point"));
  EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(tree->currentItem())));

  tree->setCurrentItem(Category("Station"));
  QTreeWidgetItem* before = tree->NetworkRoot();
  // A plain object that is no item stands for the selection list. The tree can find no leaf for
  // it, so it rebuilds and keeps the current node.
  VeskObject selectionList;
  document.UpdateViews(false, CVeskDoc::hintSelection, &selectionList);
  EXPECT_NE(tree->NetworkRoot(), before) << "rebuilt";
  EXPECT_TRUE(Category("Point")->isExpanded());
  EXPECT_EQ(tree->currentItem(), Category("Station"));
}

TEST_F(TreeViewTest, AChangedObjectSelectsItsLeafInItsExpandedCategory) {
  Object* p2 = Add<Point>("P2", 10, 10);
  Add<Point>("P1", 20, 10);
  MakeTree();
  Category("Point")->setExpanded(true);
  // The new name also changes the order: P2 stood behind P1, P0 has to stand before it.
  p2->SetName("P0", VeskItem::nameLong | VeskItem::nameShort);
  document.UpdateViews(true, CVeskDoc::hintChanged, p2);
  EXPECT_EQ(ChildTexts(Category("Point")), (std::vector<std::string>{"P0", "P1"}));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "P0");
}

TEST_F(TreeViewTest, TheDefineMenuOfAStationOpensTheDialogAndTheCommandElseTogglesTheAddMode) {
  Object* s1 = Add<Station>("S1", 10, 10);
  MakeTree();
  EXPECT_EQ(tree->BuildItemMenu(At(Category("Station"))), nullptr) << "no menu on a category";
  const std::unique_ptr<QMenu> menu = tree->BuildItemMenu(At(Leaf("Station", "S1")));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "&Define");
  std::vector<std::string> texts;
  for (QAction* action : menu->actions()) texts.push_back(action->text().toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"&Triplet", "Di&stance", "Di&rection", "&Height Difference"}));

  // The context menu as the user sees it: the action is chosen or the menu closed.
  const auto rightClick = [this](int chosen) {
    QTimer::singleShot(0, [chosen] {
      auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(shown, nullptr);
      if (chosen < 0) {
        shown->close();
        return;
      }
      shown->setActiveAction(shown->actions()[chosen]);
      // Return on the active action triggers it by the same path as a user's key press, which also
      // ends the menu.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(shown, &enter);
    });
    const QPoint at = At(Leaf("Station", "S1"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
  };
  rightClick(1);
  // Index 1 is the distance entry; the dialog gets the mode 139 and the station whose leaf was
  // clicked.
  EXPECT_EQ(host.observationDialogs, (std::vector<std::pair<int, VeskItem*>>{{139, s1}}));
  EXPECT_EQ(tree->MenuObject(), nullptr);
  rightClick(-1);
  EXPECT_EQ(tree->MenuObject(), nullptr) << "a closed menu leaves no object behind";

  // With no menu object the same command works on the plan view instead: the first call turns the
  // add mode on, the second returns to selecting, and no further dialog opens.
  tree->OnCommand(command::newDistance);
  EXPECT_EQ(view->GetMouseMode(), 139);
  tree->OnCommand(command::newDistance);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  EXPECT_EQ(host.observationDialogs.size(), 1u);
}

TEST_F(TreeViewTest, ItemsDroppedOnAnObjectBecomeObservationsWithIt) {
  struct Case {
    const char* category;
    const char* node;  // empty: the category itself
    // Source and target of each expected distance. Dropped on a point, the dragged items are the
    // sources; dropped on a station, the station is the source although it received the drop. A
    // category takes no drop, so its list is empty.
    std::vector<std::pair<std::string, std::string>> ends;
  };
  const Case cases[] = {{"Point", "P1", {{"P2", "P1"}, {"P3", "P1"}}},
                        {"Station", "S1", {{"S1", "P2"}, {"S1", "P3"}}},
                        {"Point", "", {}}};
  for (const Case& c : cases) {
    document.DeleteContents();
    // The network may number the names on; the ends are told by the names given.
    const std::map<const VeskItem*, std::string> given{{Add<Station>("S1", 10, 10), "S1"},
                                                       {Add<Point>("P1", 20, 20), "P1"},
                                                       {Add<Point>("P2", 30, 30), "P2"},
                                                       {Add<Point>("P3", 40, 40), "P3"}};
    const auto named = [&given](const std::string& name) {
      // The cast only removes the const that the map's key type added; the items were handed over
      // as modifiable.
      for (const auto& [item, text] : given)
        if (text == name) return const_cast<VeskItem*>(item);
      return static_cast<VeskItem*>(nullptr);
    };
    VeskItem* p2 = named("P2");
    VeskItem* p3 = named("P3");
    MakeTree();
    // The leaf is looked up by the name the item shows now, not by the one in the table.
    QTreeWidgetItem* node = *c.node ? Leaf(c.category, named(c.node)->GetDisplayName(0)) : Category(c.category);
    // A copy, not a reference, so that it still holds the old position after the drop.
    const Location before = p2->position;
    DragToTree({p2, p3}, 139, At(node), At(node));
    std::vector<std::pair<std::string, std::string>> ends;
    for (VeskItem* item : document.GetNetwork().GetDistances()) {
      const auto* observation = static_cast<Observation*>(item);
      ends.emplace_back(given.at(observation->GetSource()), given.at(observation->GetTarget()));
      // Made, not read: it holds the distance its ends give.
      const Location& from = observation->GetSource()->position;
      const Location& to = observation->GetTarget()->position;
      EXPECT_DOUBLE_EQ(observation->GetComponent(Measurement::kindDistance)->GetValue(),
                       std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) +
                                 (to.z - from.z) * (to.z - from.z)));
    }
    EXPECT_EQ(ends, c.ends) << c.node;
    EXPECT_FALSE(view->DataHelper().HasPending()) << "the clones are gone";
    EXPECT_EQ(p2->position.x, before.x) << "the plan view moved nothing";
  }
}

TEST_F(TreeViewTest, AnglesDroppedOnAnObjectStartAtTheStationAndTwoPointsAreRefused) {
  Object* s1 = Add<Station>("S1", 10, 10);
  Add<Point>("P1", 20, 20);
  Object* p2 = Add<Point>("P2", 30, 30);
  MakeTree();
  // Collects the ends of observations of all types, since the drops below use different tags.
  const auto endsOf = [this] {
    std::vector<std::pair<std::string, std::string>> ends;
    for (VeskItem* item : document.GetNetwork().GetAllObservations()) {
      const auto* observation = static_cast<Observation*>(item);
      ends.emplace_back(observation->GetSource()->GetName(0), observation->GetTarget()->GetName(0));
    }
    return ends;
  };
  // A point dropped on the station, and the station on a point.
  DragToTree({p2}, 138, At(Leaf("Station", "S1")), At(Leaf("Station", "S1")));
  DragToTree({s1}, 143, At(Leaf("Point", "P1")), At(Leaf("Point", "P1")));
  using Ends = std::vector<std::pair<std::string, std::string>>;
  // The station is the source in both, whether it was the target of the drop or the item dragged.
  EXPECT_EQ(endsOf(), (Ends{{"S1", "P2"}, {"S1", "P1"}}));
  EXPECT_TRUE(service.messageBoxes().empty());

  // A point dropped on a point: no direction can start at either.
  const std::vector<std::uint8_t> before = SavedBytes(document);
  // Taken together with the saved bytes: a refused drop may leave neither a change in the document
  // nor an undo step.
  const std::size_t undoSteps = document.GetUndoStack().GetCount();
  // The answer has to be queued before the drag, since the box comes up while the drop is being
  // handled.
  service.expectMessageBox(IDOK);
  DragToTree({p2}, 138, At(Leaf("Point", "P1")), At(Leaf("Point", "P1")));
  ASSERT_EQ(service.messageBoxes().size(), 1u);
  EXPECT_EQ(service.messageBoxes()[0].text, "An observation of type 'Direction' from 'P2' to 'P1' is not possible");
  EXPECT_EQ(SavedBytes(document), before);
  EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps);
  EXPECT_EQ(endsOf().size(), 2u);
}

TEST_F(TreeViewTest, ADragHeldOverACollapsedCategorySelectsAndThenExpandsIt) {
  Add<Point>("P1", 20, 20);
  VeskItem* s1 = Add<Station>("S1", 10, 10);
  MakeTree();
  // Shortens the hold time to 50 ms so that the test does not wait for the normal one.
  tree->SetHoverInterval(50);
  QTreeWidgetItem* points = Category("Point");
  bool selectedFirst = false;
  bool expanded = false;
  DragToTree({s1}, 1, At(points), std::nullopt, [&] {
    // Checked before any waiting: the move alone selects the category, and expanding is left to
    // the timer.
    selectedFirst = tree->currentItem() == points && !points->isExpanded();
    // Runs the event loop so that the hover timer can fire, and returns as soon as the category is
    // open; 2000 ms is only the upper limit.
    expanded = QTest::qWaitFor([&] { return Category("Point")->isExpanded(); }, 2000);
  });
  EXPECT_TRUE(selectedFirst);
  EXPECT_TRUE(expanded);
  EXPECT_EQ(ChildTexts(Category("Point")), std::vector<std::string>{"P1"});
}

TEST_F(TreeViewTest, TheDrawingRootListsTheTenEntityTypesFromInsertToUnknown) {
  {
    const CurrentDocumentScope current(&document);
    document.GetDrawing().AddElement(std::make_unique<DxfElement>(dxfInsert));
  }
  MakeTree();
  // One element is enough for the drawing root to appear. The check must stop the test here, as
  // Category would search the network if it were given a null root.
  ASSERT_NE(tree->DrawingRoot(), nullptr);
  EXPECT_FALSE(tree->DrawingRoot()->isExpanded());
  tree->DrawingRoot()->setExpanded(true);
  // The list of types is fixed: all ten are shown although the drawing holds just one INSERT.
  EXPECT_EQ(ChildTexts(tree->DrawingRoot()),
            (std::vector<std::string>{"INSERT", "ENDBLK", "BLOCK", "CIRCLE", "ARC", "POLYLINE", "LINE",
                                      "VERTEX", "3DFACE", "unknown"}));
  QTreeWidgetItem* inserts = Category("INSERT", tree->DrawingRoot());
  // Still collapsed, so this one child is the placeholder; the LINE category without elements has
  // none.
  EXPECT_EQ(inserts->childCount(), 1);
  EXPECT_EQ(Category("LINE", tree->DrawingRoot())->childCount(), 0);
  inserts->setExpanded(true);
  VeskItem* element = nullptr;
  // Asked only after expanding, when the child is the element's leaf and no longer the
  // placeholder.
  EXPECT_TRUE(tree->ItemOfTreeItem(inserts->child(0), &element));
  EXPECT_EQ(element, document.GetDrawing().GetElementArray().front());
}

TEST_F(TreeViewTest, DeleteTakesTheSelectedLeafAfterAskingAndDoubleClickOpensObjects) {
  Object* p1 = Add<Point>("P1", 20, 20);
  Add<Point>("P2", 30, 30);
  MakeTree();
  const QPoint at = At(Leaf("Point", "P1"));
  // Puts the mouse on P1 and leaves it there, so that the delete below can show which of the two
  // cursors it follows.
  QTest::mouseMove(tree->viewport(), at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(host.objectSheets, std::vector<VeskItem*>{p1});

  // The mouse rests on P1, the keyboard's cursor on P2.
  tree->setCurrentItem(Leaf("Point", "P2"));
  service.expectMessageBox(IDCANCEL);
  // Cancelled, so both points have to remain.
  tree->OnCommand(command::editDelete);
  EXPECT_EQ(document.GetNetwork().GetPoints().size(), 2u);
  service.expectMessageBox(IDOK);
  tree->OnCommand(command::editDelete);
  ASSERT_EQ(service.messageBoxes().size(), 2u);
  // The question begins with the name of the item it is about: P2, the current node, and not P1
  // under the mouse.
  EXPECT_TRUE(service.messageBoxes()[1].text.starts_with("P2\n"));
  EXPECT_EQ(document.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(ChildTexts(Category("Point")), std::vector<std::string>{"P1"});
  // Without a selected leaf nothing is asked.
  tree->setCurrentItem(Category("Point"));
  tree->OnCommand(command::editDelete);
  EXPECT_EQ(service.messageBoxes().size(), 2u);
}

TEST_F(TreeViewTest, LeavesOfItemsThatLeftTheModelNoLongerReachThem) {
  Add<Point>("P1", 20, 20);
  MakeTree();
  // Stays usable after the contents are deleted, because without a hint the tree does not rebuild
  // and the node itself lives on.
  QTreeWidgetItem* leaf = Leaf("Point", "P1");
  const QPoint at = At(leaf);
  document.DeleteContents();  // frees the items; the tree hears no hint
  EXPECT_EQ(leaf->text(0), "P1") << "the last text shown";
  // The node is still drawn at this point but no longer leads to an item, so the lookup gives null
  // instead of a freed object.
  EXPECT_EQ(tree->ItemAtCursor(at, nullptr), nullptr);
  Refresh();
  EXPECT_EQ(Category("Point")->childCount(), 0);
}

TEST_F(TreeViewTest, EachItemThatLeavesIsForgottenByItsOwnLeafAlone) {
  Object* p1 = Add<Point>("P1", 10, 10);
  Object* p2 = Add<Point>("P2", 20, 10);
  Object* p3 = Add<Point>("P3", 30, 10);
  MakeTree();
  // The cast holds because a child found by an item's name is an item leaf; the placeholder has an
  // empty text and is never matched.
  const auto leaf = [this](const std::string& name) { return static_cast<ItemLeaf*>(Leaf("Point", name)); };
  ItemLeaf* const leaves[] = {leaf("P1"), leaf("P2"), leaf("P3")};
  const CurrentDocumentScope current(&document);
  ASSERT_TRUE(RemoveFromModel(p1));
  EXPECT_EQ(leaves[0]->Item(), nullptr);
  // The neighbour still knows its item: a removal must clear the one leaf that shows the removed
  // item and no other.
  EXPECT_EQ(leaves[1]->Item(), p2);
  ASSERT_TRUE(RemoveFromModel(p2));
  EXPECT_EQ(leaves[1]->Item(), nullptr);
  EXPECT_EQ(leaves[2]->Item(), p3);

  // Leaves made again after a collapse are the ones found.
  Category("Point")->setExpanded(false);
  // Collapsing destroyed the first leaves, so `leaves` must not be used from here on. Leaf expands
  // the category again and returns the new node, which has to learn of the removal just as the old
  // one would have.
  ItemLeaf* again = leaf("P3");
  ASSERT_TRUE(RemoveFromModel(p3));
  EXPECT_EQ(again->Item(), nullptr);
}

}  // namespace
}  // namespace vesk::test
