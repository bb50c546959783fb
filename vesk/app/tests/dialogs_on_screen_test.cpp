// Every dialog and sheet the user opens lies inside the available screen
// area, its fields wide enough for what they hold, the current values filled
// in. The main window is maximised, so that a sheet placed on its corner has
// nowhere to grow but off the screen.

#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QtTest/QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/sheets/VeskItemPage.h"
#include "vesk/app/sheets/VeskItemPropSheet.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/views/CVeskListView.h"

namespace vesk::test {
namespace {

using namespace command;

// Adds a station, three points and a distance to the new document, enough for every sheet and list
// the cases open. The pointers kept here do not own their objects.
class DialogsOnScreenTest : public NewDocumentTest {
protected:
  void SetUp() override {
    NewDocumentTest::SetUp();
    Object* station = AddObject(std::make_unique<Station>(), "S1", 1.125, 2345.5, 17.25);
    // X differs from point to point (100.125, 200.125, 300.125) while Y and Z are the same. The
    // coordinates test relies on this: with all three selected, only X has no common value to
    // show.
    for (int i = 1; i <= 3; ++i)
      points.push_back(
          AddObject(std::make_unique<Point>(), "P" + std::to_string(i), 100.0 * i + 0.125, 2345.5, 17.25));
    // The network takes the observation over; the returned pointer is kept to open its sheet
    // later. It runs from the station to P1.
    distance = document->GetNetwork().AddObservation(std::make_unique<Distance>(station, points[0]), 0);
    app->GetMainFrame()->showMaximized();
    // Lets the maximised window take its final size before a dialog is placed against it.
    QApplication::processEvents();
  }

  // Chooses the command in the main window's menu.
  void Menu(const QString& title, unsigned id) {
    QAction* action = MenuCommand(*app->GetMainFrame(), title, id);
    ASSERT_NE(action, nullptr);
    action->trigger();
  }

  CVeskListView& ListOf(const std::string& category) {
    // A cast is needed because the list is looked up through a general interface. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    auto* list = dynamic_cast<CVeskListView*>(FindListView(document));
    EXPECT_NE(list, nullptr);
    // Filling replaces what the list shows by one category, so "Point" asks for the path
    // Network\Point.
    list->Fill("Network\\" + category);
    return *list;
  }

  // Inside the screen's available area, each field showing the whole of its
  // text; in a property sheet, each wide enough for a coordinate, empty or
  // not.
  static void ExpectOnScreenAndReadable(QWidget& window) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame geometry includes title bar and borders, so these must fit on the screen as well,
    // not just the contents.
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.windowTitle().toStdString() << " at " << window.frameGeometry().x() << ","
        << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
        << window.frameGeometry().height();
    const bool sheet = dynamic_cast<PropSheet*>(&window) != nullptr;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
      // Fields on a page that is not in front count as invisible too, so only those the user can
      // see at this moment are measured.
      if (!edit->isVisible()) continue;
      // A field with 100 pixels inside may hold a text of at most 92.
      const int room = edit->contentsRect().width() - 8;
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), room)
          << edit->text().toStdString() << " in " << window.windowTitle().toStdString();
      // Measured in the field's own font, so the demand grows with it. It does not depend on the
      // text, which is how an empty field is checked as well.
      const int coordinate = edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000000"));
      if (sheet) {
        EXPECT_GE(edit->width(), coordinate) << "a field " << edit->width() << " pixels wide in "
                                             << window.windowTitle().toStdString();
      }
    }
  }

  std::vector<Object*> points;
  Observation* distance = nullptr;
};

// The coordinate fields of the sheet the list opens for its selected rows.
std::vector<std::string> CoordinateTexts(QWidget& window) {
  std::vector<std::string> texts;
  auto* sheet = dynamic_cast<VeskItemPropSheet*>(&window);
  // Another kind of window, or a sheet without coordinates, gives an empty list. The comparison
  // with three expected texts then fails instead of reading through a null pointer.
  if (!sheet || !sheet->ItemPage()->CoordinateChild()) return texts;
  for (int component = 0; component < 3; ++component)
    texts.push_back(
        sheet->ItemPage()->CoordinateChild()->Page()->ValueEdit(component)->text().toStdString());
  return texts;
}

TEST_F(DialogsOnScreenTest, TheListsCoordinatesDialogShowsWhatTheObjectsHold) {
  using Texts = std::vector<std::string>;
  // An empty text stands for a component on which the selected objects differ. Row 0 has to be P1
  // for the first case to find 100.125.
  const struct {
    const char* what;
    int rows;
    Texts shown;
  } cases[] = {
      {"one point", 1, {"100.125", "2345.5", "17.25"}},
      // The points share Y and Z only.
      {"every point", 3, {"", "2345.5", "17.25"}},
  };
  for (const auto& selected : cases) {
    SCOPED_TRACE(selected.what);
    CVeskListView& list = ListOf("Point");
    ASSERT_EQ(list.RowCount(), 3);
    // Both cases run in the same list, and the rows below are added to the selection, so nothing
    // may be left over from the case before.
    list.clearSelection();
    for (int row = 0; row < selected.rows; ++row)
      list.selectionModel()->select(list.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The window is modal, so the checks are handed over as a function to run while it is open.
    // The selection decides what it shows and has to be complete before the command.
    EXPECT_TRUE(LookAtModalWindow([&list] { list.OnCommand(stdDeviations); },
                                  [&](QWidget& window) {
                                    ExpectOnScreenAndReadable(window);
                                    EXPECT_EQ(CoordinateTexts(window), selected.shown);
                                  }));
  }
}

TEST_F(DialogsOnScreenTest, EverySheetAndDialogOfTheMenusOpensOnTheScreen) {
  // The entries are functions because opening must wait until LookAtModalWindow is ready for the
  // window. They run in this order in one program, so each starts from the state the one before
  // has left.
  const struct {
    const char* what;
    std::function<void()> open;
  } cases[] = {
      {"the object sheet", [this] { OpenItemProperties(*points[2]); }},
      {"the observation sheet", [this] { OpenItemProperties(*distance); }},
      {"the list's standard deviations",
       [this] {
         CVeskListView& list = ListOf("Distance");
         // The command works on selected rows; here that is the single distance of the fixture.
         list.selectAll();
         list.OnCommand(stdDeviations);
       }},
      {"View > Properties...", [this] { Menu("&View", properties); }},
      {"Help > About", [this] { Menu("&Help", appAbout); }},
      {"File > Import > Vorn File parallel", [this] { Menu("&File", importParallel); }},
      {"File > Print Setup", [this] { Menu("&File", filePrintSetup); }},
      {"File > Print Preview", [this] { Menu("&File", printPreview); }},
      {"File > Import > Vorn File",
       [this] {
         // The answer to the file dialog has to be waiting before the menu command runs, because
         // the command asks for the file before its own dialog can appear.
         ui.expectFileDialog(VESK_EXAMPLE_INPUT);
         Menu("&File", importVornFile);
       }},
      {"Layout > Change Font", [this] { Menu("&View", changeFont); }},
  };
  for (const auto& opened : cases) {
    SCOPED_TRACE(opened.what);
    EXPECT_TRUE(LookAtModalWindow(opened.open, ExpectOnScreenAndReadable));
  }
}

}  // namespace
}  // namespace vesk::test
