// What the user is told of a calculation, on small networks through the real
// main window and the adjustment server: the status line at its end, its
// tooltip, and the Calculation information window a double click on it opens.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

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
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

const std::string header = "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n     TASK = \n     DATE = \n\n";
// Two stations held with their rotations.
const std::string heldStations =
    "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n";
// Two points weighted, two free, both stations free: the engine completes the
// datum as a free network.
const std::string freeNetwork =
    "Theodolite Stations\nS1 0 0 0 0f 0f 0\n\nS2 10 0 0 0f 0f 0\n\nEND\n\n"
    "Object Points\nP1 5w 5w 1w\n\nP2 5w -5w 1w\n\nP3 2 3 1\n\nP4 8 -3 2\n\nEND\n\n"
    "Distances\nS1 P1 7.1 3e-05\nS2 P1 7.1 3e-05\nS1 P2 7.1 3e-05\nS2 P2 7.1 3e-05\n"
    "S1 P3 3.7 3e-05\nS2 P3 8.6 3e-05\nS1 P4 8.8 3e-05\nS2 P4 3.8 3e-05\nEND\n\n"
    "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
    "S1 P2 350 90 3e-04 3e-04\nS2 P2 250 90 3e-04 3e-04\nS1 P3 60 80 3e-04 3e-04\n"
    "S2 P3 180 90 3e-04 3e-04\nS1 P4 370 80 3e-04 3e-04\nS2 P4 280 80 3e-04 3e-04\nEND\n";
const std::string freeNetworkSaid =
    "The datum was completed as a free network: no coordinate or orientation is fixed and 6 values "
    "are weighted, fewer than the 7 a weighted datum needs; 4 datum parameters complete it.";

class CalculationDetailsTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // No test mode: the details are reached from the status line.
    app = StartWithTheServer({"-n"});
    ASSERT_TRUE(app);
  }
  void TearDown() override {
    QuitWithTheServer(app);
    AppTest::TearDown();
  }

  CMainFrame& Frame() { return *app->GetMainFrame(); }
  CVeskDoc& Doc() { return Frame().ActiveFrame()->Document(); }
  QLabel& StatusPane() { return *Frame().Pane(0); }
  std::string StatusText() { return StatusPane().text().toStdString(); }
  std::string StatusTip() { return StatusPane().toolTip().toStdString(); }

  // File > Import > Vorn File on an input file of the text; the import
  // dialog's messages go to `messages` when given.
  void Import(const std::string& text, std::vector<std::string>* messages = nullptr) {
    const std::string path = File("network.inp");
    std::ofstream(path) << header << text;
    ui.expectFileDialog(path);
    ImportAllWhenTheDialogShows(messages);
    ASSERT_TRUE(Frame().Router().Execute(importVornFile));
  }
  // Events until the calculation's end was told.
  void AwaitTheEnd(std::uint64_t reportsBefore) {
    ASSERT_TRUE(ProcessEventsUntil([&] {
      return CurrentCalculationDetails().reportCount > reportsBefore && !Doc().IsCalculating();
    }));
    QApplication::processEvents();
  }
  // Insert > Calculate, then events until the calculation's end was told.
  void Calculate() {
    const std::uint64_t before = CurrentCalculationDetails().reportCount;
    Frame().Router().Action(calculate)->trigger();
    AwaitTheEnd(before);
  }
  // A double click on the status line; the lines the window it opens shows.
  std::vector<std::string> ShowDetails() {
    QTest::mouseDClick(&StatusPane(), Qt::LeftButton);
    QApplication::processEvents();
    DetailsWindow* window = app->GetDetailsWindow().Window();
    EXPECT_TRUE(window && window->isVisible());
    if (!window) return {};
    std::vector<std::string> lines;
    for (const QString& line : window->Lines()) lines.push_back(line.toStdString());
    return lines;
  }
  void CloseDetails() {
    if (DetailsWindow* window = app->GetDetailsWindow().Window()) window->close();
  }
  static bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  std::unique_ptr<CVeskApp> app;
};

