#pragma once

#include <string_view>
#include <vector>

namespace vesk {

class CVeskDoc;
class PlayGround;
class VeskItem;

// View type codes.
inline constexpr int view2D = 0;
inline constexpr int view3D = 10;
inline constexpr int viewList = 20;
inline constexpr int viewTree = 30;

// A view of a document as model code sees it, without the window system.
class AppView {
public:
  virtual ~AppView() = default;
  // One of the view type codes.
  virtual int ViewTypeCode() const = 0;
  virtual CVeskDoc* GetDocument() const = 0;
  // The number "New Window" gave the view's window; 0 for none.
  virtual int WindowNumber() const { return 0; }
  // 2-D views: the plane shown (0 plan, 1 side, 2 end).
  virtual int GetPlane() const { return 0; }
  // 2-D views: whether redrawing waits (the importers suppress it while they add).
  virtual void SetRedrawSuppressed(bool) {}
  // 2-D views: "New Window" numbers a new view's window.
  virtual void SetWindowNumber(int) {}
  // 2-D views: the scroll range follows the frame's size and resolution again.
  virtual void UpdateScrollSizes() {}
  // 2-D views: positions are shown in screen pixels rather than world units.
  virtual bool ShowsScreenCoordinates() const { return false; }
  // 2-D views: the position pane shows where the mouse is again.
  virtual void UpdatePosition() {}
  virtual void SetCaption(std::string_view text) = 0;
};

// What the application offers model code: its frames and views, the status
// bar, the embedded-drawing document and the sheets. It stands for the
// application object and its main frame, which model code reaches only
// through it. The application installs one; tests install fakes. Without one
// there are no views and no sheets.
class AppHost {
public:
  virtual ~AppHost() = default;

  // The active view of the main window's active child frame; null for none.
  virtual AppView* GetActiveView() const = 0;
  // Makes the view the active one of its frame, with notification.
  virtual void ActivateView(AppView* view) = 0;
  // The document's views in their order.
  virtual std::vector<AppView*> GetViews(const CVeskDoc& document) const = 0;
  // The document of an embedded item while it is being drawn; null otherwise.
  virtual CVeskDoc* GetEmbeddedDrawingDocument() const { return nullptr; }

  // Sends the main frame the refresh message with both values (synchronously).
  virtual void NotifyMainFrame(int wParam, int lParam) = 0;
  // Puts the text into the main window's message pane.
  virtual void ShowStatusMessage(std::string_view text) = 0;
  // Puts a calculation's text into the message pane, `whole` (when not
  // empty) the full account it stands for. The text belongs to the document
  // (none: to no document): it shows only while that document is active,
  // and again when it becomes active once more.
  virtual void ShowCalculationStatus(const CVeskDoc* /*document*/, std::string_view text,
                                     std::string_view /*whole*/) {
    ShowStatusMessage(text);
  }
  // Puts the text into the status bar's pane with the id; false when there
  // is no status bar (or no such pane).
  virtual bool SetPaneText(int /*paneId*/, std::string_view /*text*/) { return false; }
  // Moves the status bar's progress bar, while one is shown, to the percent
  // and puts the text into the message pane.
  virtual void SetProgress(double /*percent*/, std::string_view /*text*/) {}
  // Stores the parameter block as the default system parameter file.
  virtual void StoreDefaultParameterFile() {}
  // Attaches the 3-D view to the document (null: the current one), places
  // its frame beside the active plan window and activates it; false without
  // a 3-D view or without frames.
  virtual bool Position3DFrame(CVeskDoc* /*document*/) { return false; }

  // The property sheets; each modal one answers false when the user cancelled.
  // The 3-D sheet shows modeless at the mouse (0) or the main window's
  // bottom-right corner (1).
  virtual void Open3DProperties(int position) = 0;
  virtual bool RunSettingsSheet() = 0;
  // The item property sheet on the frame (null: the current document's own).
  virtual bool RunItemPropertySheet(const std::vector<VeskItem*>& items, PlayGround* frame,
                                    int option1, int option2) = 0;
  virtual bool RunObjectSheet(VeskItem& object) = 0;
  virtual bool RunObservationSheet(VeskItem& observation) = 0;
  // The Observation dialog, modal and without a parent, on the observation
  // (null: a new one) with the caller's value; false unless it ended with OK.
  virtual bool RunObservationDialog(int value, VeskItem* observation) = 0;
};

// The installed host (not owned; it must outlive its installation), or null.
AppHost* GetAppHost();
void SetAppHost(AppHost* host);

}  // namespace vesk
