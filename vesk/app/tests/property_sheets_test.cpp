// The item property sheets as the views open them in the running program.
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWhatsThis>
#include <QtTest/QTest>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/properties/MeasurementPage.h"
#include "vesk/ui/properties/ObjectPage.h"
#include "vesk/ui/properties/ObjectPropSheet.h"
#include "vesk/ui/properties/ObservPropSheet.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"
#include "vesk/ui/properties/VeskObjectPropPage.h"

namespace vesk::test {
namespace {

// Runs the program for each test, puts a station or a distance straight into the current
// document's network, opens the item's property sheet and drives it by keys and clicks. The sheet
// is modal, so the test's steps run as a callback inside its event loop, and the callback has to
// close the sheet before the test goes on. What the sheet did is then read from the item and from
// the document's undo stack. Each test starts the program itself; the teardown quits it.
class PropertySheetsTest : public AppTest {
protected:
  void TearDown() override {
    if (app) {
      // The tests leave changes behind; the flag is cleared first so that Quit meets an unmodified
      // document.
      if (CVeskDoc* document = GetCurrentDocument()) document->SetModifiedFlag(false);
      Quit(app);
    }
    AppTest::TearDown();
  }

  // Opens the item's properties as a double click does; `act` works on the
  // running sheet of the class and ends it.
  template <class Sheet>
  void OpenProperties(VeskItem& item, const std::function<void(Sheet&)>& act) {
    // An ASSERT in the callback returns from the callback alone, so this flag tells the test
    // whether a sheet of the right class came up at all.
    bool acted = false;
    // Queued before the sheet opens, because OpenItemProperties returns only once the sheet has
    // closed. The timer fires in the sheet's own event loop, and the captured references outlive
    // it for the same reason.
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<Sheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      acted = true;
      act(*sheet);
    });
    OpenItemProperties(item);
    EXPECT_TRUE(acted);
  }

  // The network takes ownership; the pointer returned is only for looking at the station and lasts
  // as long as the network keeps it.
  static Object* AddStation(Network& network, const char* name) {
    std::unique_ptr<Object> created = std::make_unique<Station>();
    created->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
    return network.AddObject(std::move(created), 0);
  }
  // A distance from station S1 to station P1, both added with it.
  static Observation* AddDistance(Network& network) {
    // Both ends go in first, since the distance is built from their pointers.
    Object* from = AddStation(network, "S1");
    Object* to = AddStation(network, "P1");
    return network.AddObservation(std::make_unique<Distance>(from, to), 0);
  }

  // Null until the test has started the program, which TearDown checks for.
  std::unique_ptr<CVeskApp> app;
};

TEST_F(PropertySheetsTest, AStationOpensTheObjectSheetWhoseOkRenamesIt) {
  app = Start({"-n"});
  CVeskDoc* document = GetCurrentDocument();
  ASSERT_NE(document, nullptr);
  Object* station = AddStation(document->GetNetwork(), "S1");

  OpenProperties<ObjectPropSheet>(*station, [](ObjectPropSheet& sheet) {
    EXPECT_EQ(sheet.Page()->NameEdit()->text(), "S1");
    // Typed keys are inserted at the cursor, so without this the old "S1" would stay in the new
    // name.
    sheet.Page()->NameEdit()->clear();
    QTest::keyClicks(sheet.Page()->NameEdit(), "Tower");
    sheet.accept();
  });
  EXPECT_EQ(station->name, "Tower");
  EXPECT_TRUE(document->CanUndo());
}

