// What a user feels on a large network, through the program's real main
// window: each action is sent as the window system sends it (a click on a
// toolbar button, a mouse-wheel step, a click on a scroll bar's arrow, a
// click on the tree's expansion mark and on a category, a zoom band dragged)
// and timed from the event to the painted frame. The document (the plan view
// benchmarks' network, saved first) is opened from the command line as `vesk
// file` does, in a maximised window with the tree, the list and the plan view.
//
//   vesk_user_path_bench [--points N] [--repeat R] [--table]   (default 20,000 points)
//
// For each action: the first time in this process, then the median of R
// (5) repeats. With --table only "<path>\t<first s>\t<repeated s>" lines.
// Offscreen unless QT_QPA_PLATFORM says otherwise.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"
#include "stages/path_timing.h"
#include "views/plan_network.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Sends the input and handles events until `painted` has had a paint event,
// then until none is left: the frame is on the screen.
void UntilPainted(QWidget& painted, const std::function<void()>& input) {
  PaintCounter counter(painted);
  input();
  const Clock::time_point patience = Clock::now() + std::chrono::seconds(60);
  while (counter.paints == 0 && Clock::now() < patience) QApplication::processEvents();
  QApplication::processEvents();
}

void Click(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

class UserPaths {
public:
  UserPaths(const std::string& document, const vesk_bench::path_options& options) : options_(options) {
    app_ = std::make_unique<vesk::CVeskApp>(
        vesk::StartupOptions{.initializeComLayer = {}, .installUiService = true, .installCalculation = false});
    if (!app_->InitInstance({document})) throw std::runtime_error("the program did not start");
    frame_ = app_->GetMainFrame();
    frame_->resize(1280, 1024);
    frame_->show();
    vesk::CChildFrame* child = frame_->ActiveFrame();
    if (!child) throw std::runtime_error(document + " did not open");
    child->showMaximized();
    for (vesk::AppView* view : child->Views()) {
      if (auto* plan = dynamic_cast<vesk::CVeskView*>(view)) plan_ = plan;
      if (auto* tree = dynamic_cast<vesk::CVeskTreeView*>(view)) tree_ = tree;
      if (auto* list = dynamic_cast<vesk::CVeskListView*>(view)) list_ = list;
    }
    if (!plan_ || !tree_ || !list_) throw std::runtime_error("the window lacks a view");
    QApplication::processEvents();
  }
  ~UserPaths() {
    if (vesk::CVeskDoc* document = vesk::GetCurrentDocument()) document->SetModifiedFlag(false);
    frame_->close();
  }

  void Measure() {
    QWidget& plan = *plan_->viewport();
    // A zoom to show and one to undo, in turn.
    Repeated("Zoom total", plan, [this] { ClickToolButton(vesk::command::zoomTotal); },
             [this] { ClickToolButton(vesk::command::undoZoom); });
    Repeated("Undo zoom", plan, [this] { ClickToolButton(vesk::command::undoZoom); },
             [this] { ClickToolButton(vesk::command::zoomTotal); }, true);
    // Zoomed in, so that the wheel and the scroll bar have a way to go.
    ZoomInTwice();
    int wheel = -120;
    Repeated("one mouse-wheel scroll step", plan, [&] {
      const QPoint at = plan.rect().center();
      QWheelEvent event(at, plan.mapToGlobal(at), QPoint(), QPoint(0, wheel), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&plan, &event);
      if (plan_->verticalScrollBar()->value() == plan_->verticalScrollBar()->maximum()) wheel = 120;
      if (plan_->verticalScrollBar()->value() == 0) wheel = -120;
    });
    bool down = true;
    Repeated("scroll by the scroll bar's arrow", plan, [&] {
      QScrollBar& bar = *plan_->verticalScrollBar();
      if (bar.value() == bar.maximum()) down = false;
      if (bar.value() == 0) down = true;
      ClickScrollArrow(bar, down);
    });
    // The point category opened in the tree, then shown in the list.
    QTreeWidgetItem* points = Category("Point");
    QTreeWidgetItem* stations = Category("Station");
    Repeated("tree: open the point category", *tree_->viewport(), [&] { ClickExpansionMark(*points); },
             [&] { ClickExpansionMark(*points); }, false, [&] { return !points->isExpanded(); });
    if (points->isExpanded()) ClickExpansionMark(*points);
    Repeated("list: show the point list", *list_->viewport(), [&] { ClickRow(*points); },
             [&] { ClickRow(*stations); });
    // "Network" chosen, as after every import and open: the list shows the
    // whole network's summary while the plan view zooms.
    ClickRow(*tree_->NetworkRoot());
    QApplication::processEvents();
    Repeated("Zoom total, \"Network\" chosen", plan, [this] { ClickToolButton(vesk::command::zoomTotal); },
             [this] { ClickToolButton(vesk::command::undoZoom); });
    Repeated("a zoom band, \"Network\" chosen", plan, [this] { ZoomToCentralBand(); },
             [this] { ClickToolButton(vesk::command::undoZoom); });
  }

private:
  // Prints the action's figures: once, then `repeats` times, each after
  // `between` (untimed) unless `ready` says it is not needed; `betweenFirst`
  // runs it before the first time too.
  void Repeated(std::string_view name, QWidget& painted, const std::function<void()>& action,
                const std::function<void()>& between = {}, bool betweenFirst = false,
                const std::function<bool()>& ready = {}) {
    const auto prepare = [&] {
      if (between && (!ready || !ready())) {
        between();
        QApplication::processEvents();
      }
    };
    if (betweenFirst) prepare();
    const auto timed = [&] { UntilPainted(painted, action); };
    vesk_bench::print_path(options_, name, vesk_bench::time_path(options_.repeats, timed, prepare));
  }

  void ClickToolButton(unsigned command) {
    QAction* action = frame_->Router().Action(command);
    for (QToolBar* bar : frame_->findChildren<QToolBar*>())
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        Click(*button, button->rect().center());
        return;
      }
    throw std::runtime_error("no toolbar button for a command");
  }

  void ZoomInTwice() {
    ClickToolButton(vesk::command::zoomTotal);
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
      ZoomToCentralBand();
      QApplication::processEvents();
    }
  }

  // The zoom mode's button, then a band over the middle quarter of the view.
  void ZoomToCentralBand() {
    QWidget& plan = *plan_->viewport();
    ClickToolButton(vesk::command::zoomMode);
    const QRect band(plan.width() / 4, plan.height() / 4, plan.width() / 2, plan.height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, band.topLeft(), plan.mapToGlobal(band.topLeft()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plan, &press);
    QMouseEvent move(QEvent::MouseMove, band.bottomRight(), plan.mapToGlobal(band.bottomRight()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plan, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, band.bottomRight(), plan.mapToGlobal(band.bottomRight()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plan, &release);
  }

  static void ClickScrollArrow(QScrollBar& bar, bool down) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    const QRect arrow = bar.style()->subControlRect(
        QStyle::CC_ScrollBar, &option, down ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine, &bar);
    Click(bar, arrow.center());
  }

  QTreeWidgetItem* Category(const char* name) {
    QTreeWidgetItem* root = tree_->NetworkRoot();
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0) == name) return root->child(i);
    throw std::runtime_error(std::string("no category ") + name);
  }

  void ClickExpansionMark(QTreeWidgetItem& node) {
    tree_->scrollToItem(&node);
    const QRect row = tree_->visualItemRect(&node);
    // The mark lies in the indentation left of the item's text.
    Click(*tree_->viewport(), QPoint(row.left() - tree_->indentation() / 2, row.center().y()));
  }

  void ClickRow(QTreeWidgetItem& node) {
    tree_->scrollToItem(&node);
    Click(*tree_->viewport(), tree_->visualItemRect(&node).center());
  }

  const vesk_bench::path_options& options_;
  std::unique_ptr<vesk::CVeskApp> app_;
  vesk::CMainFrame* frame_ = nullptr;
  vesk::CVeskView* plan_ = nullptr;
  vesk::CVeskTreeView* tree_ = nullptr;
  vesk::CVeskListView* list_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  vesk_bench::path_options options;
  options.points = 20'000;
  if (!vesk_bench::parse_path_options(argc, argv, 1, options)) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The program's profile in a folder of this run's own.
  QTemporaryDir folder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  const std::string document = folder.filePath("network.vsk").toStdString();
  {
    vesk::CVeskDoc network;
    vesk_bench::BuildPlanNetwork(network, options.points);
    if (!vesk::SaveDocumentFile(network, document)) {
      std::fprintf(stderr, "could not write %s\n", document.c_str());
      return 1;
    }
  }
  vesk_bench::print_note(options, std::to_string(options.points) +
                                      " points: each action from the input event to the painted frame");
  try {
    UserPaths user(document, options);
    user.Measure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
