// What the user is told of a calculation, on small networks through the real
// main window and the adjustment server: the status line at its end and the
// details window of the Test toolbar's "Calculation information".

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DetailsWindow.h"
#include "vesk/app/MainFrame.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using namespace command;

const std::string header = "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n     TASK = \n     DATE = \n\n";
// Two stations held with their rotations.
const std::string heldStations =
    "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n";

class CalculationDetailsTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // Test mode: the Test toolbar holds "Calculation information".
    app = StartWithTheServer({"-n", "-t"});
    ASSERT_TRUE(app);
  }
  void TearDown() override {
    QuitWithTheServer(app);
    // Calculation information leaves later calculations on this thread.
    *CVeskDoc::GetThreadedCalculation() = 1;
    AppTest::TearDown();
  }

  CMainFrame& Frame() { return *app->GetMainFrame(); }
  CVeskDoc& Doc() { return Frame().ActiveFrame()->Document(); }
  std::string StatusText() { return Frame().Pane(0)->text().toStdString(); }

  // File > Import > Vorn File on an input file of the text; the import
  // dialog's messages go to `messages` when given.
  void Import(const std::string& text, std::vector<std::string>* messages = nullptr) {
    const std::string path = File("network.inp");
    std::ofstream(path) << header << text;
    ui.expectFileDialog(path);
    ImportAllWhenTheDialogShows(messages);
    ASSERT_TRUE(Frame().Router().Execute(importVornFile));
  }
  // Insert > Calculate, then events until the calculation's end was told.
  void Calculate() {
    const std::uint64_t before = CurrentCalculationDetails().reportCount;
    Frame().Router().Action(calculate)->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] {
      return CurrentCalculationDetails().reportCount > before && !Doc().IsCalculating();
    }));
    QApplication::processEvents();
  }
  // A click on the Test toolbar's "Calculation information"; the lines its
  // window shows.
  std::vector<std::string> ShowDetails() {
    QToolButton* button = nullptr;
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
      if (auto* found = qobject_cast<QToolButton*>(bar->widgetForAction(Frame().Router().Action(calculationInfo))))
        button = found;
    EXPECT_NE(button, nullptr);
    if (!button) return {};
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    DetailsWindow* window = app->GetDetailsWindow().Window();
    EXPECT_TRUE(window && window->isVisible());
    if (!window) return {};
    std::vector<std::string> lines;
    for (const QString& line : window->Lines()) lines.push_back(line.toStdString());
    return lines;
  }
  static bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::unique_ptr<CVeskApp> app;
};

TEST_F(CalculationDetailsTest, EachEndIsToldInTheStatusLineAndTheDetailsWindow) {
  const struct {
    const char* what;
    std::string network;
    std::string said;
    // Lines the details window shows besides the status line's sentences.
    std::vector<std::string> details;
  } cases[] = {
      {"a point seen once",
       heldStations + "Object Points\nP1 5 5 1\n\nP9 5 -5 1\n\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
                      "S1 P9 350 90 3e-04 3e-04\nEND\n",
       "Calculation failed: Not enough observations for P9 (engine code -3).",
       {"    datumcheck: Not enough observations for P9"}},
      {"a negative distance",
       heldStations + "Object Points\nP1 5 5 1\n\nEND\n\nDistances\nS1 P1 -7.1 3e-05\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n",
       "Calculation failed: distance 0 from S1 to P1: the distance is -7.1; it must be positive "
       "(engine code -1).",
       {"    fill_vorn: Stop in chk_input"}},
      {"two weighted points as the datum",
       "Theodolite Stations\nS1 0 0 0 0f 0f 0\n\nS2 10 0 0 0f 0f 0\n\nEND\n\n"
       "Object Points\nP1 5w 5w 1w\n\nP2 5w -5w 1w\n\nP3 2 3 1\n\nP4 8 -3 2\n\nEND\n\n"
       "Distances\nS1 P1 7.1 3e-05\nS2 P1 7.1 3e-05\nS1 P2 7.1 3e-05\nS2 P2 7.1 3e-05\n"
       "S1 P3 3.7 3e-05\nS2 P3 8.6 3e-05\nS1 P4 8.8 3e-05\nS2 P4 3.8 3e-05\nEND\n\n"
       "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
       "S1 P2 350 90 3e-04 3e-04\nS2 P2 250 90 3e-04 3e-04\nS1 P3 60 80 3e-04 3e-04\n"
       "S2 P3 180 90 3e-04 3e-04\nS1 P4 370 80 3e-04 3e-04\nS2 P4 280 80 3e-04 3e-04\nEND\n",
       "Calculation finished: 6 error ellipses. The datum was completed as a free network: no "
       "coordinate or orientation is fixed and 6 values are weighted, fewer than the 7 a weighted "
       "datum needs; 4 datum parameters complete it.",
       {"number of datum parameters           4"}},
      {"standard deviations of 0, a point without observation and a vertical sight",
       heldStations + "Object Points\nP1 5 5 1\n\nP2 5 -5 1\n\nUP 0 0 10\n\nP7 3 3 3\n\nEND\n\n"
                      "Distances\nS1 P1 7.1 0\nS2 UP 14.1 3e-05\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 0\n"
                      "S1 P2 350 90 3e-04 3e-04\nS2 P2 250 90 3e-04 3e-04\n"
                      "S1 UP 0 0 3e-04 3e-04\nS2 UP 200 50 3e-04 3e-04\nEND\n",
       "Calculation finished: 5 error ellipses. 2 observations with standard deviation 0 weighted "
       "as 1e-8. Point P7 has no observation and was left out. 2 readings of vertical sights were "
       "left out.",
       {"Weighted as 1e-8, standard deviation 0:", "    distance S1 -> P1",
        "    vertical angle S2 -> P1", "Left out, without observations:", "    Point P7",
        "Left out by the engine:",
        "    horizontal direction from S1 to UP: the sight has no horizontal extent",
        "    vertical angle from S1 to UP: the sight goes straight up or down"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Frame().Router().Execute(fileNew));
    Import(c.network);
    Calculate();
    EXPECT_EQ(StatusText(), c.said);
    const std::vector<std::string> lines = ShowDetails();
    ASSERT_FALSE(lines.empty());
    // The status line's sentences open the details, one a line; the engine's
    // messages and its listing follow.
    for (std::size_t start = 0, end = 0; start < c.said.size(); start = end + 2) {
      end = std::min(c.said.find(". ", start), c.said.size() - 1);
      EXPECT_TRUE(Holds(lines, c.said.substr(start, end + 1 - start))) << c.said.substr(start);
    }
    EXPECT_EQ(lines.front(), c.said.substr(0, std::min(c.said.find(". "), c.said.size() - 1) + 1));
    EXPECT_TRUE(Holds(lines, "The engine's messages:"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("The engine's listing, ") && line.ends_with("Vorn.out:");
    }));
    for (const std::string& line : c.details) EXPECT_TRUE(Holds(lines, line)) << line;
    app->GetDetailsWindow().Window()->close();
  }
}