TEST_F(PropertySheetsTest, ShiftF1InASheetShowsTheHelpOfTheFieldClickedNextAndLeavesItAsItWas) {
  app = Start({"-n"});
  CVeskDoc* document = GetCurrentDocument();
  ASSERT_NE(document, nullptr);
  Object* station = AddStation(document->GetNetwork(), "S1");
  ASSERT_TRUE(station->IsInCalculation());
  // Counted after the station is added, so that a difference at the end can only come from the
  // sheet.
  const std::size_t undoSteps = document->GetUndoStack().GetCount();

  OpenProperties<ObjectPropSheet>(*station, [](ObjectPropSheet& sheet) {
    QCheckBox* calculation = sheet.Page()->CalculationBox();
    ASSERT_TRUE(calculation->isChecked());
    // The sheet has the keyboard, as it has once it opened.
    sheet.activateWindow();
    // Activation is only requested above and arrives as an event, so events have to run until it
    // does.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return QApplication::activeWindow() == &sheet; }, std::chrono::seconds(5)));
    // Pressed in the name field while the box is clicked next: the help must follow the click, not
    // the focus.
    QTest::keyClick(sheet.Page()->NameEdit(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(calculation, Qt::LeftButton);
    // Taken before hideText removes the bubble. It is checked for null before the comparison, as
    // two null images would compare equal.
    const QImage bubble = WhatsThisBubble();
    QWhatsThis::hideText();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_TRUE(calculation->isChecked()) << "the click only asked";
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    ASSERT_FALSE(bubble.isNull());
    EXPECT_EQ(bubble, BubbleOf(calculation->whatsThis()));
    EXPECT_FALSE(calculation->whatsThis().isEmpty());
    sheet.reject();
  });
  EXPECT_TRUE(station->IsInCalculation());
  EXPECT_EQ(document->GetUndoStack().GetCount(), undoSteps);
}

TEST_F(PropertySheetsTest, ADistanceOpensTheObservationSheetWhoseOkSwitchesItsCalculation) {
  app = Start({"-n"});
  CVeskDoc* document = GetCurrentDocument();
  ASSERT_NE(document, nullptr);
  Observation* distance = AddDistance(document->GetNetwork());
  ASSERT_TRUE(distance->IsInCalculation());

  OpenProperties<ObservPropSheet>(*distance, [](ObservPropSheet& sheet) {
    ASSERT_EQ(sheet.ItemPages().size(), 1u);
    // The box starts checked, as asserted above through the item, so one click switches it off.
    QTest::mouseClick(sheet.ItemPages()[0]->CalculationBox(), Qt::LeftButton);
    sheet.accept();
  });
  EXPECT_FALSE(distance->IsInCalculation());
  EXPECT_TRUE(document->CanUndo());
}

TEST_F(PropertySheetsTest, ANegativeStandardDeviationTypedIntoTheObservationSheetIsRefused) {
  app = Start({"-n"});
  CVeskDoc* document = GetCurrentDocument();
  ASSERT_NE(document, nullptr);
  Observation* distance = AddDistance(document->GetNetwork());
  const Measurement& component = *distance->GetComponent(Measurement::kindDistance);
  // Copied as a number, since the component is a reference and would show a changed value too.
  const double before = component.GetStdDev(distance, document);
  const std::size_t steps = document->GetUndoStack().GetCount();

  // Announced beforehand, because the message comes up inside accept() below.
  ui.expectMessageBox(IDOK);
  OpenProperties<ObservPropSheet>(*distance, [](ObservPropSheet& sheet) {
    auto* page = dynamic_cast<MeasurementPage*>(sheet.ItemPages().at(0));
    ASSERT_NE(page, nullptr);
    StdDevTabbedSheet& stdDevs = *page->StdDevChild();
    stdDevs.setCurrentIndex(0);
    QLineEdit* value = stdDevs.Page(0)->Edit(StdDevTabbedPage::editFixedValue);
    // With the old value selected, the first key replaces it instead of adding to it.
    value->selectAll();
    QTest::keyClicks(value, "-0.003");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible()) << "the sheet stays for the field to be mended";
    // The refused accept() left the sheet running; without this, OpenProperties would not return.
    sheet.reject();
  });
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text,
            "The standard deviation 'Value' is -0.003: it must be 0 or more.");
  EXPECT_EQ(component.GetStdDev(distance, document), before);
  EXPECT_EQ(document->GetUndoStack().GetCount(), steps);
}

}  // namespace
}  // namespace vesk::test
