#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include <QMainWindow>

#include "vesk/ui/CommandTarget.h"

class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QToolBar;

namespace ui {
class LockKeyWatch;
}

namespace vesk {

class CVeskApp;
class CVeskDoc;
class CommandRouter;
class CChildFrame;
class MessagePane;

// The MDI main window: the documents' windows in its MDI area, the menus, the
// Standard toolbar (and in test mode the Test and 3D toolbars), the status
// bar with its seven panes and the progress bar, the placement and bar state
// kept in the application's profile, and the commands that belong to no
// document: parameter files, settings, boundary display, new window, bars.
class CMainFrame : public QMainWindow {
public:
  // Everything of the window's creation: the stored placement, the status
  // bar, the toolbars and the stored bar state.
  explicit CMainFrame(CVeskApp& app);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  QMdiArea& MdiArea() const { return *mdiArea_; }
  CommandRouter& Router() const { return *router_; }
  // The active document window; null for none.
  CChildFrame* ActiveFrame() const;

  // The toolbars made at creation, and the one a bar command shows.
  int ToolbarCount() const { return static_cast<int>(toolbars_.size()); }
  QToolBar* Toolbar(unsigned barId) const;
  // A status-bar pane by its identifier (0 is the message pane).
  QLabel* Pane(unsigned paneId) const;
  void ShowStatusMessage(const QString& text);
  // A calculation's text, which belongs to the document (MessagePane).
  void ShowCalculationStatus(const CVeskDoc* document, const QString& text, const QString& whole);
  // The document was closed: no text of its calculations shows any more.
  void ForgetDocumentStatus(const CVeskDoc* document);

  // The progress bar over pane 59142 while a document is read.
  bool CreateProgressBar(std::string_view text);
  void SetProgress(double percent, std::string_view text);
  void EndProgress(std::string_view text);
  QProgressBar* ProgressBar() const { return progress_; }

  // The 3-D view attached to the document (null: the current one), its frame
  // placed over the child's window (null: the active one) right of the
  // child's tree column when the child shows the plan view, and activated;
  // 0 when no 3-D view exists.
  int Position3DFrame(CChildFrame* child, CVeskDoc* document);
  // The refresh message: the current document's views updated with hint
  // 10000, marked modified when lParam is not 0; with wParam 1 its 2-D view
  // first measures its scroll range anew. Nothing without a document.
  void Refresh(int wParam, int lParam);

protected:
  // Asks each modified document once whether to save it; Cancel keeps
  // everything open and every calculation running. Otherwise the
  // calculations stop, the bar state and placement are stored and the
  // documents close.
  void closeEvent(QCloseEvent* event) override;
  // The first showing brings the window onto the screen: a placement from
  // another screen, or a profile edited by hand, may lie off this one or
  // exceed it. A window manager frames the window only once it shows, so the
  // first activation brings it there again, decoration included.
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A right press on a toolbar opens the toolbars' menu 195; the press then
  // goes on as usual (it presses no button).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The main window offers no menu of its own over its bars.
  QMenu* createPopupMenu() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void CreateStatusBar();
  void CreateToolbars();
  QToolBar* CreateToolbar(unsigned barId, int titleId, const std::vector<unsigned>& buttons);
  void CreateMenus();
  void FillRecentFiles(QMenu& menu);
  void FillWindowList(QMenu& menu);
  void ShowToolbarMenu(QPoint at);
  void RestorePlacement();
  void StorePlacement() const;
  void LoadBarState();
  void SaveBarState() const;
  void AddCommands();
  void UpdatePanes();
  // CAP and NUM, read from the keyboard when its locks may have changed.
  void UpdateLockKeyPanes();
  void UpdateTitle();
  void NewWindow();
  // The 3-D view's window on the active document, made when there is none.
  void Open3DView();
  void ToggleBoundary();

  CVeskApp& app_;
  QMdiArea* mdiArea_;
  std::unique_ptr<CommandRouter> router_;
  CommandTable commands_;
  std::map<unsigned, QToolBar*> toolbars_;
  MessagePane* messagePane_ = nullptr;
  std::map<unsigned, QLabel*> panes_;
  QProgressBar* progress_ = nullptr;
  std::unique_ptr<ui::LockKeyWatch> lockKeyWatch_;
  bool lockKeysRead_ = false;
  bool shown_ = false;
  bool activated_ = false;
};

}  // namespace vesk
