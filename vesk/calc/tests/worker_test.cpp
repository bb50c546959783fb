#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "CalcTesting.h"
#include "FakeAppHost.h"
#include "shared/ItemTypes.h"
#include "ui/GuiThread.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// A plan view that records each end of a calculation and lets its document
// collect the results on this thread, as the real view does.
class RecordingPlanView : public PlanViewObserver {
public:
  explicit RecordingPlanView(CVeskDoc& document) : document_(document) {
    document_.AddPlanView(this);
  }
  ~RecordingPlanView() override { document_.RemovePlanView(this); }

  std::vector<VeskItem*> GetSelection() const override { return {}; }
  void SetSelection(const std::vector<VeskItem*>&) override {}
  void ReturnToSelectMode(bool) override {}
  void InvalidateView() override {}
  void SetPlane(int) override {}
  void ScrollToDevicePoint(DevicePoint) override {}
  bool IsFrameVisible() const override { return true; }
  void ShowFrame(bool) override {}
  void CloseFrame() override {}
  void UpdateFrameTitle() override {}
  void PostCalculationFinished(bool success) override {
    {
      const std::lock_guard lock(mutex_);
      ends_.push_back(success);
    }
    ui::postToGuiThread([this] { collected_ += document_.CollectCalculationResults() ? 1 : 0; });
  }

  std::vector<bool> Ends() const {
    const std::lock_guard lock(mutex_);
    return ends_;
  }
  // Ends whose results the document took, counted on this thread.
  int Collected() const { return collected_; }

private:
  CVeskDoc& document_;
  mutable std::mutex mutex_;
  std::vector<bool> ends_;
  int collected_ = 0;
};

// Hands the workers' calculation objects the scripted Projects in turn.
class ScriptedServer {
public:
  explicit ScriptedServer(std::vector<com::ComPtr<ScriptedProject>> projects)
      : projects_(projects.begin(), projects.end()) {
    SetCalculationFactory([this] {
      com::ComPtr<IProject> next;
      {
        const std::lock_guard lock(mutex_);
        next = projects_.front();
        projects_.pop_front();
      }
      return std::make_unique<VornAXCalcul>([next] { return next; });
    });
  }
  ~ScriptedServer() { SetCalculationFactory({}); }

private:
  std::mutex mutex_;
  std::deque<com::ComPtr<IProject>> projects_;
};

// A document of two stations and a point that calculates on workers.
struct WorkerDocument {
  WorkerDocument() {
    Station& s1 = AddStation(document.GetNetwork(), "S1", 0, 0, 0);
    Station& s2 = AddStation(document.GetNetwork(), "S2", 10, 0, 0);
    Point& p1 = AddPoint(document.GetNetwork(), "P1", 5, 8, 1);
    AddTriplet(document.GetNetwork(), s1, p1);
    AddTriplet(document.GetNetwork(), s2, p1);
    point = &p1;
  }
  CVeskDoc document;
  RecordingPlanView view{document};
  Point* point = nullptr;
};

class WorkerTest : public ::testing::Test {
protected:
  WorkerTest() { *CVeskDoc::GetThreadedCalculation() = 1; }
  void TearDown() override {
    StopAllCalculationThreads();
    QApplication::processEvents();
  }
  FakeAppHost host;
};

TEST_F(WorkerTest, AFeedbackLineOfAWorkersRunReachesTheStatusBarAndTheRunsEndReplacesIt) {
  const com::ComPtr<ScriptedProject> project = MakeScriptedProject();
  std::atomic<bool> lineShown{false};
  project->onCalculate = [&project, &lineShown]() -> SHORT {
    project->Fire("abc");
    // A newer line would take the place of one not shown yet.
    while (!lineShown) std::this_thread::yield();
    return 0;
  };
  const ScriptedServer server({project});
  WorkerDocument worker;
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  EXPECT_TRUE(ProcessEventsUntil(
      [&] { return !host.statusMessages.empty() && host.statusMessages.back() == "abc"; }));
  lineShown = true;
  EXPECT_TRUE(ProcessEventsUntil([&] { return worker.view.Collected() == 1; }));
  // The engine's last progress line does not outlive the run.
  EXPECT_EQ(host.statusMessages.back(), "Calculation finished: 3 error ellipses.");
  EXPECT_EQ(worker.point->ellipses.major[0], 0.004);
}