TEST_F(CalculationDetailsTest, EachEndIsToldInTheStatusLineItsTooltipAndTheDetailsWindow) {
  const struct {
    const char* what;
    std::string network;
    // The status line; then every sentence, as the tooltip and the details
    // window give them.
    std::string said;
    std::vector<std::string> sentences;
    // Lines the details window shows besides the sentences.
    std::vector<std::string> details;
  } cases[] = {
      {"a point seen once",
       heldStations + "Object Points\nP1 5 5 1\n\nP9 5 -5 1\n\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
                      "S1 P9 350 90 3e-04 3e-04\nEND\n",
       "Calculation failed: Not enough observations for P9 (engine code -3).",
       {"Calculation failed: Not enough observations for P9 (engine code -3)."},
       {"    datumcheck: Not enough observations for P9"}},
      {"a negative distance",
       heldStations + "Object Points\nP1 5 5 1\n\nEND\n\nDistances\nS1 P1 -7.1 3e-05\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n",
       "Calculation failed: distance 0 from S1 to P1: the distance is -7.1; it must be positive "
       "(engine code -1).",
       {"Calculation failed: distance 0 from S1 to P1: the distance is -7.1; it must be positive "
        "(engine code -1)."},
       {"    fill_vorn: Stop in chk_input"}},
      {"stations and a point without observations",
       heldStations + "Object Points\nP1 5 5 1\n\nEND\n",
       "Calculation failed: no observations: the calculation holds no distance, height difference "
       "or direction between its stations and points (engine code -1).",
       {"Calculation failed: no observations: the calculation holds no distance, height difference "
        "or direction between its stations and points (engine code -1)."},
       {"    fill_vorn: Stop in verif"}},
      {"a point sighted from both stations along their line",
       heldStations + "Object Points\nP1 20 0 0\n\nEND\n\n"
                      "Observations\nS1 P1 0 100 3e-04 3e-04\nS2 P1 0 100 3e-04 3e-04\nEND\n",
       "Calculation failed: the normal equations are singular: the datum or some point is not "
       "determined by the observations and weights given (engine code -5).",
       {"Calculation failed: the normal equations are singular: the datum or some point is not "
        "determined by the observations and weights given (engine code -5)."},
       {"    Start inversion..."}},
      {"two weighted points as the datum", freeNetwork,
       "Free network datum: ellipses not those of the datum set; 6 error ellipses.",
       {"Calculation finished: 6 error ellipses.", freeNetworkSaid},
       {"number of datum parameters           4"}},
      {"standard deviations of 0, a point without observation and a vertical sight",
       heldStations + "Object Points\nP1 5 5 1\n\nP2 5 -5 1\n\nUP 0 0 10\n\nP7 3 3 3\n\nEND\n\n"
                      "Distances\nS1 P1 7.1 0\nS2 UP 14.1 3e-05\nEND\n\n"
                      "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 0\n"
                      "S1 P2 350 90 3e-04 3e-04\nS2 P2 250 90 3e-04 3e-04\n"
                      "S1 UP 0 0 3e-04 3e-04\nS2 UP 200 50 3e-04 3e-04\nEND\n",
       "2 standard deviations below 1e-7 weighted as 1e-8; 3 error ellipses; 2 more in the details.",
       {"Calculation finished: 3 error ellipses.",
        "2 standard deviations are below 1e-7 m or rad and are weighted as 1e-8 m or rad.",
        "Point P7 has no observation and was left out.",
        "2 readings of vertical sights were left out."},
       {"Weighted as 1e-8 m or rad, below 1e-7 m or rad:",
        "    distance S1 -> P1: 0 m, below 1e-7 m, weighted as 1e-8 m",
        "    vertical angle S2 -> P1: 0 gon, below 1e-7 rad, weighted as 1e-8 rad",
        "Left out, without observations:", "    Point P7", "Left out by the engine:",
        "    horizontal direction from S1 to UP: the sight has no horizontal extent",
        "    vertical angle from S1 to UP: the sight goes straight up or down"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Frame().Router().Execute(fileNew));
    Import(c.network);
    Calculate();
    EXPECT_EQ(StatusText(), c.said);
    std::string whole;
    for (const std::string& sentence : c.sentences) whole += sentence + "\n";
    EXPECT_EQ(StatusTip(), whole + "Double-click for the calculation information.");
    const std::vector<std::string> lines = ShowDetails();
    ASSERT_FALSE(lines.empty());
    // The sentences open the details, one a line; the engine's messages and
    // its listing follow.
    EXPECT_TRUE(std::equal(c.sentences.begin(), c.sentences.end(), lines.begin())) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Holds(lines, "The engine's messages:"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("The engine's listing, ") && line.ends_with("Vorn.out:");
    }));
    for (const std::string& line : c.details) EXPECT_TRUE(Holds(lines, line)) << line;
    // Each reading the engine left out is told once, however many passes
    // left it out.
    for (const std::string& line : lines) {
      if (line.starts_with("    left out: ")) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
      }
    }
    CloseDetails();
  }
}

