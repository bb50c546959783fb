#pragma once

#include <vector>

#include <QMdiSubWindow>

#include "vesk/model/items/Geometry.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/ui/DocumentWindow.h"

class QSplitter;

namespace vesk {

class AppView;
class CVeskDoc;
class DocumentTemplate;

// The window of a document inside the main frame: an MDI child split into
// the tree pane on the left and, on the right, the list pane above the plan
// view, or in the 3-D layout the 3-D view alone. Five layouts minimise or
// restore the tree and the list. A command
// that the active view, the frame and the document do not handle goes to
// the document's other views. Closing the document's last window asks to
// save first and, unless the user cancels, closes the document.
class CChildFrame : public QMdiSubWindow, public CommandRoute, public DocumentWindow {
public:
  // Layout modes, in the order the cycle command steps through them.
  static constexpr int modeListAndTree = 0;
  static constexpr int modeMinimizedBoth = 1;
  static constexpr int modeMinimizedList = 2;
  static constexpr int modeMinimizedTree = 3;
  static constexpr int modeMinimizedNetwork = 4;

  // The layout cycle starts again at mode 0. The graphic view is the plan
  // view (view type 0) or the 3-D view (10).
  CChildFrame(DocumentTemplate& documentTemplate, CVeskDoc& document, int graphicView = 0);
  ~CChildFrame() override;
  CChildFrame(const CChildFrame&) = delete;
  CChildFrame& operator=(const CChildFrame&) = delete;

  CVeskDoc& Document() const { return document_; }
  // The class name of the frame's graphic view: "CVeskView" or "CVesk3DView".
  bool IsViewClass(const char* name) const;
  // The frame's views: tree, list and plan view (or tree and 3-D view), as
  // far as they are views.
  std::vector<AppView*> Views() const;
  // The view that had the focus last; at first the plan view.
  AppView* ActiveView() const { return activeView_; }
  // Makes the view, one of this frame's, the active one.
  void ActivateView(AppView* view);
  // The active view, the frame's layout commands, the document's commands,
  // then the document's other views (in this and its other windows).
  std::vector<CommandTarget*> CommandTargets() override;
  // The document's windows show its title again.
  void UpdateTitle() override;

  // The tree column's and the list row's sizes for a frame cx wide and cy
  // high.
  static int TreeWidth(int cx);
  static int ListHeight(int cy);
  // Left: the tree column's width, top: the list row's height, right and
  // bottom: their minimum sizes.
  Rect GetPaneSizes() const;
  // The tree column and list row as the mode has them for the frame's size;
  // a mode outside 0-4 changes nothing.
  void SetLayout(int mode);
  // The idle update: a running import dialog brings its commands up to date.
  void IdleUpdate();

protected:
  // A 3-D view showing the document leaves it before the window closes.
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The panes into the window; the graphic view (the last pane) is active.
  void FinishPanes();
  void AddLayoutCommands();
  // The first pane of the splitter gets the size, the last the rest.
  static void SetFirstPaneSize(QSplitter& splitter, int size);

  DocumentTemplate& template_;
  CVeskDoc& document_;
  int graphicView_;
  QSplitter* outer_;
  // Null in the 3-D layout.
  QSplitter* inner_;
  // Tree, list and plan view panes; tree and 3-D view in the 3-D layout.
  std::vector<QWidget*> panes_;
  AppView* activeView_ = nullptr;
  CommandTable commands_;
  // The panes take their first sizes from the frame's first size.
  bool laidOut_ = false;
};

}  // namespace vesk
