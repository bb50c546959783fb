/*
 * Checks the settings sheet at three levels: the arithmetic behind the sliders and the preview
 * regions, the sheet's pages worked by clicks and typed text, and whole runs through the frame's
 * menus. The sheet is modal and holds up its caller, so a test queues its actions on a zero timer
 * before opening it, and those actions must end the sheet themselves. Controls such as the unit
 * radio and the sliders change the open document at once, other input waits for Apply or OK, and
 * Cancel has to take back what was not applied. The tests therefore compare the document's
 * PlayGround, object positions, undo stack or files before and after a run.
 */
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/app/settings/ColorSwatch.h"
#include "vesk/app/settings/DisplayPage.h"
#include "vesk/app/settings/DisplaySliders.h"
#include "vesk/app/settings/MiscellPage.h"
#include "vesk/app/settings/OffsetDialog.h"
#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/app/settings/PlanePreview.h"
#include "vesk/app/settings/TestPage.h"
#include "vesk/app/sheets/VeskItemPage.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"
#include "vesk/app/settings/ProjectPage.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/ui/FontColourDialogs.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/GridCtrl.h"

namespace vesk::test {
namespace {

// The value `lengthUnit` has for millimetres, which also picks the radio button; 0 is metres.
// Going from 0 to this value multiplies lengths by 1000, and angles keep their numbers.
constexpr int millimetres = 1;

// Each ten positions cover one decade in millimetres: position p gives (p % 10 + 1) * 10^(p / 10).
// Position 11 is 2 * 10 = 20 mm, and position 35 is 6 * 1000 = 6000 mm. Positions 9 and 10
// therefore both mean 10 mm, which makes the way back ambiguous at each change of decade.
TEST(DisplaySliders, SpanStepsThroughMillimetresAndDecades) {
  const struct {
    int position;
    double millimetres;
  } cases[] = {{0, 1.0}, {9, 10.0}, {10, 10.0}, {11, 20.0}, {35, 6000.0}, {60, 1e6}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SpanFromSlider(c.position, millimetres), c.millimetres) << c.position;
    // In metres the same step is a thousandth.
    EXPECT_NEAR(SpanFromSlider(c.position, 0), c.millimetres / 1000.0, 1e-12) << c.position;
  }
  // Back from the span; a decade's last step is the next one's first.
  for (int position : {0, 8, 11, 18, 20, 35, 58, 60})
    EXPECT_EQ(SliderFromSpan(SpanFromSlider(position, millimetres), millimetres), position);
  // Position 19 means 100 mm, and so does 20; the way back settles on the higher one, so 19 cannot
  // be in the round trip above.
  EXPECT_EQ(SliderFromSpan(SpanFromSlider(19, millimetres), millimetres), 20);
  // Between two steps the lower one is taken: 31 stands for 2000 mm and 32 for 3000 mm.
  EXPECT_EQ(SliderFromSpan(2.5, 0), 31);  // 2500 mm
  // Spans that are zero, negative, below the first step or not finite go to position 0. Infinity
  // belongs here too, while a finite span that is too large goes to the other end.
  for (double span : {0.0, -3.0, 0.5, std::nan(""), HUGE_VAL}) EXPECT_EQ(SliderFromSpan(span, millimetres), 0) << span;
  EXPECT_EQ(SliderFromSpan(1e12, millimetres), spanSliderMaximum);
}

// With a range of 40 one position is a tenth of it, 4.0. Horizontally the origin is range * (1 - p
// / 10) and falls as the slider moves up; vertically it is range * (p / 10 - 2) and rises. Origin
// 0 thus lies at position 10 horizontally and at 20 vertically.
TEST(DisplaySliders, OriginRunsFromPlusOneToMinusTwoRangesHorizontallyAndBackVertically) {
  const double range = 40.0;
  const int m = originSliderMaximum;
  EXPECT_DOUBLE_EQ(OriginFromSlider(0, true, range, m), range);
  EXPECT_DOUBLE_EQ(OriginFromSlider(30, true, range, m), -2.0 * range);
  EXPECT_DOUBLE_EQ(OriginFromSlider(0, false, range, m), -2.0 * range);
  EXPECT_DOUBLE_EQ(OriginFromSlider(30, false, range, m), range);
  EXPECT_DOUBLE_EQ(OriginFromSlider(20, false, range, m), 0.0);
  // A larger origin means a lower position horizontally, so the rounding has to follow the value
  // and not the slider. At position 7 the horizontal origin is 12.0, and 12.04 must still give 7,
  // although it lies a little on the side of 6.
  for (int position : {0, 7, 20, 30}) {
    for (bool horizontal : {true, false}) {
      const double origin = OriginFromSlider(position, horizontal, range, m);
      // Truncated: a value a little past the position's own keeps it.
      const int back = SliderFromOrigin(origin + range / 1000.0, horizontal, range, m);
      EXPECT_EQ(back, position) << position << horizontal;
    }
  }
  // An empty or broken range gives the position of 0, a far value an end.
  EXPECT_EQ(SliderFromOrigin(5.0, false, 0.0, m), 20);
  EXPECT_EQ(SliderFromOrigin(5.0, true, 0.0, m), 10);
  EXPECT_EQ(SliderFromOrigin(5.0, true, std::nan(""), m), 10);
  // Opposite signs reach the same end, because the vertical slider grows with the origin and the
  // horizontal one falls.
  EXPECT_EQ(SliderFromOrigin(1e9, false, 1.0, m), m);
  EXPECT_EQ(SliderFromOrigin(-1e9, true, 1.0, m), m);
}

// The middle half of each side belongs to the relation symbol: at 200 by 100 that is x 50 to 149
// and y 25 to 74. What is left falls to the quarter it lies in, so (150, 50), just right of the
// middle, is in the lower right quarter and gives the direction. Points outside the widget, x =
// 200 included, give no symbol.
TEST(PlanePreviewRegions, AClickChoosesTheSymbolOfItsRegion) {
  const QSize size(200, 100);
  const struct {
    QPoint at;
    std::optional<LegendSymbol> symbol;
  } cases[] = {{{100, 50}, LegendSymbol::relation},     {{50, 25}, LegendSymbol::relation},
               {{149, 74}, LegendSymbol::relation},     {{150, 50}, LegendSymbol::direction},
               {{2, 2}, LegendSymbol::triplet},         {{49, 49}, LegendSymbol::triplet},
               {{199, 99}, LegendSymbol::direction},    {{180, 10}, LegendSymbol::distance},
               {{100, 0}, LegendSymbol::distance},      {{10, 90}, LegendSymbol::heightDifference},
               {{200, 10}, std::nullopt},               {{-1, 10}, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(LegendSymbolAt(c.at, size), c.symbol) << c.at.x() << "," << c.at.y();
}

// The symbol as the preview draws it at `at` on its background.
QImage ExpectedSymbol(const QWidget& preview, LegendSymbol symbol, QPoint at) {
  // The format has to match the one the grabbed preview is converted to, since images of different
  // formats do not compare equal.
  QImage image(preview.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(preview.palette().color(QPalette::Base));
  QPainter painter(&image);
  DeviceContext dc(&painter, preview.logicalDpiX(), preview.logicalDpiY());
  // The click point is the top left corner of the symbol's 10 by 10 box, not its centre.
  DrawLegendSymbol(dc, symbol, {at.x(), at.y(), at.x() + 10, at.y() + 10});
  return image;
}

// Colours the scripted dialogs choose, in order.
struct ScriptedColours : FontColourDialogs {
  std::vector<Colour> colours;
  // Each call uses up one colour. With the list empty it returns false and leaves `colour` as it
  // was, so a click beyond the scripted ones picks nothing.
  bool PickColour(Colour& colour) override {
    if (colours.empty()) return false;
    colour = colours.front();
    colours.erase(colours.begin());
    return true;
  }
  bool PickFont(LogFont&, Colour&) override { return false; }
};

class SettingsSheetTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // The last page outlives a single sheet and test, so it is reset here to keep one test's
    // choice of page from reaching the next.
    SettingsSheetLastPage() = -1;
  }
  void TearDown() override {
    if (app) {
      // Closing a modified document would ask about saving, and no test has an answer ready for
      // that. The check for null covers the tests that run without a document.
      if (CVeskDoc* document = GetCurrentDocument()) document->SetModifiedFlag(false);
      Quit(app);
    }
    AppTest::TearDown();
  }

  // Opens the settings as the Properties command does; `act` works on the
  // running sheet and ends it.
  bool RunSettings(const std::function<void(ParamPropSheet&)>& act) {
    // Tells whether the callback ran at all: an ASSERT inside a lambda only leaves the lambda, so
    // the outer function has to look for itself.
    bool acted = false;
    // Queued before OpenSettings, because that call returns only when the sheet has ended; the
    // timer fires in the event loop the sheet runs meanwhile.
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<ParamPropSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      acted = true;
      act(*sheet);
    });
    // True when settings were stored, which OK does, but also Apply followed by the Cancel button,
    // by then named Close. Cancel without an Apply gives false.
    const bool result = OpenSettings();
    EXPECT_TRUE(acted);
    return result;
  }