TEST_F(CalculationDetailsTest, StandardDeviationsTheEngineReplacesAreNamedWithTheirValuesByTheEnginesRule) {
  // Angles are tested in radians: 3e-6 gon is below 1e-7 rad, 7e-6 gon is
  // not; lengths as they are: 2e-8 m is below 1e-7 m.
  Import(heldStations + "Object Points\nP1 5 5 1\n\nP2 5 -5 1\n\nEND\n\n"
                        "Distances\nS1 P1 7.1 2e-08\nS2 P2 7.1 3e-05\nEND\n\n"
                        "Observations\nS1 P1 50 90 3e-06 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
                        "S1 P2 350 90 7e-06 3e-04\nS2 P2 250 90 3e-04 3e-04\nEND\n");
  Calculate();
  EXPECT_EQ(StatusText(), "2 standard deviations below 1e-7 weighted as 1e-8; 2 error ellipses.");
  const std::vector<std::string> lines = ShowDetails();
  EXPECT_TRUE(Holds(lines, "2 standard deviations are below 1e-7 m or rad and are weighted as 1e-8 m or rad."));
  EXPECT_TRUE(Holds(lines, "    distance S1 -> P1: 0.00000002 m, below 1e-7 m, weighted as 1e-8 m"));
  EXPECT_TRUE(Holds(lines, "    horizontal angle S1 -> P1: 0.000003 gon, below 1e-7 rad, weighted as 1e-8 rad"));
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("S1 -> P2") != std::string::npos; }));
  CloseDetails();

  // One alone is named in the sentence itself.
  ASSERT_TRUE(Frame().Router().Execute(fileNew));
  Import(heldStations + "Object Points\nP1 5 5 1\n\nEND\n\n"
                        "Observations\nS1 P1 50 90 3e-04 3e-06\nS2 P1 150 90 3e-04 3e-04\nEND\n");
  Calculate();
  EXPECT_EQ(StatusText(), "1 standard deviation below 1e-7 weighted as 1e-8; 1 error ellipse.");
  EXPECT_TRUE(Contains(StatusTip(), "The vertical angle S1 -> P1 has standard deviation 0.000003 gon, below "
                                    "1e-7 rad: it is weighted as 1e-8 rad."));
}

TEST_F(CalculationDetailsTest, WeightsTheEngineReplacesAreNamedWithTheCoordinatesTheyWeigh) {
  Import(freeNetwork);
  // The weight of weighted coordinates, as the Standard deviations page's
  // Weights set it: below what the engine divides by.
  GetParameterBlock(&Doc())->weightStationLocApx = 5e-8;
  Calculate();
  EXPECT_EQ(StatusText(), "Free network datum: ellipses not those of the datum set; 6 error ellipses; 1 more in "
                          "the details.");
  const std::vector<std::string> lines = ShowDetails();
  EXPECT_TRUE(Holds(lines, "6 standard deviations are below 1e-7 m and are weighted as 1e-8 m."))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(Holds(lines, "Weighted as 1e-8 m, below 1e-7 m:"));
  for (const char* point : {"P1", "P2"})
    for (const char* axis : {"X", "Y", "Z"})
      EXPECT_TRUE(Holds(lines, std::string("    weighted ") + axis + " of Point " + point +
                                   ": 0.00000005 m, below 1e-7 m, weighted as 1e-8 m"))
          << axis << " " << point;
}

