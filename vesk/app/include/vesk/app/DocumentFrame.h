#pragma once

#include <vector>

#include <QMdiSubWindow>

#include "vesk/ui/CommandTarget.h"

namespace vesk {

class AppView;
class CVeskDoc;
class DocumentTemplate;

// The window of a document inside the main frame: an MDI child holding the
// view its view class makes for code 0. Closing the document's last window
// asks to save first and, unless the user cancels, closes the document.
class DocumentFrame : public QMdiSubWindow, public CommandRoute {
public:
  DocumentFrame(DocumentTemplate& documentTemplate, CVeskDoc& document);
  ~DocumentFrame() override;
  DocumentFrame(const DocumentFrame&) = delete;
  DocumentFrame& operator=(const DocumentFrame&) = delete;

  CVeskDoc& Document() const { return document_; }
  // The frame's views, and the one that has the focus among them.
  virtual std::vector<AppView*> Views() const;
  virtual AppView* ActiveView() const;
  // Makes the view, one of this frame's, the active one.
  virtual void ActivateView(AppView* view);
  // The active view, then the document's commands, then its other views.
  std::vector<CommandTarget*> CommandTargets() override;
  // The document's windows show its title again.
  void UpdateTitle();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  DocumentTemplate& template_;
  CVeskDoc& document_;
  QWidget* view_;
};

}  // namespace vesk