  // A document with points at the positions, in the unit.
  CVeskDoc& DocumentWithPoints(const std::vector<std::array<double, 3>>& positions) {
    // Test mode with a new document, so the sheet opened on it has the Test page as well. The
    // points are named P1, P2 and so on in the order given.
    app = Start({"-t", "-n"});
    CVeskDoc* document = GetCurrentDocument();
    // An EXPECT, since ASSERT macros return without a value and cannot stand in a function that
    // returns a reference.
    EXPECT_NE(document, nullptr);
    int number = 0;
    for (const auto& p : positions) {
      auto point = std::make_unique<Point>();
      point->SetName("P" + std::to_string(++number), VeskItem::nameLong | VeskItem::nameShort);
      point->position.SetXYZ(p[0], p[1], p[2]);
      document->GetNetwork().AddObject(std::move(point), 0);
    }
    return *document;
  }

  // Copies the coordinates in whatever unit the document has at the moment of the call, so a list
  // taken earlier stays a fixed point of comparison through unit changes, offsets and undo.
  static std::vector<std::array<double, 3>> Positions(const CVeskDoc& document) {
    std::vector<std::array<double, 3>> positions;
    for (const VeskItem* object : document.GetNetwork().GetAllObjects())
      positions.push_back({object->position.x, object->position.y, object->position.z});
    return positions;
  }

