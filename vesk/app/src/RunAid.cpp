#include "vesk/app/RunAid.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

constexpr int patienceMs = 60000;

void PrintSemiAxes(const Network& network) {
  std::printf("\nError ellipses (mm): plan semi-axes a and b, phi of a (gon), height sz\n");
  std::printf("%-8s %9s %9s %9s %9s\n", "object", "a", "b", "phi", "sz");
  for (const ItemList* list : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* item : *list) {
      const ErrorEllipses& e = static_cast<const Object*>(item)->ellipses;
      std::printf("%-8s %9.4f %9.4f %9.2f %9.4f\n", item->GetName(0).c_str(), 1000.0 * e.major[0],
                  1000.0 * e.minor[0], e.phi[0], 1000.0 * e.sx[2]);
    }
  std::fflush(stdout);
}

// Waits for the calculation's results to reach the views, then takes the
// picture and ends the program.
class ScreenshotWhenCalculated : public QObject, public DocumentObserver {
public:
  // Lives as long as the main frame; a window closed first ends the wait.
  ScreenshotWhenCalculated(CVeskApp& app, CChildFrame& window, std::string path)
      : QObject(app.GetMainFrame()), app_(app), document_(window.Document()), path_(std::move(path)) {
    document_.AddObserver(this);
    QTimer::singleShot(patienceMs, this, [this] { Finish(false); });
    connect(&window, &QObject::destroyed, this, [this] {
      if (finished_) return;
      finished_ = true;
      QCoreApplication::exit(1);
    });
  }
  ~ScreenshotWhenCalculated() override {
    if (!finished_) document_.RemoveObserver(this);
  }

  void OnUpdate(int hint, VeskObject*) override {
    if (hint != CVeskDoc::hintCalculated || finished_) return;
    // The view repaints once the events waiting now are handled.
    QTimer::singleShot(0, this, [this] { Finish(true); });
  }

private:
  void Finish(bool calculated) {
    if (finished_) return;
    finished_ = true;
    document_.RemoveObserver(this);
    bool saved = false;
    if (calculated) {
      QApplication::processEvents();
      saved = app_.GetMainFrame()->grab().save(QString::fromStdString(path_));
      std::printf("Screenshot: %s\n", path_.c_str());
      PrintSemiAxes(document_.GetNetwork());
    }
    if (!calculated) std::fputs("The calculation did not end within a minute.\n", stderr);
    if (calculated && !saved) std::fprintf(stderr, "The screenshot could not be saved to %s.\n", path_.c_str());
    QCoreApplication::exit(calculated && saved ? 0 : 1);
  }

  CVeskApp& app_;
  CVeskDoc& document_;
  std::string path_;
  bool finished_ = false;
};

}  // namespace

RunAidRequest RunAidFromEnvironment() {
  RunAidRequest request;
  const char* calculate = std::getenv("VESK_RUN_CALCULATE");
  request.calculate = calculate && std::string(calculate) == "1";
  if (const char* screenshot = std::getenv("VESK_RUN_SCREENSHOT")) request.screenshot = screenshot;
  return request;
}

void StartRunAid(CVeskApp& app, const RunAidRequest& request) {
  if (!request.calculate && request.screenshot.empty()) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [&app, request] {
    CMainFrame* frame = app.GetMainFrame();
    CChildFrame* active = frame ? frame->ActiveFrame() : nullptr;
    if (!active) {
      std::fputs("No document is open to calculate.\n", stderr);
      QCoreApplication::exit(1);
      return;
    }
    if (!request.screenshot.empty())
      new ScreenshotWhenCalculated(app, *active, request.screenshot);
    // What a person does first: the document's window over the whole main
    // window, the plan view alone in it, the network fitted into the view.
    active->showMaximized();
    frame->Router().Execute(command::layoutMinimizedBoth);
    QApplication::processEvents();
    frame->Router().Execute(command::zoomTotal);
    if (request.calculate) frame->Router().Execute(command::calculate);
  });
}

}  // namespace vesk
