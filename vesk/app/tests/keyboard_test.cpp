// The program at the keyboard: Tab and Shift+Tab walk every field of every
// sheet and dialog in reading order, Tab leaves a table, Return opens the
// selected item's sheet, Shift+F10 and the Menu key open the right button's
// menu, Delete deletes the selection as Edit > Delete does, and the menus
// show the keys of their commands.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/settings/OffsetDialog.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ConflictResolutionDialog.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/properties/ObjectPropSheet.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;
using Texts = std::vector<std::string>;

class KeyboardTest : public NewDocumentTest {
protected:
  void SetUp() override {
    NewDocumentTest::SetUp();
    Object* station = AddObject(std::make_unique<Station>(), "S1", 10.0, 5.0, 1.0);
    points = {AddObject(std::make_unique<Point>(), "P1", 20.0, 10.0, 1.0),
              AddObject(std::make_unique<Point>(), "P2", 30.0, 15.0, 1.0)};
    document->GetNetwork().AddObservation(std::make_unique<Distance>(station, points[0]), 0);
    document->UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
    ASSERT_TRUE(ViewOf<CVeskView>() && ViewOf<CVeskTreeView>() && ViewOf<CVeskListView>());
    Plan().OnCommand(zoomTotal);
    // Keys reach the focus of the active window only.
    app->GetMainFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->GetMainFrame()));
  }

  // The document window's view of the class; every one exists (SetUp).
  template <class View>
  View* ViewOf() const {
    for (AppView* view : app->GetMainFrame()->ActiveFrame()->Views())
      if (auto* found = dynamic_cast<View*>(view)) return found;
    return nullptr;
  }
  CVeskView& Plan() const { return *ViewOf<CVeskView>(); }
  CVeskTreeView& Tree() const { return *ViewOf<CVeskTreeView>(); }
  CVeskListView& List() const { return *ViewOf<CVeskListView>(); }

  // The tree's leaf of the point, its category open, as the current node.
  void SelectLeaf(const std::string& name) {
    CVeskTreeView& tree = Tree();
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < tree.NetworkRoot()->childCount(); ++i)
      if (tree.NetworkRoot()->child(i)->text(0) == "Point") category = tree.NetworkRoot()->child(i);
    ASSERT_NE(category, nullptr);
    category->setExpanded(true);
    for (int i = 0; i < category->childCount(); ++i)
      if (category->child(i)->text(0).toStdString() == name) tree.setCurrentItem(category->child(i));
    ASSERT_NE(tree.currentItem(), nullptr);
    tree.setFocus();
  }
  // The list of the points with the row current and selected.
  void SelectRow(int row) {
    CVeskListView& list = List();
    list.Fill("Network\\Point");
    list.setCurrentIndex(list.model()->index(row, 0));
    list.setFocus();
  }

  // The entries of the menu that `open` pops up ("-" after a greyed one),
  // closed again without a choice; empty when none shows.
  static Texts PopupOf(const std::function<void()>& open) {
    Texts entries;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      for (const QAction* action : menu->actions())
        if (!action->isSeparator())
          entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : "-"));
      menu->close();
    });
    poll.start(10);
    open();
    // A menu that never showed leaves nothing waiting.
    QTest::qWait(50);
    return entries;
  }
  // The menus the right button at the client point of the view's viewport,
  // Shift+F10 and the Menu key open.
  static std::vector<Texts> MenusOf(QAbstractScrollArea& view, QPoint client) {
    QWidget* viewport = view.viewport();
    return {PopupOf([&] {
              QContextMenuEvent right(QContextMenuEvent::Mouse, client, viewport->mapToGlobal(client));
              QApplication::sendEvent(viewport, &right);
            }),
            PopupOf([&] { QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier); }),
            PopupOf([&] { QTest::keyClick(&view, Qt::Key_Menu); })};
  }

  // The title of the modal window `open` shows, closed again.
  static std::string ModalTitleOf(const std::function<void()>& open) {
    std::string title;
    LookAtModalWindow(open, [&title](QWidget& window) { title = window.windowTitle().toStdString(); });
    return title;
  }

  std::vector<Object*> points;
};