  static void ShowPage(ParamPropSheet& sheet, PropPage* page) {
    sheet.findChild<QTabWidget*>()->setCurrentWidget(page);
  }

  // Each test fills this before it opens the sheet, and TearDown quits the application only when
  // it is set.
  std::unique_ptr<CVeskApp> app;
};

// Test mode alone is not enough for the Test page: `-t` without `-n` opens no document, and the
// sheet has four pages. With no document to write to, OK puts the settings into the global
// defaults and their file.
TEST_F(SettingsSheetTest, WithoutADocumentThereIsNoTestPageAndOkStoresTheDefaultFile) {
  app = Start({"-t"});
  ASSERT_FALSE(std::filesystem::exists(DefaultParameterFileName()));
  EXPECT_TRUE(RunSettings([](ParamPropSheet& sheet) {
    EXPECT_EQ(sheet.GetPageCount(), 4);
    EXPECT_EQ(sheet.Test(), nullptr);
    EXPECT_EQ(sheet.windowTitle(), "Properties");
    // Without a document the frame's controls do nothing.
    ShowPage(sheet, sheet.Display());
    EXPECT_FALSE(sheet.Display()->OffsetButton()->isEnabled());
    EXPECT_FALSE(sheet.Display()->HorzSpanSlider()->isEnabled());
    QTest::keyClicks(sheet.Project()->ProjectEdit(), "Bridge");
    sheet.OkButton()->click();
  }));
  EXPECT_EQ(GlobalDefaultParameterBlock().project, "Bridge");
  ASSERT_TRUE(std::filesystem::exists(DefaultParameterFileName()));

  // Cancelled, nothing is stored.
  std::filesystem::remove(DefaultParameterFileName());
  // The file stored by the first run was removed just before, so finding none afterwards shows
  // that Cancel wrote nothing.
  EXPECT_FALSE(RunSettings([](ParamPropSheet& sheet) { sheet.CancelButton()->click(); }));
  EXPECT_FALSE(std::filesystem::exists(DefaultParameterFileName()));
}

