#include <algorithm>

#include <QMdiArea>
#include <QStatusBar>
#include <QWhatsThis>

#include "shared/util_trace.h"
#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DetailsWindow.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

using namespace command;

// The 2-D view of the document that "New Window" made: the last one not
// numbered yet takes the largest number in use plus one.
AppView* NumberNewView(CVeskDoc& document) {
  int largest = 0;
  AppView* unnumbered = nullptr;
  for (AppView* view : GetAppHost()->GetViews(document)) {
    if (view->ViewTypeCode() != view2D) continue;
    largest = std::max(largest, view->WindowNumber());
    if (view->WindowNumber() == 0) unnumbered = view;
  }
  if (!unnumbered) return nullptr;
  unnumbered->SetWindowNumber(largest + 1);
  return FindView(&document, largest + 1);
}

}  // namespace

void CMainFrame::AddCommands() {
  const auto enableWithWindows = [this](CommandState& state) {
    state.Enable(!mdiArea_->subWindowList().isEmpty());
  };
  // Loading parameters edits the current document.
  commands_.GuardEdits([] {
    const CVeskDoc* document = GetCurrentDocument();
    return document && document->RefuseWhileLocked();
  });
  commands_.On(loadParameterFile, [] {
    if (const auto file = ChooseParameterFile(ui::FileDialogMode::Open)) LoadParameterFile(*file);
  });
  commands_.On(storeParameterFile, [] {
    if (const auto file = ChooseParameterFile(ui::FileDialogMode::Save)) StoreParameterFile(*file);
  });
  commands_.On(
      boundary, [this] { ToggleBoundary(); },
      [](CommandState& state) { state.SetCheck(CurrentParameterBlock().showBoundary != 0); });
  commands_.On(properties, [] {
    if (IsActive3DView())
      Open3DProperties(1);
    else
      OpenSettings();
  });
  commands_.On(
      windowNew, [this] { NewWindow(); },
      [this](CommandState& state) { state.Enable(ActiveFrame() != nullptr); });
  commands_.On(
      windowCascade, [this] { mdiArea_->cascadeSubWindows(); }, enableWithWindows);
  commands_.On(
      windowTile, [this] { mdiArea_->tileSubWindows(); }, enableWithWindows);
  // Kept disabled: the program offers no 3-D view window.
  commands_.On(
      open3DView, [this] { Open3DView(); }, [](CommandState& state) { state.Enable(false); });
  // A click in this mode shows the prompt of the button or menu item clicked
  // instead of running its command.
  commands_.On(contextHelp, [] { QWhatsThis::enterWhatsThisMode(); });
  // What the last calculation said and what lies behind it; nothing is
  // calculated for a look at it.
  commands_.On(calculationInfo, [this] { app_.GetDetailsWindow().Open(); });
  commands_.On(
      statusBarToggle,
      [this] { QMainWindow::statusBar()->setVisible(!QMainWindow::statusBar()->isVisible()); },
      [this](CommandState& state) { state.SetCheck(QMainWindow::statusBar()->isVisible()); });
}

void CMainFrame::Open3DView() {
  if (Position3DFrame(nullptr, nullptr)) return;
  CChildFrame* active = ActiveFrame();
  if (!active) {
    DebugOutput("Warning: No active document for WindowNew command.\n");
    return;
  }
  if (!app_.GetDocTemplate().NewWindow(active->Document(), view3D)) {
    DebugOutput("Warning: failed to create new frame.\n");
    return;
  }
  Position3DFrame(active, &active->Document());
}

void CMainFrame::NewWindow() {
  const CChildFrame* active = ActiveFrame();
  if (!active) return;
  CVeskDoc& document = active->Document();
  if (!app_.GetDocTemplate().NewWindow(document)) return;
  if (AppView* view = NumberNewView(document)) {
    if (PlayGround* frame = document.GetPlayGround()) frame->ForgetDeviceResolution();
    view->UpdateScrollSizes();
  }
  document.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
}

void CMainFrame::ToggleBoundary() {
  CVeskDoc* document = GetCurrentDocument();
  ParameterBlock* block = GetParameterBlock(document);
  if (!block) return;
  // A document's setting changes undoably, and the document is modified.
  if (document) document->ModifyWithUndo(nullptr, true);
  block->showBoundary = block->showBoundary != 0 ? 0 : 1;
  if (document) document->UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
}

}  // namespace vesk