TEST_F(CalculationDetailsTest, ANegativeStandardDeviationIsRefusedOnImportAndTheRestCalculates) {
  std::vector<std::string> messages;
  Import(heldStations + "Object Points\nP1 5 5 1\n\nEND\n\nDistances\nS1 P1 7.1 -3e-05\nEND\n\n"
                        "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n",
         &messages);
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
    return message.starts_with("Line ") && message.find(": 'S1 P1 7.1 -3e-05") != std::string::npos &&
           message.ends_with("The standard deviation -3e-05 is negative: it must be 0 or more");
  })) << ::testing::PrintToString(messages);
  EXPECT_TRUE(Doc().GetNetwork().GetDistances().empty());
  Calculate();
  EXPECT_EQ(StatusText(), "Calculation finished: 3 error ellipses.");
  EXPECT_TRUE(Holds(ShowDetails(), "Calculation finished: 3 error ellipses."));
}

TEST_F(CalculationDetailsTest, ANegativeStandardDeviationOfAnOlderFileFailsTheRunNamingItsReading) {
  // Sheets and importers refuse one now; a file written before may hold one.
  const std::string path = File("older.vsk");
  {
    Import(heldStations + "Object Points\nP1 5 5 1\n\nEND\n\n"
                          "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n");
    Network& network = Doc().GetNetwork();
    auto* direction = static_cast<Observation*>(network.GetAllObservations().back());
    direction->GetComponent(Measurement::kindVerticalAngle)->SetStdDev(-0.0003, *GetParameterBlock(&Doc()));
    ASSERT_TRUE(SaveDocumentFile(Doc(), path));
  }
  ui.expectFileDialog(path);
  ASSERT_TRUE(Frame().Router().Execute(fileOpen));
  Calculate();
  const std::string said =
      "Calculation failed: vertical angle 1 from S2 to P1: the standard deviation is -0.0003; it "
      "must not be negative (engine code -1).";
  EXPECT_EQ(StatusText(), said);
  EXPECT_TRUE(Holds(ShowDetails(), said));
}

TEST_F(CalculationDetailsTest, CalculationInformationTakesNoSnapshotAndLeavesNoUndoStep) {
  Import(heldStations + "Object Points\nP1 5 5 1\n\nEND\n\n"
                        "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n");
  QAction* undo = Frame().Router().Action(editUndo);
  Frame().Router().UpdateCommands();
  ASSERT_TRUE(undo->isEnabled());
  const std::size_t steps = Doc().GetUndoStack().GetCount();
  const std::vector<std::string> lines = ShowDetails();
  EXPECT_TRUE(Holds(lines, "Calculation finished: 3 error ellipses."));
  Frame().Router().UpdateCommands();
  EXPECT_EQ(Doc().GetUndoStack().GetCount(), steps);
  EXPECT_EQ(Doc().GetRedoStack().GetCount(), 0u);
  // The one step there is still takes back the import.
  undo->trigger();
  EXPECT_TRUE(Doc().GetNetwork().GetAllObjects().empty());
}

}  // namespace
}  // namespace vesk::test