TEST_F(SettingsSheetTest, WithoutADocumentAClickInThePreviewDrawsTheSymbolOfItsRegion) {
  app = Start({});
  RunSettings([](ParamPropSheet& sheet) {
    ShowPage(sheet, sheet.Display());
    PlanePreview& preview = *sheet.Display()->Preview();
    // At 200 by 160 the middle region is x 50 to 149 and y 40 to 119, so the three clicks below
    // fall into the middle, the upper left and the lower left.
    preview.resize(200, 160);
    const struct {
      QPoint at;
      LegendSymbol symbol;
    } clicks[] = {{{100, 80}, LegendSymbol::relation}, {{4, 4}, LegendSymbol::triplet},
                  {{6, 150}, LegendSymbol::heightDifference}};
    for (const auto& click : clicks) {
      QTest::mouseClick(&preview, Qt::LeftButton, {}, click.at);
      const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      // The expected image holds one symbol on an empty background, so this also fails when the
      // symbol of the click before is still drawn.
      EXPECT_EQ(shown, ExpectedSymbol(preview, click.symbol, click.at)) << click.at.x();
      // A counter-check with a symbol that was not clicked: it shows that the comparison can tell
      // symbols apart.
      EXPECT_NE(shown, ExpectedSymbol(preview, LegendSymbol::distance, click.at));
    }
    sheet.CancelButton()->click();
  });
}

TEST_F(SettingsSheetTest, TestModeWithADocumentAddsTheTestPageAndTheSheetNamesTheDocument) {
  CVeskDoc& document = DocumentWithPoints({});
  RunSettings([&](ParamPropSheet& sheet) {
    EXPECT_EQ(sheet.GetPageCount(), 5);
    ASSERT_NE(sheet.Test(), nullptr);
    EXPECT_EQ(sheet.GetPage(2), static_cast<PropPage*>(sheet.Items()));
    EXPECT_EQ(sheet.GetPage(4), static_cast<PropPage*>(sheet.Test()));
    EXPECT_TRUE(sheet.windowTitle().contains(QString::fromStdString(document.GetTitle())));
    sheet.CancelButton()->click();
  });
}

// A refused Apply must leave the sheet open on the page at fault, with Apply still enabled, and
// must store nothing. The equality is produced by letting the scripted dialog return the ellipse
// colour for the direction swatch.
TEST_F(SettingsSheetTest, EqualColoursForDirectionsAndEllipsesStopTheApply) {
  CVeskDoc& document = DocumentWithPoints({});
  ParameterBlock& block = *document.GetPlayGround();
  const Colour before = block.directionColour;
  ScriptedColours dialogs;
  dialogs.colours = {block.ellipseColour};
  FontColourDialogsScope scope(dialogs);
  // The answer has to be queued before the sheet runs, because the message box comes up inside the
  // click on OK.
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(RunSettings([&](ParamPropSheet& sheet) {
    ShowPage(sheet, sheet.Miscell());
    QTest::mouseClick(sheet.Miscell()->SwatchAt(MiscellPage::direction), Qt::LeftButton);
    sheet.OkButton()->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetPage(sheet.GetActiveIndex()), static_cast<PropPage*>(sheet.Miscell()));
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.CancelButton()->click();
  }));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text,
            "At least 2 of the 4 colors for observations are equal. Please correct !");
  EXPECT_EQ(document.GetPlayGround()->directionColour, before);
}

