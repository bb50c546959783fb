#include "vesk/app/RunAid.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include "files/replacing_file.h"
#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

constexpr int patienceMs = 60000;
// How often the end of a failed run is looked for: it reaches no view.
constexpr int failureLookMs = 20;

// The height's standard deviation: in one dimension the engine gives a
// height only its upright interval in the side plane.
double HeightStdDev(const ErrorEllipses& e, int dimension) { return dimension == 1 ? e.major[1] : e.sx[2]; }

// The lengths in millimetres, from the document's unit `lengthUnit`.
void PrintSemiAxes(const Network& network, int dimension, int lengthUnit) {
  constexpr int millimetres = 1;
  const double mm = UnitFactor(lengthUnit, millimetres);
  std::printf("\nError ellipses (mm): plan semi-axes a and b, phi of a (gon), height sz\n");
  std::printf("%-8s %9s %9s %9s %9s\n", "object", "a", "b", "phi", "sz");
  for (const ItemList* list : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* item : *list) {
      const ErrorEllipses& e = static_cast<const Object*>(item)->ellipses;
      std::printf("%-8s %9.4f %9.4f %9.2f %9.4f\n", item->GetName(0).c_str(), mm * e.major[0],
                  mm * e.minor[0], e.phi[0], mm * HeightStdDev(e, dimension));
    }
  std::fflush(stdout);
}

// Each line on the error output.
void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The picture written through the one file writer, in the format the name's
// suffix names (PNG without one); what failed, empty when it was written.
std::string SavePicture(const QPixmap& picture, const std::string& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QByteArray suffix = QFileInfo(QString::fromStdString(path)).suffix().toLatin1();
  if (!picture.save(&buffer, suffix.isEmpty() ? "PNG" : suffix.constData()))
    return "no picture can be written as '" + suffix.toStdString() + "'";
  try {
    files::ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return {};
  } catch (const files::FileError& error) {
    return error.what();
  }
}

// Ends the program when the calculation ends, however it ends: a success
// once its results reach the views, with the picture taken; a failure as
// soon as the document is no longer calculating, with its reason.
class EndWhenCalculated : public QObject, public DocumentObserver {
public:
  // Lives as long as the main frame; a window closed first ends the wait.
  EndWhenCalculated(CVeskApp& app, CChildFrame& window, std::string path)
      : QObject(app.GetMainFrame()),
        app_(app),
        document_(window.Document()),
        path_(std::move(path)),
        reportsBefore_(CurrentCalculationDetails().reportCount) {
    document_.AddObserver(this);
    connect(&window, &QObject::destroyed, this, [this] {
      if (finished_) return;
      finished_ = true;
      QCoreApplication::exit(1);
    });
  }
  ~EndWhenCalculated() override {
    if (!finished_) document_.RemoveObserver(this);
  }

  // Once the calculation was asked for.
  void Watch() {
    QTimer::singleShot(patienceMs, this, [this] { Fail({"The calculation did not end within a minute."}); });
    auto* look = new QTimer(this);
    connect(look, &QTimer::timeout, this, [this] { LookForFailure(); });
    look->start(failureLookMs);
  }

  void OnUpdate(int hint, VeskObject*) override {
    if (hint != CVeskDoc::hintCalculated || finished_) return;
    // The view repaints once the events waiting now are handled.
    QTimer::singleShot(0, this, [this] { Succeed(); });
  }

private:
  void LookForFailure() {
    if (finished_ || document_.IsCalculating()) return;
    // The report of a run is out before its end is.
    const CalculationDetails details = CurrentCalculationDetails();
    if (details.reportCount == reportsBefore_)
      Fail({"The calculation ended without a report."});
    else if (!details.report.succeeded)
      Fail(details.report.sentences);
  }

  void Succeed() {
    if (finished_) return;
    Finish();
    QApplication::processEvents();
    const std::string failure = SavePicture(app_.GetMainFrame()->grab(), path_);
    std::printf("Screenshot: %s\n", path_.c_str());
    const ParameterBlock* block = GetParameterBlock(&document_);
    PrintSemiAxes(document_.GetNetwork(), block ? block->dim : 3, block ? block->lengthUnit : 0);
    // The notes after the end's own sentence, as the status line's tooltip
    // gives them, for whoever calls the program to see.
    const std::vector<std::string> sentences = CurrentCalculationDetails().report.sentences;
    if (!sentences.empty()) PrintLines({sentences.begin() + 1, sentences.end()});
    if (!failure.empty()) std::fprintf(stderr, "The screenshot could not be saved: %s.\n", failure.c_str());
    QCoreApplication::exit(failure.empty() ? 0 : 1);
  }

  void Fail(const std::vector<std::string>& reason) {
    if (finished_) return;
    Finish();
    PrintLines(reason);
    QCoreApplication::exit(1);
  }

  void Finish() {
    finished_ = true;
    document_.RemoveObserver(this);
  }

  CVeskApp& app_;
  CVeskDoc& document_;
  std::string path_;
  std::uint64_t reportsBefore_;
  bool finished_ = false;
};

// Insert > Calculate switched on; a document that has it on already is
// calculated as the switch would.
void SwitchCalculationOn(CMainFrame& frame, CVeskDoc& document) {
  const ParameterBlock* block = GetParameterBlock(&document);
  if (!block || !block->autoCalculate) {
    frame.Router().Execute(command::calculate);
    return;
  }
  const CurrentDocumentScope current(&document);
  document.CalculateDocument(false);
}

}  // namespace

RunAidRequest RunAidFromEnvironment() {
  RunAidRequest request;
  const char* calculate = std::getenv("VESK_RUN_CALCULATE");
  request.calculate = calculate && std::string(calculate) == "1";
  if (const char* screenshot = std::getenv("VESK_RUN_SCREENSHOT")) request.screenshot = screenshot;
  return request;
}

void StartRunAid(CVeskApp& app, const RunAidRequest& request) {
  if (!request.calculate) return;
  QTimer::singleShot(0, QCoreApplication::instance(), [&app, request] {
    CMainFrame* frame = app.GetMainFrame();
    CChildFrame* active = frame ? frame->ActiveFrame() : nullptr;
    if (!active) {
      std::fputs("No document is open to calculate.\n", stderr);
      QCoreApplication::exit(1);
      return;
    }
    // What a person does first: the document's window over the whole main
    // window, the plan view alone in it, the network fitted into the view.
    active->showMaximized();
    frame->Router().Execute(command::layoutMinimizedBoth);
    QApplication::processEvents();
    frame->Router().Execute(command::zoomTotal);
    EndWhenCalculated* end =
        request.screenshot.empty() ? nullptr : new EndWhenCalculated(app, *active, request.screenshot);
    SwitchCalculationOn(*frame, active->Document());
    if (end) end->Watch();
  });
}

}  // namespace vesk