TEST_F(WorkerTest, AWorkerHandsTheServerTheDefaultModelsOfItsOwnDocumentWhileAnotherIsActive) {
  const com::ComPtr<ScriptedProject> project = MakeScriptedProject();
  // What the server holds when it calculates: the worker empties it after the run.
  std::vector<std::string> distanceStds;
  project->onCalculate = [&project, &distanceStds]() -> SHORT {
    const com::ComPtr<IBrevics> distances = project->Filed(IDS_DISTANCE);
    LONG count = 0;
    distances->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> record;
      distances->Item(i, record.put());
      distanceStds.push_back(FieldText(record.as<IBrevic>().get(), "std"));
    }
    return 0;
  };
  const ScriptedServer server({project});
  WorkerDocument worker;
  worker.document.GetPlayGround()->stdDevDistance = FixedStdDevModel(0.002);
  CVeskDoc active;
  active.GetPlayGround()->stdDevDistance = FixedStdDevModel(0.007);
  SetCurrentDocument(&active);
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return worker.view.Collected() == 1; }));
  SetCurrentDocument(nullptr);
  EXPECT_EQ(distanceStds, (std::vector<std::string>{"0.002", "0.002"}));
  // The run's records went with its end; the Project stays for its details.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !AnyCalculationThreads(); }));
  EXPECT_EQ(project->calls.back(), "RemoveAll");
}

// A Project whose calculation writes a line and then waits to be released.
com::ComPtr<ScriptedProject> ProjectAtWork(const std::string& line, std::atomic<bool>& release) {
  com::ComPtr<ScriptedProject> project = MakeScriptedProject();
  project->onCalculate = [project = project.get(), line, &release]() -> SHORT {
    project->Fire(line);
    while (!release) std::this_thread::yield();
    return 0;
  };
  return project;
}

TEST_F(WorkerTest, ARunCutShortLeavesNoProgressLineButANewerRunsLineStays) {
  const auto lastLine = [this] { return host.statusMessages.empty() ? "" : host.statusMessages.back(); };
  {
    std::atomic<bool> release{false};
    const ScriptedServer server({ProjectAtWork("Start inversion...", release)});
    WorkerDocument worker;
    ASSERT_EQ(worker.document.CalculateDocument(false), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return lastLine() == "Start inversion..."; }));
    // The document closes while its run is at work: the run is aborted.
    worker.document.AbortRunningCalculation();
    release = true;
  }
  QApplication::processEvents();
  EXPECT_EQ(lastLine(), "");

  // A run aborted after a newer one wrote leaves the newer line standing.
  std::atomic<bool> releaseOlder{false};
  std::atomic<bool> releaseNewer{false};
  const ScriptedServer server(
      {ProjectAtWork("older run at work", releaseOlder), ProjectAtWork("newer run at work", releaseNewer)});
  WorkerDocument worker;
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return lastLine() == "older run at work"; }));
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return lastLine() == "newer run at work"; }));
  releaseOlder = true;
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker.view.Ends().size() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(lastLine(), "newer run at work");
  releaseNewer = true;
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker.view.Collected() == 1; }));
  EXPECT_EQ(lastLine(), "Calculation finished: 3 error ellipses.");
}

// The thread's nice value, as the system reports it.
int NiceOf(int threadId) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  EXPECT_EQ(errno, 0) << "thread " << threadId;
  return nice;
}

TEST_F(WorkerTest, TwoQuickStartsEndTheFirstAsAbortedAtTheLowestPriorityAndTheSecondWithItsResults) {
  // Workers stand back behind the user interface, an aborted one the most.
  const int normal = NiceOf(static_cast<int>(gettid()));
  const int belowNormal = std::min(normal + 5, 19);
  const com::ComPtr<ScriptedProject> first = MakeScriptedProject();
  const com::ComPtr<ScriptedProject> second = MakeScriptedProject();
  std::atomic<int> firstThread{0};
  std::atomic<int> secondNice{0};
  std::atomic<bool> releaseFirst{false};
  first->figures[0] = 1.0;
  first->onCalculate = [&]() -> SHORT {
    firstThread = static_cast<int>(gettid());
    while (!releaseFirst) std::this_thread::yield();
    return 0;
  };
  WorkerDocument worker;
  // The second ends only after the first, so the order of the ends is known.
  second->onCalculate = [&]() -> SHORT {
    secondNice = NiceOf(static_cast<int>(gettid()));
    while (worker.view.Ends().empty()) std::this_thread::yield();
    return 0;
  };
  const ScriptedServer server({first, second});
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return firstThread != 0; }));
  EXPECT_EQ(NiceOf(firstThread), belowNormal);
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  EXPECT_EQ(NiceOf(firstThread), 19);
  releaseFirst = true;
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker.view.Ends().size() == 2; }));
  EXPECT_EQ(worker.view.Ends(), (std::vector<bool>{false, true}));
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker.view.Collected() == 1; }));
  EXPECT_EQ(worker.point->ellipses.major[0], 0.004);
  EXPECT_EQ(secondNice, belowNormal);
  EXPECT_EQ(NiceOf(static_cast<int>(gettid())), normal) << "the user interface keeps its priority";
}