TEST_F(SettingsSheetTest, AnOffsetMovesEveryObjectOnceAndOneUndoTakesTheAppliedSettingsBack) {
  CVeskDoc& document = DocumentWithPoints({{10, 20, 30}, {-5, 0, 2.5}});
  const auto before = Positions(document);
  const std::string projectBefore = document.GetPlayGround()->project;
  EXPECT_TRUE(RunSettings([&](ParamPropSheet& sheet) {
    QTest::keyClicks(sheet.Project()->ProjectEdit(), "Dam");
    ShowPage(sheet, sheet.Display());
    // The offset dialog is modal too and runs inside the button's click, so its script needs a
    // timer of its own, set before that click. It enters 1, 2 and 3 for the three axes.
    QTimer::singleShot(0, [] {
      auto* dialog = dynamic_cast<OffsetDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (int axis = 0; axis < 3; ++axis) dialog->Edit(axis)->setText(QString::number(axis + 1));
      dialog->accept();
    });
    sheet.Display()->OffsetButton()->click();
    // Closing the dialog only notes the offset; the points move at Apply, which then sets the
    // pending offset back to zero.
    EXPECT_EQ(PendingOffset(), (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(Positions(document), before);
    sheet.ApplyButton()->click();
    EXPECT_EQ(PendingOffset(), (std::array<double, 3>{0, 0, 0}));
    // Applying again moves nothing.
    sheet.Display()->OnApply();
    EXPECT_EQ(sheet.CancelButton()->text(), "Close");
    sheet.CancelButton()->click();
  }));
  const auto after = Positions(document);
  ASSERT_EQ(after.size(), before.size());
  // The offset is subtracted: the point at (10, 20, 30) ends at (9, 18, 27).
  for (std::size_t i = 0; i < before.size(); ++i)
    for (std::size_t axis = 0; axis < 3; ++axis)
      EXPECT_DOUBLE_EQ(after[i][axis], before[i][axis] - static_cast<double>(axis + 1));
  EXPECT_EQ(document.GetPlayGround()->project, projectBefore + "Dam");

  ASSERT_TRUE(document.CanUndo());
  // A single undo has to bring back both the positions and the project text, as one Apply stored
  // them together.
  document.OnEditUndo();
  EXPECT_EQ(Positions(document), before);
  EXPECT_EQ(document.GetPlayGround()->project, projectBefore);
}

// The unit radio converts the document at the click, before any Apply: 1.5 m reads 1500 while the
// sheet is still open. Cancel must therefore convert back, and the comparison asks for exactly the
// old coordinates.
TEST_F(SettingsSheetTest, CancelAfterAUnitRadioConvertsTheDocumentBack) {
  CVeskDoc& document = DocumentWithPoints({{1.5, 2, -3}});
  const auto before = Positions(document);
  EXPECT_FALSE(RunSettings([&](ParamPropSheet& sheet) {
    ShowPage(sheet, sheet.Display());
    QTest::mouseClick(sheet.Display()->UnitRadio(millimetres), Qt::LeftButton);
    EXPECT_EQ(document.GetPlayGround()->lengthUnit, millimetres);
    EXPECT_EQ(Positions(document), (std::vector<std::array<double, 3>>{{1500, 2000, -3000}}));
    sheet.CancelButton()->click();
  }));
  EXPECT_EQ(document.GetPlayGround()->lengthUnit, 0);
  EXPECT_EQ(Positions(document), before);
}

TEST_F(SettingsSheetTest, TheStandardDeviationsPageReadsInTheUnitItNamesAndOkAppliesWhatItShows) {
  CVeskDoc& document = DocumentWithPoints({{1.5, 2, -3}});
  // A copy of the values, not a reference: the document's own block changes while the sheet runs,
  // and the checks need the numbers in metres.
  const ParameterBlock before = *document.GetPlayGround();
  ASSERT_EQ(before.lengthUnit, 0);
  EXPECT_TRUE(RunSettings([&](ParamPropSheet& sheet) {
    VeskItemPage& page = *sheet.Items();
    ShowPage(sheet, &page);
    ASSERT_EQ(page.CurrentRadio(), VeskItemPage::radioDistance);
    // A distance's standard deviation typed in metres, not applied yet.
    QLineEdit* value = page.StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editFixedValue);
    // Selecting first makes the typed text replace the old value instead of being added to it.
    value->selectAll();
    QTest::keyClicks(value, "0.002");
    ShowPage(sheet, sheet.Display());
    QTest::mouseClick(sheet.Display()->UnitRadio(millimetres), Qt::LeftButton);

    ShowPage(sheet, &page);
    EXPECT_EQ(page.UnitEdit()->text(), "mm , gon");
    // The value typed but not yet applied is converted as well: 0.002 m becomes 2 mm when the unit
    // changes on the other page.
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editFixedValue)->text().toDouble(), 2.0);
    QTest::mouseClick(page.Radio(VeskItemPage::radioHeightDiff), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, 1000.0 * before.stdDevHeightDiff.value);
    // Of the weights the locations are lengths, the rotation an angle.
    QTest::mouseClick(page.Radio(VeskItemPage::radioWeights), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, 1000.0 * before.weightStationLocApx);
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().thirdValue, before.weightStationRotApx);
    QTest::mouseClick(page.Radio(VeskItemPage::radioHorzAngle), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, before.stdDevHorzAngle.value);
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  }));
  // OK must store what the pages showed and not scale it again: the distance stays at 2.0, the
  // other lengths are 1000 times the old ones, and the angles are unchanged.
  const ParameterBlock& after = *document.GetPlayGround();
  EXPECT_EQ(after.lengthUnit, millimetres);
  EXPECT_DOUBLE_EQ(after.stdDevDistance.value, 2.0);
  EXPECT_DOUBLE_EQ(after.stdDevHeightDiff.value, 1000.0 * before.stdDevHeightDiff.value);
  EXPECT_DOUBLE_EQ(after.weightStationLocApx, 1000.0 * before.weightStationLocApx);
  EXPECT_DOUBLE_EQ(after.weightTargetLocApx, 1000.0 * before.weightTargetLocApx);
  EXPECT_DOUBLE_EQ(after.weightStationRotApx, before.weightStationRotApx);
  EXPECT_DOUBLE_EQ(after.stdDevHorzAngle.value, before.stdDevHorzAngle.value);
}