// What a field shows of itself: an edit its text in brackets, a button its
// text, the tab bar of a sheet "tabs".
std::string Shown(const QWidget* field) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(field)) return "[" + edit->text().toStdString() + "]";
  if (const auto* button = qobject_cast<const QAbstractButton*>(field)) return button->text().toStdString();
  if (qobject_cast<const QTabBar*>(field)) return "tabs";
  return field ? field->metaObject()->className() : "nothing";
}

// The fields Tab is to reach in the window as it shows now: shown, enabled,
// taking the focus by Tab (of exclusive radios, Qt leaves that to the
// checked one) and not reached through another widget.
std::set<QWidget*> TabFields(QWidget& window) {
  std::set<QWidget*> fields;
  for (QWidget* widget : window.findChildren<QWidget*>())
    if (widget->window() == &window && widget->isVisibleTo(&window) && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->focusProxy())
      fields.insert(widget);
  return fields;
}

// The fields the key reaches from the focus, each once (a table keeps Tab
// for its cells first), until it comes back; stops after 400 presses.
std::vector<QWidget*> WalkWith(QWidget& window, Qt::KeyboardModifiers modifiers) {
  QWidget* start = window.focusWidget();
  std::vector<QWidget*> walked{start};
  for (int press = 0; press < 400; ++press) {
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab, modifiers);
    QWidget* now = window.focusWidget();
    if (now == start) return walked;
    if (now != walked.back()) walked.push_back(now);
  }
  walked.push_back(nullptr);  // never came back
  return walked;
}

// Tab walks every field of the window's page once, in a cycle, and Shift+Tab
// the same cycle backwards; the dialog's buttons come after the page's
// fields. The forward walk, from the sheet's tab bar or the window's focus.
std::vector<std::string> CheckTabCycle(QWidget& window, const std::string& where) {
  SCOPED_TRACE(where);
  const std::vector<QWidget*> forward = WalkWith(window, Qt::NoModifier);
  std::vector<std::string> shown;
  for (const QWidget* field : forward) shown.push_back(Shown(field));
  EXPECT_NE(forward.back(), nullptr) << "Tab never came back to where it started";
  EXPECT_EQ(std::set<QWidget*>(forward.begin(), forward.end()).size(), forward.size())
      << "a field twice in one round";
  EXPECT_EQ(std::set<QWidget*>(forward.begin(), forward.end()), TabFields(window));
  std::vector<QWidget*> backward = WalkWith(window, Qt::ShiftModifier);
  std::reverse(backward.begin() + 1, backward.end());
  EXPECT_EQ(backward, forward) << "Shift+Tab walks another way back";
  // The buttons below the page come last.
  const auto isButton = [&window](const QWidget* field) {
    const auto* box = field ? qobject_cast<const QDialogButtonBox*>(field->parentWidget()) : nullptr;
    return box && box->window() == &window;
  };
  const auto firstButton = std::find_if(forward.begin(), forward.end(), isButton);
  EXPECT_TRUE(std::all_of(firstButton, forward.end(), isButton)) << "a field after the buttons";
  return shown;
}

