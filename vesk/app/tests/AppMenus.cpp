/*
 * Lets tests reach commands through the main frame's menus and drive the settings sheet with mouse
 * clicks. MenuCommand finds an action in the menu; ClickUnitThen triggers the properties action
 * with it and plays the user inside the modal sheet that follows. Cancel and Ok serve as its last
 * argument.
 */
#include "AppMenus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/settings/DisplayPage.h"
#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

// Searches depth first and compares pointers, so a different action with the same text does not
// match.
QAction* FindIn(QMenu& menu, const QAction* wanted) {
  for (QAction* action : menu.actions()) {
    if (action == wanted) return action;
    if (QMenu* sub = action->menu())
      if (QAction* found = FindIn(*sub, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

QAction* MenuCommand(CMainFrame& frame, const QString& menuTitle, unsigned id) {
  frame.Router().UpdateCommands();
  const QAction* wanted = frame.Router().Action(id);
  for (QAction* top : frame.menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (!menu || top->text() != menuTitle) continue;
    // Menus that fill themselves as they open do it now.
    Q_EMIT menu->aboutToShow();
    return FindIn(*menu, wanted);
  }
  return nullptr;
}

void ClickUnitThen(CMainFrame& frame, int unit, const std::function<QPushButton*(ParamPropSheet&)>& end) {
  QAction* properties = MenuCommand(frame, "&View", command::properties);
  ASSERT_NE(properties, nullptr);
  // The clicks are queued before the trigger, because trigger returns only after the modal sheet
  // has closed; they run in the sheet's own event loop. Capturing by reference works since this
  // function is still waiting in trigger then.
  QTimer::singleShot(0, [&] {
    auto* sheet = dynamic_cast<ParamPropSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    QTabBar* tabs = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(sheet->Display()->isVisible());
    QTest::mouseClick(sheet->Display()->UnitRadio(unit), Qt::LeftButton);
    QTest::mouseClick(end(*sheet), Qt::LeftButton);
  });
  properties->trigger();
}

QPushButton* Cancel(ParamPropSheet& sheet) { return sheet.CancelButton(); }
QPushButton* Ok(ParamPropSheet& sheet) { return sheet.OkButton(); }

}  // namespace vesk::test