TEST_F(SettingsSheetTest, CancelLeavesTheSavedDocumentByteForByteAndUnitsGoThereAndBackWhole) {
  constexpr int metres = 0;
  // In millimetres the first two points have at most three decimals, the third has a coordinate
  // with four, 1234.5678. That decides which of them must return exactly after a change to metres
  // and back.
  const std::vector<std::array<double, 3>> positions = {{2988.915, -0.001, 98765.432},
                                                        {-38.153, -2000000.125, 0.5},
                                                        {1234.5678, 6024.016, -2586.688}};
  app = Start({});
  {
    CVeskDoc source;
    source.GetPlayGround()->lengthUnit = millimetres;
    int number = 0;
    for (const auto& p : positions) {
      auto point = std::make_unique<Point>();
      point->SetName("P" + std::to_string(++number), VeskItem::nameLong | VeskItem::nameShort);
      point->position.SetXYZ(p[0], p[1], p[2]);
      source.GetNetwork().AddObject(std::move(point), 1);
    }
    ASSERT_TRUE(SaveDocumentFile(source, File("net.vsk")));
  }
  const std::string saved = ReadWhole(File("net.vsk"));
  CVeskDoc* document = app->GetDocTemplate().OpenDocumentFile(File("net.vsk"));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->GetPlayGround()->lengthUnit, millimetres);
  CMainFrame& frame = *app->GetMainFrame();

  ClickUnitThen(frame, metres, Cancel);
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->CanUndo());
  // Saving again over the same file turns the check into one of bytes: a coordinate altered by
  // converting there and back would show, even where the modified flag does not.
  MenuCommand(frame, "&File", command::fileSave)->trigger();
  EXPECT_TRUE(ReadWhole(File("net.vsk")) == saved) << "Cancel leaves the document as it was";

  ClickUnitThen(frame, metres, Ok);
  ASSERT_EQ(document->GetPlayGround()->lengthUnit, metres);
  EXPECT_EQ(Positions(*document)[0], (std::array<double, 3>{2.988915, -0.000001, 98.765432}))
      << "a thousandth of a millimetre stays";
  ClickUnitThen(frame, millimetres, Ok);
  const auto back = Positions(*document);
  // Exact equality holds the conversion to thousandths of a millimetre; a plain division and
  // multiplication could leave an error in the last bits.
  EXPECT_EQ(back[0], positions[0]);
  EXPECT_EQ(back[1], positions[1]);
  // Half a thousandth of a millimetre is allowed here, as the fourth decimal of 1234.5678 need not
  // survive.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(back[2][axis], positions[2][axis], 0.0005) << axis;
}

