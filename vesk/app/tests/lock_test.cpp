// Insert > Lock through the main window: every way of editing the network is
// refused and says why, and undo neither edits nor unlocks.
#include <functional>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/app/settings/DisplayPage.h"
#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/ui/properties/ObjectPage.h"
#include "vesk/ui/properties/ObjectPropSheet.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

// Locks a document that already holds an imported network, then sends it key, mouse and menu
// events and checks that nothing moved. The evidence is compared before and after: the network as
// text, the undo count, the saved file's contents and the status line, which must show the text
// below. The fixture leaves the document locked with the 2-D view focused, and its helpers turn
// names into views, rows and pixels for the events. Handlers for sheets and context menus are set
// up before the event that opens them.
const std::string lockedText = "The document is locked: Insert > Lock unlocks it.";

// The example imported into a new document, locked from the Insert menu.
class LockTest : public ExampleWindowTest {
protected:
  // The import has to come first, because a locked document refuses it. The Lock command is a
  // toggle, so exactly one trigger may happen here.
  void SetUp() override {
    ExampleWindowTest::SetUp();
    Menu("&Insert", lock)->trigger();
    ASSERT_TRUE(Doc().IsLocked());
    // The import's dialog took the activation along when it closed.
    app->GetMainFrame()->activateWindow();
    // Qt shortcuts such as Ctrl+Z act only in the active window, so the tests wait for the
    // activation before giving the view the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->GetMainFrame()));
    View().setFocus();
  }

  template <class Kind>
  Kind& FrameView() {
    // Searches by dynamic_cast, and the first match wins. Since it returns a reference, a missing
    // view throws instead of yielding null.
    for (QWidget* child : Frame().findChildren<QWidget*>())
      if (auto* view = dynamic_cast<Kind*>(child)) return *view;
    throw std::logic_error("no such view");
  }
  // The client pixel of the object in the 2-D view.
  QPoint At(const std::string& name) {
    // The name must exist in the network, since the found object is dereferenced at once.
    return ExampleWindowTest::At(*Doc().GetNetwork().FindByName("", name, 0));
  }
  std::string StatusText() { return app->GetMainFrame()->Pane(0)->text().toStdString(); }
  std::string Saved(const std::string& name) {
    EXPECT_TRUE(SaveDocumentFile(Doc(), File(name)));
    return ReadWhole(File(name));
  }

  // The tree's category clicked: the list shows its items.
  CVeskListView& ListOf(const QString& category) {
    auto& tree = FrameView<CVeskTreeView>();
    // The match is exact and goes through all levels of the tree; a single hit makes sure the
    // click below lands on the intended category.
    const QList<QTreeWidgetItem*> nodes = tree.findItems(category, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(nodes.size(), 1);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(nodes.front()).center());
    return FrameView<CVeskListView>();
  }
  QPoint RowOf(CVeskListView& list, const std::string& name) {
    // Rows without an item are passed over. The result is in viewport coordinates; an unknown name
    // records a failure and gives the point (0, 0).
    for (int row = 0; row < list.RowCount(); ++row)
      if (list.Row(row).item && list.Row(row).item->GetShortName() == name)
        return list.visualRect(list.model()->index(row, 0)).center();
    ADD_FAILURE() << name << " not listed";
    return {};
  }
};

// Chooses the entry of the widget's context menu at the point.
void ChooseFromContextMenu(QWidget& widget, QPoint at, const QString& entry) {
  // Queued before the event is sent, so it can still run when the menu has its own event loop and
  // sendEvent returns only after it closes. The entry is captured by value.
  QTimer::singleShot(0, [entry] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Only the text before the tab counts, so "&Delete" finds an entry shown as "&Delete\tDel".
    for (QAction* action : menu->actions())
      if (action->text().section(QLatin1Char('\t'), 0, 0) == entry) {
        ASSERT_TRUE(action->isEnabled()) << entry.toStdString();
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    // Closes the menu before reporting, so that it does not stay open waiting for a choice.
    menu->close();
    ADD_FAILURE() << entry.toStdString() << " not in the menu";
  });
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
  QApplication::sendEvent(&widget, &event);
}

