/*
 * Answers what the model asks of the user interface by passing it on to the main frame, the
 * document template and the property sheets. It keeps no window pointers of its own: each request
 * fetches the main frame from the application anew, because the host is registered before that
 * frame exists and outlives it at exit. Without a frame the queries give null or false and the
 * notifications do nothing.
 */
#include "vesk/app/ApplicationHost.h"

#include <algorithm>
#include <string_view>

#include <QLabel>
#include <QMdiArea>

#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/app/sheets/VeskItemPropSheet.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/ui/PropSheetFrame.h"
#include "vesk/ui/properties/ObjectPropSheet.h"
#include "vesk/ui/properties/ObservPropSheet.h"
#include "vesk/views/ThreeDPropSheet.h"

namespace vesk {
AppView* ApplicationHost::GetActiveView() const {
  const CMainFrame* frame = app_.GetMainFrame();
  const CChildFrame* active = frame ? frame->ActiveFrame() : nullptr;
  return active ? active->ActiveView() : nullptr;
}

// A document can have several frames and a frame several views, so the frame holding the view is
// searched for first. If no frame of the document holds it, nothing changes.
void ApplicationHost::ActivateView(AppView* view) {
  const CMainFrame* mainFrame = app_.GetMainFrame();
  if (!view || !view->GetDocument() || !mainFrame) return;
  for (CChildFrame* frame : app_.GetDocTemplate().Frames(*view->GetDocument())) {
    const std::vector<AppView*> views = frame->Views();
    if (std::find(views.begin(), views.end(), view) == views.end()) continue;
    // The MDI area brings the frame to the front before the frame picks the view among its own.
    mainFrame->MdiArea().setActiveSubWindow(frame);
    frame->ActivateView(view);
    return;
  }
}

std::vector<AppView*> ApplicationHost::GetViews(const CVeskDoc& document) const {
  std::vector<AppView*> views;
  for (const CChildFrame* frame : app_.GetDocTemplate().Frames(document))
    for (AppView* view : frame->Views()) views.push_back(view);
  return views;
}

CVeskDoc* ApplicationHost::GetEmbeddedDrawingDocument() const { return app_.GetDrawingDocument(); }

void ApplicationHost::NotifyMainFrame(int wParam, int lParam) {
  if (CMainFrame* frame = app_.GetMainFrame()) frame->Refresh(wParam, lParam);
}

// The text need not end in a zero byte, so its length goes along with the pointer.
void ApplicationHost::ShowStatusMessage(std::string_view text) {
  if (CMainFrame* frame = app_.GetMainFrame())
    frame->ShowStatusMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void ApplicationHost::ShowCalculationStatus(const CVeskDoc* document, std::string_view text,
                                            std::string_view whole) {
  if (CMainFrame* frame = app_.GetMainFrame())
    frame->ShowCalculationStatus(document, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                 QString::fromUtf8(whole.data(), static_cast<qsizetype>(whole.size())));
}

bool ApplicationHost::SetPaneText(int paneId, std::string_view text) {
  const CMainFrame* frame = app_.GetMainFrame();
  QLabel* pane = frame ? frame->Pane(static_cast<unsigned>(paneId)) : nullptr;
  // Id 0 is refused even if the frame has a pane for it; false tells the caller that no text was
  // set.
  if (!pane || paneId == 0) return false;
  pane->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

void ApplicationHost::SetProgress(double percent, std::string_view text) {
  if (CMainFrame* frame = app_.GetMainFrame()) frame->SetProgress(percent, text);
}

void ApplicationHost::StoreDefaultParameterFile() { StoreParameterFile(""); }

bool ApplicationHost::Position3DFrame(CVeskDoc* document) {
  CMainFrame* frame = app_.GetMainFrame();
  return frame && frame->Position3DFrame(nullptr, document) != 0;
}

void ApplicationHost::Open3DProperties(int position) {
  // The sheet is handed over by `unique_ptr`, unlike the sheets below, which live on the stack
  // while `exec` runs.
  ShowModelessSheet(std::make_unique<ThreeDPropSheet>(), position, app_.GetMainFrame());
}

// Also true when something was applied before a Cancel, whereas the object and observation sheets
// below count only an accepted end.
bool ApplicationHost::RunSettingsSheet() { return RunParamPropSheet(app_.GetMainFrame()); }

bool ApplicationHost::RunItemPropertySheet(const std::vector<VeskItem*>& items, PlayGround* frame,
                                           int option1, int) {
  // The first option asks the page to start from the first observation's
  // settings; the sheet always runs over the main frame.
  return RunVeskItemPropSheet(items, frame, option1 != 0, app_.GetMainFrame());
}

bool ApplicationHost::RunObjectSheet(VeskItem& object) {
  // The kind is checked first because the `static_cast` below does not check it; an item of
  // another kind gives false and no sheet.
  if (!object.IsObject()) return false;
  ObjectPropSheet sheet(static_cast<Object&>(object), app_.GetMainFrame());
  return sheet.exec() == QDialog::Accepted;
}

bool ApplicationHost::RunObservationSheet(VeskItem& observation) {
  if (!observation.IsObservation()) return false;
  ObservPropSheet sheet(static_cast<Observation&>(observation), app_.GetMainFrame());
  return sheet.exec() == QDialog::Accepted;
}

bool ApplicationHost::RunObservationDialog(int value, VeskItem* observation) {
  // The dialog gets no parent window, and the observation pointer goes on without a null check
  // here.
  ObservationDialog dialog(observation, value, nullptr);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vesk