// File > Load Parameter File of a file in metres, into the example turned to
// millimetres: the document comes back to metres, in one undo step, exactly
// as the unit radio takes it there.
TEST_F(SettingsSheetTest, AParameterFileOfAnotherUnitConvertsTheDocumentAsTheUnitRadioDoes) {
  app = Start({});
  CMainFrame& frame = *app->GetMainFrame();
  MenuCommand(frame, "&File", command::fileNew)->trigger();
  ui.expectFileDialog(VESK_EXAMPLE_INPUT);
  ImportAllWhenTheDialogShows();
  MenuCommand(frame, "&File", command::importVornFile)->trigger();
  CVeskDoc& document = *GetCurrentDocument();
  ASSERT_FALSE(document.GetNetwork().GetAllObjects().empty());
  const auto exported = [&](const std::string& name) {
    ui.expectFileDialog(File(name));
    CloseTheDialogWhenItShows();
    MenuCommand(frame, "&File", command::exportInpFile)->trigger();
    return ReadWhole(File(name));
  };
  const auto metres = Positions(document);
  const std::string parameters = File("params1.syp");
  // The parameters are stored while the document is still in metres, so loading them after the
  // change to millimetres brings in a file of the other unit.
  ui.expectFileDialog(parameters);
  MenuCommand(frame, "&File", command::storeParameterFile)->trigger();

  ClickUnitThen(frame, millimetres, Ok);
  ASSERT_EQ(document.GetPlayGround()->lengthUnit, millimetres);
  const auto inMillimetres = Positions(document);
  const std::size_t undoSteps = document.GetUndoStack().GetCount();

  ui.expectFileDialog(parameters);
  MenuCommand(frame, "&File", command::loadParameterFile)->trigger();
  EXPECT_EQ(frame.Pane(0)->text().toStdString(),
            "The document was converted from mm to m, the unit of the system parameters loaded from '" +
                parameters + "'");
  EXPECT_EQ(document.GetPlayGround()->lengthUnit, 0);
  const auto loaded = Positions(document);
  ASSERT_EQ(loaded.size(), metres.size());
  for (std::size_t i = 0; i < loaded.size(); ++i)
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(loaded[i][axis], metres[i][axis], 0.5e-6) << "a thousandth of a millimetre stays";
  // Exported before the undo, which takes the document back to millimetres. From that same state
  // the unit radio then leads to metres, and the two exports must be equal.
  const std::string loadedExport = exported("loaded.inp");

  // Loading has to add exactly one step; with more, the single undo below would stop halfway.
  ASSERT_EQ(document.GetUndoStack().GetCount(), undoSteps + 1);
  MenuCommand(frame, "&Edit", command::editUndo)->trigger();
  EXPECT_EQ(document.GetPlayGround()->lengthUnit, millimetres);
  EXPECT_EQ(Positions(document), inMillimetres);

  ClickUnitThen(frame, 0, Ok);
  EXPECT_EQ(loadedExport, exported("radio.inp"));
}

TEST_F(SettingsSheetTest, TheDisplayTabShowsTheHeadingOfEveryColumnOfItsBoundaryTable) {
  app = Start({"-n"});
  QStringList shown;
  // Opened through the View menu instead of RunSettings, so the script is queued here by hand.
  QTimer::singleShot(0, [&] {
    auto* sheet = dynamic_cast<ParamPropSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    QTabBar* tabs = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    const GridCtrl& grid = *sheet->Display()->Grid();
    for (int column = 1; column < grid.columnCount(); ++column) {
      const QTableWidgetItem* heading = grid.item(0, column);
      // Only a heading whose whole cell lies within the visible part of the grid counts; a cut one
      // is missing from the list and fails the comparison.
      if (heading && grid.viewport()->rect().contains(grid.visualItemRect(heading))) shown << heading->text();
    }
    QTest::mouseClick(sheet->CancelButton(), Qt::LeftButton);
  });
  MenuCommand(*app->GetMainFrame(), "&View", command::properties)->trigger();
  EXPECT_EQ(shown.join('|').toStdString(), "X|Y|Z") << "each heading whole in sight";
}