TEST_F(KeyboardTest, TabAndShiftTabWalkEveryFieldOfEverySheetAndDialogInReadingOrder) {
  Observation* distance = document->GetNetwork().GetAllObservations().empty()
                              ? nullptr
                              : static_cast<Observation*>(document->GetNetwork().GetAllObservations().front());
  ASSERT_NE(distance, nullptr);
  std::map<std::string, std::vector<std::string>> walks;
  const std::string abbreviation = "[" + points[1]->GetShortName() + "]";
  const auto walkEveryPage = [&walks](const std::string& what) {
    return [&walks, what](QWidget& window) {
      QTabWidget* sheetTabs = nullptr;
      for (auto* tabs : window.findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)) sheetTabs = tabs;
      if (!sheetTabs) {
        walks[what] = CheckTabCycle(window, what);
        return;
      }
      for (int page = 0; page < sheetTabs->count(); ++page) {
        QTest::mouseClick(sheetTabs->tabBar(), Qt::LeftButton, {}, sheetTabs->tabBar()->tabRect(page).center());
        sheetTabs->tabBar()->setFocus();
        const std::string where = what + ", page " + sheetTabs->tabText(page).toStdString();
        walks[where] = CheckTabCycle(window, where);
      }
      // A sheet opens where the last of its kind was closed: on its first page.
      sheetTabs->setCurrentIndex(0);
    };
  };
  CMainFrame& frame = *app->GetMainFrame();
  ConflictDialog conflict("P1");
  const struct {
    const char* what;
    std::function<void()> open;
  } windows[] = {
      {"Pick...", [this, &frame] { PickObjectDialog(points[0], &frame).exec(); }},
      {"the tree's Define dialog", [this, &frame] { ObservationDialog(points[0], 0, &frame).exec(); }},
      {"Offset", [&frame] { OffsetDialog({1.0, 2.0, 3.0}, 0, &frame).exec(); }},
      {"a name's conflict", [&conflict, &frame] { ConflictResolutionDialog(conflict, &frame).exec(); }},
      {"the observation sheet", [distance] { OpenItemProperties(*distance); }},
      {"the object sheet", [this] { SelectLeaf("P2"); QTest::keyClick(&Tree(), Qt::Key_Return); }},
      {"the list's Coordinates...",
       [this] {
         SelectRow(0);
         List().selectAll();
         List().OnCommand(stdDeviations);
       }},
      {"the list's standard deviations",
       [this] {
         List().Fill("Network\\Distance");
         List().selectAll();
         List().OnCommand(stdDeviations);
       }},
      {"Help > About", [&frame] { MenuCommand(frame, "&Help", appAbout)->trigger(); }},
      {"File > Import > Vorn File parallel", [&frame] { MenuCommand(frame, "&File", importParallel)->trigger(); }},
      // Their Cancel puts back the network as it was, as new objects: last.
      {"File > Import > Vorn File",
       [this, &frame] {
         ui.expectFileDialog(VESK_EXAMPLE_INPUT);
         MenuCommand(frame, "&File", importVornFile)->trigger();
       }},
      {"View > Properties", [&frame] { MenuCommand(frame, "&View", properties)->trigger(); }},
  };
  for (const auto& window : windows) {
    SCOPED_TRACE(window.what);
    EXPECT_TRUE(LookAtModalWindow(window.open, walkEveryPage(window.what)));
  }
  // The object sheet in reading order: the names, the switches, each
  // coordinate with its states, the buttons.
  EXPECT_EQ(walks["the object sheet, page Point"],
            (Texts{"tabs", "[P2]", abbreviation, "&Calculation", "Pick...", "[30]", "Fix", "Wgt", "Unk",
                   "[15]", "Fix", "Wgt", "Unk", "[1]", "Fix", "Wgt", "Unk", "OK", "Cancel"}));
  EXPECT_GE(walks.size(), 14u);
}

TEST_F(KeyboardTest, TabLeavesTheDisplayTableAtItsEndsAndReachesTheButtonsBelow) {
  bool checked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!sheet || !sheet->isVisible()) return;
    poll.stop();
    auto* tabs = sheet->findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "Display") tabs->setCurrentIndex(i);
    auto* grid = sheet->findChild<GridCtrl*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    const int cells = grid->rowCount() * grid->columnCount();
    // The sheet's focus, whether or not the window system made it active.
    const auto focus = [sheet] { return sheet->focusWidget(); };
    const auto press = [&focus](Qt::KeyboardModifiers modifiers) {
      QTest::keyClick(focus(), Qt::Key_Tab, modifiers);
    };
    // Forward: every cell once, then out, on to the buttons.
    int steps = 0;
    while (focus() == grid && steps <= cells) {
      press(Qt::NoModifier);
      ++steps;
    }
    EXPECT_EQ(steps, cells) << "Tab stays in the table";
    Texts reached;
    for (int i = 0; i < 12; ++i) {
      if (auto* button = qobject_cast<QPushButton*>(focus()))
        reached.push_back(button->text().toStdString());
      press(Qt::NoModifier);
    }
    EXPECT_NE(std::find(reached.begin(), reached.end(), "&Reset"), reached.end());
    EXPECT_NE(std::find(reached.begin(), reached.end(), "&Offset"), reached.end());
    // Backward: into the table at its last cell, out again before its first.
    grid->setFocus();
    grid->setCurrentCell(grid->rowCount() - 1, grid->columnCount() - 1);
    int backTabs = 0;
    while (focus() == grid && backTabs <= cells) {
      press(Qt::ShiftModifier);
      ++backTabs;
    }
    EXPECT_EQ(backTabs, cells) << "Shift+Tab stays in the table";
    checked = true;
    sheet->reject();
  });
  poll.start(10);
  QAction* properties = MenuCommand(*app->GetMainFrame(), "&View", command::properties);
  ASSERT_NE(properties, nullptr);
  properties->trigger();
  EXPECT_TRUE(checked);
}

