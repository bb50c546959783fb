#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {

// A 2-D view that records what the document asks of it.
class FakePlanView : public PlanViewObserver {
public:
  explicit FakePlanView(CVeskDoc& document) : document_(document) { document.AddPlanView(this); }
  ~FakePlanView() override { document_.RemovePlanView(this); }

  std::vector<VeskItem*> GetSelection() const override { return selection; }
  void SetSelection(const std::vector<VeskItem*>& items) override { selection = items; }
  void ReturnToSelectMode(bool modified) override {
    ++selectModeReturns;
    document_.UpdateViews(modified, CVeskDoc::hintRefresh, nullptr);
  }
  void InvalidateView() override { ++invalidations; }
  void SetPlane(int newPlane) override { plane = newPlane; }
  void ScrollToDevicePoint(DevicePoint point) override { scrolledTo = point; }
  bool IsFrameVisible() const override { return visible; }
  void ShowFrame(bool show) override { visible = show; }
  void CloseFrame() override { ++closes; }
  void UpdateFrameTitle() override { ++titleUpdates; }
  void PostCalculationFinished(bool success) override {
    ++posted;
    if (success) ++postedSuccesses;
  }

  std::vector<VeskItem*> selection;
  int selectModeReturns = 0;
  int invalidations = 0;
  int plane = 0;
  DevicePoint scrolledTo{-1, -1};
  bool visible = true;
  int closes = 0;
  int titleUpdates = 0;
  std::atomic<int> posted{0};
  std::atomic<int> postedSuccesses{0};

private:
  CVeskDoc& document_;
};

// What the calculation double does and what it saw; shared by every object
// the factory makes.
struct CalculationScript {
  bool succeed = true;
  // The worker's input cannot be taken: its taking throws.
  bool refuseInput = false;
  // Error ellipse major axis written into every object and relation of the
  // network.
  double major = 0.25;
  // Hold the run until the test lets it go (or an abort is asked for).
  std::atomic<bool> hold{false};
  std::atomic<int> runs{0};
  std::atomic<int> finished{0};
  std::atomic<const Network*> lastNetwork{nullptr};
};

class ScriptedCalculation : public Calculation {
public:
  explicit ScriptedCalculation(CalculationScript& script) : script_(script) {}
  std::unique_ptr<CalculationInput> TakeInput(const Network& network, const ParameterBlock& block) override {
    if (script_.refuseInput) throw std::runtime_error("no input");
    return Calculation::TakeInput(network, block);
  }
  bool Calculate(Network& network, const ParameterBlock&,
                 const std::atomic<bool>& abortRequested) override {
    ++script_.runs;
    script_.lastNetwork = &network;
    while (script_.hold && !abortRequested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (VeskItem* item : network.GetAllObjects()) static_cast<Object*>(item)->ellipses.major[0] = script_.major;
    for (VeskItem* item : network.GetRelations())
      static_cast<Relation*>(item)->relativeEllipse.major[0] = script_.major;
    ++script_.finished;
    if (abortRequested) throw CalculationAborted();
    return script_.succeed;
  }

private:
  CalculationScript& script_;
};

// Installs the calculation double for the fixture's life.
class CalculationDouble {
public:
  CalculationDouble() {
    SetCalculationFactory([this] { return std::make_unique<ScriptedCalculation>(script); });
  }
  ~CalculationDouble() { SetCalculationFactory({}); }
  CalculationScript script;
};

// A document made current, with a 2-D view, the calculation double, and its
// own calculation object; calculations run here unless a test switches the
// worker on.
class DocumentTest : public ModelTest {
protected:
  DocumentTest() {
    SetCurrentDocument(&document);
    document.PrepareCalculation();
    *CVeskDoc::GetThreadedCalculation() = 0;
  }
  ~DocumentTest() override { *CVeskDoc::GetThreadedCalculation() = 1; }

  Object* AddPoint(const char* name, double x = 0.0) {
    auto point = std::make_unique<Point>();
    point->SetName(name, 3);
    point->position.x = x;
    return document.GetNetwork().AddObject(std::move(point), 1);
  }
  Object* AddStation(const char* name) {
    auto station = std::make_unique<Station>();
    station->SetName(name, 3);
    return document.GetNetwork().AddObject(std::move(station), 1);
  }
  ParameterBlock& Block() { return *document.GetPlayGround(); }

  CalculationDouble calculations;
  CVeskDoc document;
  FakePlanView view{document};
};

}  // namespace vesk::test