TEST_F(SettingsSheetTest, TheGridStoresADefaultClampedAndRefusesAZeroZoomOrRange) {
  CVeskDoc& document = DocumentWithPoints({});
  PlayGround& frame = *document.GetPlayGround();
  ui.expectMessageBox(IDOK);
  ui.expectMessageBox(IDOK);
  RunSettings([&](ParamPropSheet& sheet) {
    ShowPage(sheet, sheet.Display());
    DisplayPage& page = *sheet.Display();
    GridCtrl& grid = *page.Grid();
    const auto setCell = [&](int row, int column, const char* text) {
      grid.SetRow(row);
      grid.SetCol(column);
      grid.SetText(text);
    };
    setCell(3, 1, "9999");  // Def of X beyond Max
    ASSERT_TRUE(page.ReadGrid());
    EXPECT_EQ(frame.boundary[0].axisDefault, frame.boundary[0].axisMax);

    // Taken after the clamped default was stored, so it is the state that all the refused reads
    // below must leave alone.
    const ParameterBlock stored = frame;
    setCell(4, 2, "0");  // Zoom of Y
    EXPECT_FALSE(page.ReadGrid());
    // A valid zoom is put back so that the next refusal comes from the empty range and not from
    // the zoom.
    setCell(4, 2, "1");
    setCell(2, 3, QString::number(frame.boundary[2].axisMin).toUtf8().constData());  // Max of Z = Min
    EXPECT_FALSE(page.ReadGrid());
    setCell(2, 3, "abc");
    EXPECT_FALSE(page.ReadGrid());
    EXPECT_TRUE(static_cast<const ParameterBlock&>(frame) == stored);
    sheet.CancelButton()->click();
  });
  // Three reads are refused but two message boxes are expected, so one refusal shows none.
  EXPECT_EQ(ui.messageBoxes().size(), 2u);
}

TEST_F(SettingsSheetTest, AZeroSpanGivesTheFirstSliderStepAndTheSlidersMoveTheFrame) {
  CVeskDoc& document = DocumentWithPoints({{1, 1, 1}});
  PlayGround& frame = *document.GetPlayGround();
  // Minimum and maximum are equal, which gives a span of zero; the slider must then stand at 0,
  // and the preview must still be able to paint.
  frame.boundary[0] = {5.0, 5.0, 5.0};
  RunSettings([&](ParamPropSheet& sheet) {
    ShowPage(sheet, sheet.Display());
    DisplayPage& page = *sheet.Display();
    EXPECT_EQ(page.HorzSpanSlider()->value(), 0);
    page.Preview()->grab();
    // 11 in metres: a span of 20 mm; the vertical origin at 30: + the range.
    page.HorzSpanSlider()->setValue(11);
    EXPECT_NEAR(frame.GetHorzRange(0), 0.02, 1e-12);
    const double range = frame.GetVertRange(0);
    page.VertOriginSlider()->setValue(30);
    // At position 30 the vertical origin is range * (30 / 10 - 2), one whole range above zero, and
    // the range itself must not change.
    EXPECT_DOUBLE_EQ(frame.GetVertMin(0), range);
    EXPECT_DOUBLE_EQ(frame.GetVertRange(0), range);
    EXPECT_TRUE(page.IsModified());
    sheet.CancelButton()->click();
  });
  // The sliders wrote straight into the document's frame, so Cancel has to restore the boundary,
  // the zero span included.
  EXPECT_EQ(document.GetPlayGround()->boundary[0], (AxisRange{5.0, 5.0, 5.0}));
}

}  // namespace
}  // namespace vesk::test
