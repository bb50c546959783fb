/*
 * Tests a calculation from the network's input to the ellipses, the status text, the report and
 * the message box. Most tests call Calculate on the test's own thread; the worker's case splits it
 * into StartOnWorker, TakeInput and CalculateInput. The scripted Project logs what a run asks of
 * it and decides how the run ends, while the scripted user interface and the host record what the
 * user would see. Ellipses preset to 9.0 show whether a run wrote results into the network.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "CalcTesting.h"
#include "FakeAppHost.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/calc/FeedbackNotify.h"
#include "vesk/calc/Stopwatch.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// Two stations sighting one point, calculated on this thread through a
// scripted Project; the user interface scripted, the status bar recorded.
class CalculationTest : public ::testing::Test {
protected:
  CalculationTest()
      : s1(AddStation(network, "S1", 0, 0, 0)),
        s2(AddStation(network, "S2", 10, 0, 0)),
        p1(AddPoint(network, "P1", 5, 8, 1)) {
    AddTriplet(network, s1, p1);
    AddTriplet(network, s2, p1);
    // Three different weights, so that two settings swapped on their way to the server would show
    // in the log.
    block.weightStationLocApx = 10000.0;
    block.weightStationRotApx = 0.5;
    block.weightTargetLocApx = 1000.0;
    // No run yields 9.0, as the scripted figure for this axis is 0.004. A 9.0 found after a run
    // therefore means that its results were not applied.
    for (Object* object : {static_cast<Object*>(&s1), static_cast<Object*>(&s2),
                           static_cast<Object*>(&p1)})
      object->ellipses.major[0] = 9.0;
  }
  // A message box a test announced but the run never showed leaves its answer pending and fails
  // the test here.
  void TearDown() override { EXPECT_EQ(ui.pendingAnswers(), 0u); }

  VornAXCalcul Calcul() {
    // The factory reads `project` only when the run first needs it, so a test may put in a new
    // Project before that. Objects made without such a change share one Project.
    return VornAXCalcul([this] { return com::ComPtr<IProject>(project); });
  }
  bool Calculate(VornAXCalcul& calcul) { return calcul.Calculate(network, block, noAbort); }
  // The two steps as a worker's run takes them: the worker starts on the
  // records while this thread makes them.
  bool CalculateOnWorker(VornAXCalcul& calcul, std::vector<CalculationResult>& results) {
    // The worker waits in the record channel until TakeInput opens it. If taking the input fails,
    // TakeInput abandons the channel on its way out, so the join below still returns.
    std::thread worker([&calcul] { calcul.StartOnWorker(); });
    const std::unique_ptr<CalculationInput> input = calcul.TakeInput(network, block);
    // CalculateInput reads what StartOnWorker left in the object, without a lock, so the worker
    // must have ended first.
    worker.join();
    return calcul.CalculateInput(*input, noAbort, results);
  }
  // The calls the Project heard after its folder, which differs per object.
  std::vector<std::string> CallsAfterTheFolder() const {
    // Needs a Project that has heard at least one call; the folder is the first one an object's
    // first run makes.
    return {project->calls.begin() + 1, project->calls.end()};
  }

  ui::ScriptedUiService ui;
  ui::ServiceScope uiScope{ui};
  FakeAppHost host;
  CVeskDoc document;
  // The references below point into the document and the constructor fills the network through
  // them, so the document must stay declared before them.
  Network& network = document.GetNetwork();
  ParameterBlock& block = *document.GetPlayGround();
  Station& s1;
  Station& s2;
  Point& p1;
  com::ComPtr<ScriptedProject> project = MakeScriptedProject();
  const std::atomic<bool> noAbort{false};
};

TEST_F(CalculationTest, EachRunEmptiesTheProjectSetsErrorPropagationAndHandsOverEachItemOnce) {
  VornAXCalcul calcul = Calcul();
  ASSERT_TRUE(Calculate(calcul));
  // RemoveAll comes first, so that nothing of an earlier run is calculated again, and the settings
  // go in before the first item.
  const std::vector<std::string> settings{
      "RemoveAll", "Property istat I2 -2", "Property dim I2 3",
      "Property weightStationLocApx R8 10000", "Property weightStationRotApx R8 0.5",
      "Property weightTargetLocApx R8 1000"};
  const std::vector<std::string> items{
      "AddItem Station S1",         "AddItem Station S2",
      "AddItem Point P1",           "AddItem Distance S1 -> P1",
      "AddItem Horizontal Angle S1 -> P1", "AddItem Vertical Angle S1 -> P1",
      "AddItem Distance S2 -> P1",  "AddItem Horizontal Angle S2 -> P1",
      "AddItem Vertical Angle S2 -> P1"};
  // The folder is put before everything else, and only by an object's first run.
  std::vector<std::string> run{"Property folder BSTR " + calcul.RunFolderPath().string()};
  run.insert(run.end(), settings.begin(), settings.end());
  run.insert(run.end(), items.begin(), items.end());
  run.push_back("Calculate 2");
  EXPECT_EQ(project->calls, run);
  EXPECT_EQ(s2.ellipses.major[0], 0.004);
  // The server's angles are in radians and the network's in gon: 1.5 * 200 / pi is about 95.49.
  // The conversion rounds, hence the tolerant comparison; lengths pass unchanged and are compared
  // exactly.
  EXPECT_DOUBLE_EQ(p1.ellipses.phi[2], 1.5 * 200.0 / std::numbers::pi);
  EXPECT_EQ(p1.ellipses.sx[2], 0.0013);
  ASSERT_FALSE(host.statusMessages.empty());
  // Three ellipses: two stations and one point, with no relation in this network.
  EXPECT_EQ(host.statusMessages.back(), "Calculation finished: 3 error ellipses.");

  // The next run of the same object starts from an empty Project.
  project->calls.clear();
  ASSERT_TRUE(Calculate(calcul));
  // The object keeps its folder, so its second run repeats every call but the first.
  run.erase(run.begin());
  EXPECT_EQ(project->calls, run);
  LONG stations = 0;
  project->Filed(IDS_STATION)->get_Count(&stations);
  // Two and not four: the second run's RemoveAll took the first run's records away.
  EXPECT_EQ(stations, 2);
  // One wait cursor for each of the two runs, as both ran on the user-interface thread.
  EXPECT_EQ(ui.waitCursorsShown(), 2);
}

TEST_F(CalculationTest, AFailureOfTheServerIsShownAndFailsTheRunWithoutResults) {
  // One failure for each stage of a run: emptying the Project, its settings, its items and the
  // calculation itself.
  for (const char* failing : {"RemoveAll", "Property istat", "AddItem Point", "Calculate"}) {
    SCOPED_TRACE(failing);
    project = MakeScriptedProject();
    project->failingCall = failing;
    VornAXCalcul calcul = Calcul();
    // The answer must be queued before the run, which shows its box while Calculate is still
    // working.
    ui.expectMessageBox(IDOK);
    EXPECT_FALSE(Calculate(calcul));
    ASSERT_FALSE(ui.messageBoxes().empty());
    EXPECT_EQ(ui.messageBoxes().back().text, "Error in VornServer: boom");
    EXPECT_EQ(ui.messageBoxes().back().caption, "Vesk");
    EXPECT_EQ(ui.messageBoxes().back().type, MB_OK | MB_ICONWARNING);
    ASSERT_FALSE(host.statusMessages.empty());
    EXPECT_EQ(host.statusMessages.back(), "Calculation failed.");
    // Results are applied only after CalculateInput succeeded, so a failed run leaves the network
    // as it was.
    EXPECT_EQ(s1.ellipses.major[0], 9.0);
  }
}

// A station whose record cannot be made, as when the record class fails.
class UnexportableStation : public Station {
public:
  int ExportToItem(IBrevic*, const ParameterBlock&, int) override {
    throw com::ComError(E_FAIL, IID_IBrevic, "no record");
  }
};

TEST_F(CalculationTest, AnItemThatCannotBeExportedFailsTheRunAsTheServerWouldWithoutThrowing) {
  auto station = std::make_unique<UnexportableStation>();
  station->SetName("S3", VeskItem::nameLong | VeskItem::nameShort);
  auto& s3 = *static_cast<Station*>(network.AddObject(std::move(station), 1));
  // The sighting ties S3 into the calculation; a station without any observation would be left out
  // and its export might never be tried.
  AddTriplet(network, s3, p1);
  VornAXCalcul calcul = Calcul();
  // A worker's input is taken on the user-interface thread: its failure must
  // reach the run, not the caller.
  std::unique_ptr<CalculationInput> input;
  ASSERT_NO_THROW(input = calcul.TakeInput(network, block));
  ui.expectMessageBox(IDOK);
  std::vector<CalculationResult> results;
  EXPECT_FALSE(calcul.CalculateInput(*input, noAbort, results));
  EXPECT_TRUE(results.empty());
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "Error in VornServer: no record");
  ASSERT_FALSE(host.statusMessages.empty());
  EXPECT_EQ(host.statusMessages.back(), "Calculation failed.");
  // Without a worker the server is first spoken to in CalculateInput, which rethrows the input's
  // failure before that. Not even RemoveAll is called.
  EXPECT_TRUE(project->calls.empty()) << "nothing reaches the server";
  EXPECT_EQ(s1.ellipses.major[0], 9.0);
}

// A worker files the records while this thread makes them and runs the
// server once they are complete, before the input is handed over: the server
// hears what a run on one thread tells it, and a failure of either side ends
// the run with its message.
TEST_F(CalculationTest, AWorkerFilesTheRecordsAsTheyAreMadeAndTellsTheServerWhatOneThreadWould) {
  VornAXCalcul here = Calcul();
  ASSERT_TRUE(Calculate(here));
  // Taken without the folder line, since each object has a folder of its own and the two runs
  // could never match there.
  const std::vector<std::string> oneThread = CallsAfterTheFolder();
  // The empty text stands for a run without a failure.
  for (const char* failing : {"", "AddItem Point"}) {
    SCOPED_TRACE(failing);
    project = MakeScriptedProject();
    project->failingCall = failing;
    VornAXCalcul calcul = Calcul();
    std::vector<CalculationResult> results;
    if (*failing == '\0') {
      EXPECT_TRUE(CalculateOnWorker(calcul, results));
      EXPECT_EQ(CallsAfterTheFolder(), oneThread);
      // One result each for S1, S2 and P1. They are only returned here; Calculate would also apply
      // them to the network.
      EXPECT_EQ(results.size(), 3u);
      continue;
    }
    ui.expectMessageBox(IDOK);
    EXPECT_FALSE(CalculateOnWorker(calcul, results));
    ASSERT_FALSE(ui.messageBoxes().empty());
    EXPECT_EQ(ui.messageBoxes().back().text, "Error in VornServer: boom");
    // The worker stops at the item the server refused, so nothing is filed after it, though this
    // thread may go on making records.
    EXPECT_EQ(project->calls.back(), "AddItem Point P1");
    EXPECT_TRUE(results.empty());
  }

  auto station = std::make_unique<UnexportableStation>();
  station->SetName("S3", VeskItem::nameLong | VeskItem::nameShort);
  // Added only after the loop, because this station makes every later run fail.
  AddTriplet(network, *network.AddObject(std::move(station), 1), p1);
  project = MakeScriptedProject();
  VornAXCalcul calcul = Calcul();
  ui.expectMessageBox(IDOK);
  std::vector<CalculationResult> results;
  EXPECT_FALSE(CalculateOnWorker(calcul, results));
  EXPECT_EQ(ui.messageBoxes().back().text, "Error in VornServer: no record");
  // How many records the worker filed before the export failed depends on timing, so only the
  // missing Calculate can be relied on.
  EXPECT_EQ(std::count(project->calls.begin(), project->calls.end(), "Calculate 2"), 0)
      << "records left incomplete are not calculated";
  EXPECT_TRUE(results.empty());
}

TEST_F(CalculationTest, AProjectThatCannotBeMadeFailsTheFirstRunWithItsReason) {
  // The constructor just stores the factory. It is called in the first run, so its exception ends
  // up in that run's message box and not with whoever makes the object.
  VornAXCalcul calcul([]() -> com::ComPtr<IProject> {
    throw com::ComError(REGDB_E_CLASSNOTREG, IID_IProject, "no adjustment server");
  });
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(calcul.Calculate(network, block, noAbort));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "Error in VornServer: no adjustment server");
}

TEST_F(CalculationTest, ARunTheEngineRefusesPutsItsReasonInTheStatusBarAndKeepsTheEllipses) {
  const struct {
    std::vector<std::string> lines;
    std::string said;
  } cases[] = {
      {{}, "Calculation failed: the engine returned -5."},
      // The reason is the engine's last line but a stage's "Stop in", without
      // the engine routine's name.
      {{"checkm: Must deselect distance between S1 and P8",
        "chk_input: distance 0 from S1 to P1: the distance is 0; it must be positive",
        "fill_vorn: Stop in chk_input"},
       "Calculation failed: distance 0 from S1 to P1: the distance is 0; it must be positive "
       "(engine code -5)."},
      {{"\ndatumcheck: Not enough observations for P1"},
       "Calculation failed: Not enough observations for P1 (engine code -5)."},
      {{"fill_vorn: Stop in verif"}, "Calculation failed: Stop in verif (engine code -5)."},
      // A solver's account of a singular system is put in a surveyor's words,
      // never a progress line that came before it.
      {{"Start inversion...", "singular normal equations: Problem with routine cmat at line 4"},
       "Calculation failed: the normal equations are singular: the datum or some point is not "
       "determined by the observations and weights given (engine code -5)."},
  };
  for (const auto& c : cases) {
    // Firing from inside the calculation is how the engine's lines reach the run: lines that came
    // before it are thrown away at its start.
    project->onCalculate = [&]() -> SHORT {
      for (const std::string& line : c.lines) project->Fire(line);
      return -5;
    };
    VornAXCalcul calcul = Calcul();
    // No message box is announced, as a refusal is no exception: the run returns false and tells
    // its reason in the status bar and the report.
    EXPECT_FALSE(Calculate(calcul));
    ASSERT_FALSE(host.statusMessages.empty());
    EXPECT_EQ(host.statusMessages.back(), c.said);
    const CalculationDetails details = CurrentCalculationDetails();
    EXPECT_FALSE(details.report.succeeded);
    EXPECT_EQ(details.report.summary, c.said);
    // The report keeps the lines as the engine sent them, with line breaks and routine names.
    EXPECT_EQ(details.report.engineLines, c.lines);
    EXPECT_EQ(s1.ellipses.major[0], 9.0);
  }
}

TEST_F(CalculationTest, EllipsesTooThinForTheirMinorAxisAreNamedWithTheViewTheyAreDrawnIn) {
  const struct {
    std::vector<std::string> lines;
    std::string said;
    std::vector<std::string> sentences;
  } cases[] = {
      {{"minor axis untold: P1 in plane 12"},
       "1 ellipse too thin to tell its minor axis; 3 error ellipses.",
       {"Calculation finished: 3 error ellipses.",
        "The error ellipse of P1 in the plan view is too thin for the calculation to tell its minor "
        "axis: it is shown as 0."}},
      {{"minor axis untold: P1 in plane 13", "minor axis untold: relation S1 -> P1 in plane 23"},
       "2 ellipses too thin to tell their minor axes; 3 error ellipses.",
       {"Calculation finished: 3 error ellipses.",
        "2 error ellipses are too thin for the calculation to tell their minor axes: they are shown as "
        "0."}},
  };
  for (const auto& c : cases) {
    project->onCalculate = [&]() -> SHORT {
      for (const std::string& line : c.lines) project->Fire(line);
      // Code 0, so the run succeeds and the thin ellipses are a remark on it, not a failure.
      return 0;
    };
    VornAXCalcul calcul = Calcul();
    ASSERT_TRUE(Calculate(calcul));
    const CalculationReport report = CurrentCalculationDetails().report;
    EXPECT_EQ(report.summary, c.said);
    EXPECT_EQ(report.sentences, c.sentences);
    EXPECT_EQ(report.lists.front(), "Too thin to tell the minor axis, shown as 0:");
  }
  // Still the report of the last case, the one with two thin ellipses.
  const CalculationReport report = CurrentCalculationDetails().report;
  EXPECT_EQ(report.lists, (std::vector<std::string>{"Too thin to tell the minor axis, shown as 0:",
                                                    "    P1 in the side view",
                                                    "    relation S1 -> P1 in the end view"}));
}

TEST_F(CalculationTest, ResultsThatDoNotMatchTheItemsFailTheRunWithAMessage) {
  // The server drops the point's record, as a refusal would.
  project->onCalculate = [this]() -> SHORT {
    // This runs before the scripted Calculate hands out its figures, so the stations still get
    // ellipses while the point has no record left.
    project->Filed(IDS_POINT)->RemoveAll();
    return 0;
  };
  VornAXCalcul calcul = Calcul();
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(Calculate(calcul));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text,
            "Error in VornServer: The server returned 0 Point records for 1 in the calculation.");
  // One mismatch fails the run as a whole, before any result is applied.
  EXPECT_EQ(p1.ellipses.major[0], 9.0);
}

TEST_F(CalculationTest, AnAbortTakesEffectAfterTheServerSucceededAndLeavesTheEllipses) {
  std::atomic<bool> abort{false};
  project->onCalculate = [&abort]() -> SHORT {
    // Set while the server is calculating, so the run notices it only when it checks after the
    // server's answer.
    abort = true;
    return 0;
  };
  VornAXCalcul calcul = Calcul();
  // The abort passes CalculateInput's handler for failures and reaches the caller, so no message
  // box is announced.
  EXPECT_THROW(calcul.Calculate(network, block, abort), CalculationAborted);
  EXPECT_EQ(s1.ellipses.major[0], 9.0);

  // A run the engine refuses ends as failed, not as aborted.
  project->onCalculate = [&abort]() -> SHORT { return -3; };
  // `abort` is still set from the run above. It is checked only after a code of 0, so -3 gives a
  // plain false.
  EXPECT_FALSE(calcul.Calculate(network, block, abort));
}

TEST_F(CalculationTest, EachObjectRunsInAFolderOfItsOwnThatGoesWithIt) {
  std::filesystem::path first;
  {
    VornAXCalcul calcul = Calcul();
    ASSERT_TRUE(Calculate(calcul));
    first = calcul.RunFolderPath();
    EXPECT_TRUE(std::filesystem::is_directory(first));
    // Checked before the second object runs, which puts its own folder into the same Project.
    EXPECT_EQ(project->folder, first.string());
    VornAXCalcul other = Calcul();
    ASSERT_TRUE(Calculate(other));
    EXPECT_NE(other.RunFolderPath(), first);
    // An object that has not run yet has no folder and gives an empty path.
    EXPECT_EQ(Calcul().RunFolderPath(), std::filesystem::path());
  }
  // The folder is removed with its object at the end of the block above.
  EXPECT_FALSE(std::filesystem::exists(first));
}

TEST_F(CalculationTest, FeedbackLinesOfThisThreadReplaceTheStatusBarMessageAtOnce) {
  FeedbackNotify sink(static_cast<IProject*>(project.get()));
  ASSERT_TRUE(sink.IsConnected());
  project->Fire("abc");
  ASSERT_FALSE(host.statusMessages.empty());
  EXPECT_EQ(host.statusMessages.back(), "abc");
  // An empty line is shown as well and so clears the message before it.
  project->Fire("");
  EXPECT_EQ(host.statusMessages.back(), "");
  EXPECT_FALSE(FeedbackNotify(nullptr).IsConnected());
}

TEST(StopwatchTest, MarksOnlyInTestMode) {
  // Made outside test mode, where even the constructor's mark of slot 0 does nothing.
  const Stopwatch idle;
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(idle.Slot(slot), Stopwatch::unset);
  // Must come before the stopwatch is made, because the constructor takes the start time that
  // later marks are measured from.
  SetTestMode(true);
  Stopwatch timed;
  timed.Mark(1);
  // Slots run from 0 to 3; any other is ignored and must not write outside the array.
  timed.Mark(7);
  // The mode is global, so it is reset for the tests that follow; slots already marked can still
  // be read.
  SetTestMode(false);
  EXPECT_NE(timed.Slot(0), Stopwatch::unset);
  // Slot 1 holds the milliseconds since slot 0. An unmarked slot reads as -1, which is 4294967295
  // unsigned, so staying below 60000 also proves that the mark was made.
  EXPECT_LT(timed.Slot(1), 60000u);
  EXPECT_EQ(timed.Slot(2), Stopwatch::unset);
}

}  // namespace
}  // namespace vesk::test