TEST_F(WorkerTest, ARunThatEndsAfterTheDocumentChangedItsUnitGivesItsEllipsesInTheNewUnit) {
  const com::ComPtr<ScriptedProject> project = MakeScriptedProject();
  std::atomic<bool> calculating{false};
  std::atomic<bool> release{false};
  project->onCalculate = [&]() -> SHORT {
    calculating = true;
    while (!release) std::this_thread::yield();
    return 0;
  };
  WorkerDocument worker;
  const ScriptedServer server({project});
  ASSERT_EQ(worker.document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return calculating.load(); }));
  constexpr int millimetres = 1;
  worker.document.ChangeUnits(millimetres);
  release = true;
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker.view.Collected() == 1; }));
  // The run calculated in metres: 0.004 m, 0.5 gon and 0.0013 m.
  EXPECT_DOUBLE_EQ(worker.point->ellipses.major[0], 4.0);
  EXPECT_DOUBLE_EQ(worker.point->ellipses.phi[0], 0.5 * 200.0 / std::numbers::pi);
  EXPECT_DOUBLE_EQ(worker.point->ellipses.sx[2], 1.3);
}

TEST_F(WorkerTest, StopAllReturnsOnceEveryWorkerFinishedAlsoUnderAFloodOfFeedback) {
  constexpr int lines = 2000;
  std::atomic<int> sent{0};
  std::vector<com::ComPtr<ScriptedProject>> projects;
  for (int i = 0; i < 3; ++i) {
    projects.push_back(MakeScriptedProject());
    projects.back()->onCalculate = [&sent, project = projects.back().get()]() -> SHORT {
      for (int line = 0; line < lines; ++line) {
        project->Fire("line " + std::to_string(line));
        ++sent;
      }
      return 0;
    };
  }
  const ScriptedServer server(projects);
  std::vector<std::unique_ptr<WorkerDocument>> workers;
  for (int i = 0; i < 3; ++i) {
    workers.push_back(std::make_unique<WorkerDocument>());
    ASSERT_EQ(workers.back()->document.CalculateDocument(false), 1);
  }
  StopAllCalculationThreads();
  EXPECT_FALSE(AnyCalculationThreads());
  EXPECT_EQ(sent, 3 * lines);
  QApplication::processEvents();
  ASSERT_FALSE(host.statusMessages.empty());
  // A worker that ended before the stop asked it to abort reports its end.
  // An aborted worker leaves none of its lines; one that ended before the
  // stop asked it to abort reports its end.
  const std::string& last = host.statusMessages.back();
  EXPECT_TRUE(last.empty() || last == "Calculation finished: 3 error ellipses.") << last;
}

TEST_F(WorkerTest, TheLastRunsFolderStaysUntilTheNextRunOrTheDocumentsEnd) {
  const com::ComPtr<ScriptedProject> first = MakeScriptedProject();
  const com::ComPtr<ScriptedProject> second = MakeScriptedProject();
  const ScriptedServer server({first, second});
  auto worker = std::make_unique<WorkerDocument>();
  ASSERT_EQ(worker->document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker->view.Collected() == 1; }));
  // The worker lets go of the run's object once it released the run's records.
  ASSERT_TRUE(ProcessEventsUntil([] { return !AnyCalculationThreads(); }));
  const std::filesystem::path firstFolder = first->folder;
  EXPECT_TRUE(std::filesystem::is_directory(firstFolder));

  ASSERT_EQ(worker->document.CalculateDocument(false), 1);
  EXPECT_FALSE(std::filesystem::exists(firstFolder));
  ASSERT_TRUE(ProcessEventsUntil([&] { return worker->view.Collected() == 2; }));
  const std::filesystem::path secondFolder = second->folder;
  EXPECT_TRUE(std::filesystem::is_directory(secondFolder));
  worker.reset();
  EXPECT_FALSE(std::filesystem::exists(secondFolder));
}

}  // namespace
}  // namespace vesk::test
