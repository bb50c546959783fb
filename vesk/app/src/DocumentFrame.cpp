/*
 * Holds one view of a document in an MDI window and links both to the template that keeps the
 * document. The window offers its view and the document's command table as command targets, asks
 * the template before it closes, and reports its end to it.
 */
#include "vesk/app/DocumentFrame.h"

#include <QCloseEvent>

#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/ViewClasses.h"
#include "vesk/model/AppHost.h"
#include "vesk/model/CVeskDoc.h"

namespace vesk {

DocumentFrame::DocumentFrame(DocumentTemplate& documentTemplate, CVeskDoc& document)
    : template_(documentTemplate),
      document_(document),
      view_(GetViewClass(view2D)->make(document, this)) {
  // An accepted close deletes the window, and the destructor then tells the template.
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view_);
}

DocumentFrame::~DocumentFrame() {
  // The view leaves its document before the document may go with its last
  // window.
  delete view_;
  template_.FrameDestroyed(this);
}

std::vector<AppView*> DocumentFrame::Views() const {
  if (auto* view = dynamic_cast<AppView*>(view_)) return {view};
  return {};
}

AppView* DocumentFrame::ActiveView() const { return dynamic_cast<AppView*>(view_); }

void DocumentFrame::ActivateView(AppView* view) {
  // A view that belongs to another window is ignored.
  if (auto* widget = dynamic_cast<QWidget*>(view); widget && widget == view_) widget->setFocus();
}

std::vector<CommandTarget*> DocumentFrame::CommandTargets() {
  std::vector<CommandTarget*> targets;
  // The view comes first: the router takes the first target that handles a command, so the view
  // can override the document's table.
  if (auto* view = dynamic_cast<CommandTarget*>(view_)) targets.push_back(view);
  targets.push_back(&template_.DocumentCommands(document_));
  return targets;
}

void DocumentFrame::UpdateTitle() { template_.UpdateTitles(document_); }

void DocumentFrame::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open, for instance when the user cancels the question
  // about saving.
  if (!template_.CanCloseFrame(*this)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace vesk