TEST_F(KeyboardTest, ReturnOpensTheSheetOfTheSelectedLeafOrRow) {
  SelectLeaf("P2");
  EXPECT_EQ(ModalTitleOf([this] { QTest::keyClick(&Tree(), Qt::Key_Return); }),
            "Properties for Point P2");
  SelectRow(0);
  EXPECT_EQ(ModalTitleOf([this] { QTest::keyClick(&List(), Qt::Key_Enter); }),
            "Properties for Point P1");
}

TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheRightButtonsMenu) {
  // Tree: the selected leaf's "Define" menu.
  SelectLeaf("P1");
  CVeskTreeView& tree = Tree();
  const Texts define{"&Triplet", "Di&stance", "Di&rection", "&Height Difference"};
  for (const Texts& menu : MenusOf(tree, tree.visualItemRect(tree.currentItem()).center()))
    EXPECT_EQ(menu, define);

  // List: Delete takes the selected row, wherever the menu opens.
  SelectRow(0);
  CVeskListView& list = List();
  list.selectionModel()->select(list.currentIndex(),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const Texts rows{"Coordinates...", "List Ellipses", "Print Preview &List", "Print &List ...",
                   "&Delete\tDel"};
  for (const Texts& menu : MenusOf(list, list.visualRect(list.currentIndex()).center()))
    EXPECT_EQ(menu, rows);

  // Plan view: the selected point's menu, with the keys of its commands.
  CVeskView& plan = Plan();
  plan.SetSelection({points[1]});
  plan.setFocus();
  const Texts selection{"&Copy Selection\tCtrl+C", "&Cut Selection\tCtrl+X", "Pr&operties"};
  const DevicePoint at = plan.KeyboardMenuPoint();
  for (const Texts& menu : MenusOf(plan, QPoint(at.x, at.y))) EXPECT_EQ(menu, selection);
}

TEST_F(KeyboardTest, DeleteDeletesTheSelectionOfTheViewTheTreeAndTheListAsEditDeleteDoes) {
  QAction* remove = MenuCommand(*app->GetMainFrame(), "&Edit", editDelete);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->shortcut(), QKeySequence(QKeySequence::Delete)) << "the menu shows the key";
  const auto objects = [this] { return document->GetNetwork().GetAllObjects().size(); };
  const std::size_t before = objects();

  CVeskView& plan = Plan();
  plan.SetSelection({points[1]});
  plan.setFocus();
  ui.expectMessageBox(IDOK);
  QTest::keyClick(&plan, Qt::Key_Delete);
  EXPECT_EQ(objects(), before - 1) << "the plan view's selection";

  SelectLeaf("P1");
  ui.expectMessageBox(IDOK);
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_EQ(objects(), before - 2) << "the tree's selected leaf";

  CVeskListView& list = List();
  list.Fill("Network\\Station");
  list.setCurrentIndex(list.model()->index(0, 0));
  list.selectionModel()->select(list.currentIndex(),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list.setFocus();
  ui.expectMessageBox(IDOK);
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(objects(), before - 3) << "the list's selected row";
  EXPECT_EQ(ui.messageBoxes().size(), 3u);
}

}  // namespace
}  // namespace vesk::test