TEST_F(CalculationDetailsTest, TheWarningLeadsTheStatusLineAndFitsAWindowOf1024Pixels) {
  Frame().showNormal();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  // The opening width on a screen of 1024 pixels; shown first, since the
  // test's smaller screen would take the window back onto it.
  Frame().resize(1024, 720);
  QApplication::processEvents();
  Import(freeNetwork);
  Calculate();
  const std::string warning = "Free network datum: ellipses not those of the datum set";
  EXPECT_EQ(StatusText(), warning + "; 6 error ellipses.");
  EXPECT_LE(StatusPane().fontMetrics().horizontalAdvance(QString::fromStdString(warning)),
            StatusPane().contentsRect().width());
  // The whole sentence is in the tooltip and the details.
  EXPECT_TRUE(Contains(StatusTip(), freeNetworkSaid));
  EXPECT_TRUE(Holds(ShowDetails(), freeNetworkSaid));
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
  // The held stations have no ellipse.
  EXPECT_EQ(StatusText(), "Calculation finished: 1 error ellipse.");
  EXPECT_TRUE(Holds(ShowDetails(), "Calculation finished: 1 error ellipse."));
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

// A network of `points` points in rows, each sighted from three held stations.
std::string LargeNetwork(int points) {
  std::string text = "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 1000f 0f 0f 0f 0f 0f\n\n"
                     "S3 500f 800f 0f 0f 0f 0f\n\nEND\n\nObject Points\n";
  for (int i = 0; i < points; ++i)
    text += "P" + std::to_string(i) + " " + std::to_string(100 + 10 * (i % 80)) + " " +
            std::to_string(100 + 10 * (i / 80)) + " " + std::to_string(1 + i % 3) + "\n\n";
  text += "END\n\nObservations\n";
  for (int i = 0; i < points; ++i)
    for (const char* station : {"S1", "S2", "S3"})
      text += std::string(station) + " P" + std::to_string(i) + " 100 99 3e-04 3e-04\n";
  return text + "END\n";
}

TEST_F(CalculationDetailsTest, TheDetailsCalculateNothingAndLaterEditsStillCalculateBesideTheWindow) {
  Import(LargeNetwork(2000));
  Calculate();
  const std::uint64_t reports = CurrentCalculationDetails().reportCount;
  const std::size_t steps = Doc().GetUndoStack().GetCount();
  // Calculation information, as the Test toolbar's button gives it.
  ASSERT_TRUE(Frame().Router().Execute(calculationInfo));
  QApplication::processEvents();
  DetailsWindow* window = app->GetDetailsWindow().Window();
  ASSERT_TRUE(window && window->isVisible());
  EXPECT_TRUE(window->Lines().contains("Calculation finished: 2000 error ellipses."));
  // A look at the details calculated nothing and left no step to undo.
  EXPECT_EQ(CurrentCalculationDetails().reportCount, reports);
  EXPECT_FALSE(Doc().IsCalculating());
  EXPECT_EQ(Doc().GetUndoStack().GetCount(), steps);

  // A point placed in the plan view: the network is calculated again, on a
  // worker, while the window stays free.
  ASSERT_TRUE(Frame().Router().Execute(newPoint));
  auto& view = *dynamic_cast<CVeskView*>(Frame().ActiveFrame()->ActiveView());
  const std::size_t objects = Doc().GetNetwork().GetAllObjects().size();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewport()->rect().center());
  ASSERT_EQ(Doc().GetNetwork().GetAllObjects().size(), objects + 1);
  EXPECT_TRUE(Doc().IsCalculating());
  EXPECT_EQ(CurrentCalculationDetails().reportCount, reports);
  AwaitTheEnd(reports);
  EXPECT_EQ(StatusText(), "Point Point1 left out: no observation; 2000 error ellipses.");
}

}  // namespace
}  // namespace vesk::test