TEST_F(LockTest, EveryEditIsRefusedWithItsReasonAndTheSavedDocumentStaysAsItWas) {
  const std::string before = Saved("locked.vsk");
  const std::string network = NetworkText(Doc().GetNetwork());
  const std::size_t undoSteps = Doc().GetUndoStack().GetCount();
  // With an empty undo stack, the undo attempts would have nothing to take back and would prove
  // nothing.
  ASSERT_GT(undoSteps, 0u) << "the import can be undone";
  const std::string parameters = File("mm.syp");
  // The file is stored with unit 1 and memory then goes back to 0, so a load that slipped past the
  // lock would show up as 1 in the check after the loop.
  Doc().GetPlayGround()->lengthUnit = 1;
  ASSERT_TRUE(StoreParameterFile(parameters));
  Doc().GetPlayGround()->lengthUnit = 0;

  const struct {
    const char* what;
    std::function<void()> attempt;
  } attempts[] = {
      {"Ctrl+Z",
       [&] { QTest::keyClick(&View(), Qt::Key_Z, Qt::ControlModifier); }},
      {"Edit > Undo", [&] { Menu("&Edit", editUndo)->trigger(); }},
      {"File > Import > Vorn File", [&] { Menu("&File", importVornFile)->trigger(); }},
      {"File > Load Parameter File", [&] { Menu("&File", loadParameterFile)->trigger(); }},
      {"Insert > Point, then a click in the view",
       [&] {
         Menu("&Insert", newPoint)->trigger();
         QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, At("P02"));
       }},
      {"a drag in the view",
       [&] {
         QWidget* viewport = View().viewport();
         const QPoint from = At("P01");
         QTest::mousePress(viewport, Qt::LeftButton, {}, from);
         QTest::mouseMove(viewport, from + QPoint(40, 30));
         QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(40, 30));
       }},
      {"Delete from the list's context menu",
       [&] {
         CVeskListView& list = ListOf("Point");
         const QPoint row = RowOf(list, "P03");
         QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row);
         // The event goes to the list itself, not its viewport, so the row's point is mapped from
         // one to the other.
         ChooseFromContextMenu(list, list.viewport()->mapTo(&list, row), "&Delete");
       }},
  };
  for (const auto& attempt : attempts) {
    // Cleared before each attempt, so the refusal of the previous one cannot pass for this one's.
    app->GetMainFrame()->ShowStatusMessage("");
    attempt.attempt();
    QApplication::processEvents();
    EXPECT_EQ(StatusText(), lockedText) << attempt.what;
    EXPECT_TRUE(Doc().IsLocked()) << attempt.what;
    EXPECT_EQ(Doc().GetUndoStack().GetCount(), undoSteps) << attempt.what;
    EXPECT_EQ(NetworkText(Doc().GetNetwork()), network) << attempt.what;
  }
  EXPECT_EQ(Doc().GetPlayGround()->lengthUnit, 0);
  EXPECT_EQ(ui.fileDialogs().size(), 1u) << "only the import before the lock asked for a file";
  EXPECT_FALSE(MenuCommand(*app->GetMainFrame(), "&Edit", editPaste)->isEnabled());
  EXPECT_FALSE(MenuCommand(*app->GetMainFrame(), "&Edit", clearAll)->isEnabled());
  EXPECT_EQ(Saved("after.vsk"), before);
}

TEST_F(LockTest, ThePropertySheetOfALockedDocumentOnlyShowsAndSaysWhy) {
  const std::string network = NetworkText(Doc().GetNetwork());
  CVeskListView& list = ListOf("Point");
  bool shown = false;
  // The handler only runs if a sheet opens; the flag makes the test fail when none does.
  WhenShown<ObjectPropSheet>([&](ObjectPropSheet& sheet) {
    shown = true;
    QLineEdit* x = sheet.Page()->Coordinates()->Page()->ValueEdit(0);
    x->selectAll();
    // The keys would replace the selected coordinate with 3.5 if the field took them; the network
    // comparison after the sheet closes covers that too.
    QTest::keyClicks(x, "3.5");
    EXPECT_FALSE(x->isEnabled());
    EXPECT_FALSE(sheet.ApplyButton()->isVisible());
    EXPECT_FALSE(sheet.OkButton()->isVisible());
    EXPECT_EQ(sheet.CancelButton()->text(), "Close");
    QStringList notes;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) notes << label->text();
    EXPECT_TRUE(notes.contains(
        "The document is locked: nothing can be changed here until Insert > Lock unlocks it."))
        << notes.join('|').toStdString();
    // Return may or may not close the sheet, so Close is clicked only if it is still visible.
    QTest::keyClick(&sheet, Qt::Key_Return);
    if (sheet.isVisible()) QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
  });
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowOf(list, "P03"));
  EXPECT_TRUE(shown);
  EXPECT_EQ(NetworkText(Doc().GetNetwork()), network);

  // The settings too: their Display page takes no unit.
  shown = false;
  WhenShown<ParamPropSheet>([&](ParamPropSheet& sheet) {
    shown = true;
    EXPECT_FALSE(sheet.Display()->isEnabled());
    EXPECT_FALSE(sheet.OkButton()->isVisible());
    QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
  });
  Menu("&View", properties)->trigger();
  EXPECT_TRUE(shown);
}

TEST_F(LockTest, UndoAfterUnlockingTakesBackADisplaySwitchButNotTheLock) {
  // A display switch changes nothing of the network: it works while locked.
  const int names = Doc().GetPlayGround()->showNames;
  Menu("&View", showNames)->trigger();
  ASSERT_NE(Doc().GetPlayGround()->showNames, names);
  Menu("&Insert", lock)->trigger();
  ASSERT_FALSE(Doc().IsLocked());

  // Unlocking came after the switch, yet undo takes back the switch: the lock change is no step of
  // its own, and restoring the earlier state does not bring the lock back.
  Menu("&Edit", editUndo)->trigger();
  EXPECT_EQ(Doc().GetPlayGround()->showNames, names);
  EXPECT_FALSE(Doc().IsLocked()) << "undo keeps the lock as it is";
  Menu("&Edit", editRedo)->trigger();
  EXPECT_NE(Doc().GetPlayGround()->showNames, names);
  EXPECT_FALSE(Doc().IsLocked());
}

}  // namespace
}  // namespace vesk::test
