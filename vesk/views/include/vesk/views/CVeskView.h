#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/PaintRecording.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/views/PictureReplay.h"
#include "vesk/views/PlanDrawing.h"
#include "vesk/views/TrackerDrag.h"
#include "vesk/views/VeskDataHelper.h"

class QMenu;
class QMimeData;
class QPainter;

namespace vesk {

class DxfElement;
class RectTracker;
class VeskDataHelper;

// The text of the position pane: "%8.3lf; %8.3lf" of the two values.
std::string PositionPaneText(double horizontal, double vertical);

// The plan, side and end view of a document (view type 0): the network
// projected onto plane 0 (X across, Y up), 1 (X, Z) or 2 (Y, Z) through the
// document's coordinate frame, scrolled over the plane's whole drawing.
//
// Logical units are the frame's device points (the whole drawing, its
// top-left corner at 0, 0); client pixels are logical units less the scroll
// position. The view keeps its picture in a buffer: a model change redraws
// it, an expose only copies it, and scrolling copies what stays visible and
// draws only the strips that come into view.
//
// Its commands: the display switches of the document's parameter block (each
// undoable), the plane commands and printing (mode 0 the whole drawing, 1 the
// visible part), and the editing ones: the mouse modes that create items,
// zoom, lock, calculate, properties, copy, cut and paste.
//
// The mouse edits in its mode: select mode grabs items to drag them, a click
// on one selects it alone, Ctrl toggles it and a rubber band selects what it
// covers; an object mode
// places a new object where the button goes up; an observation mode picks
// sources and connects them to the next object clicked. Every finished edit
// returns to select mode unless Shift is held. A locked document ignores
// them all and says so in the status bar; it still zooms.
class CVeskView : public QAbstractScrollArea,
                  public AppView,
                  public PlanViewObserver,
                  public DocumentObserver,
                  public CommandTarget {
public:
  // Print modes.
  static constexpr int printModePage = 0;
  static constexpr int printModeScreen = 1;
  // The document's list view prints its list.
  static constexpr int printModeList = 2;
  // Mouse modes besides the add modes, which are the item type ids.
  static constexpr int modeSelect = 1;
  static constexpr int modeZoom = 3;
  static constexpr int modeLine = 61285;
  // Key flags of the mouse handling.
  static constexpr int keyShift = 4;
  static constexpr int keyControl = 8;

  // Registers with the document as its observer and 2-D view, and starts in
  // select mode, plan view, at the scroll position (0, 0).
  CVeskView(CVeskDoc& document, QWidget* parent);
  ~CVeskView() override;
  CVeskView(const CVeskView&) = delete;
  CVeskView& operator=(const CVeskView&) = delete;

  // --- AppView ---
  int ViewTypeCode() const override { return view2D; }
  CVeskDoc* GetDocument() const override { return &document_; }
  int WindowNumber() const override { return viewNumber_; }
  void SetWindowNumber(int number) override { viewNumber_ = number; }
  int GetPlane() const override { return viewPlane_; }
  void SetRedrawSuppressed(bool suppressed) override;
  void UpdateScrollSizes() override;
  bool ShowsScreenCoordinates() const override { return showScreenCoordinates_ != 0; }
  void UpdatePosition() override { OnUpdatePosition(); }
  void SetCaption(std::string_view text) override;

  // --- PlanViewObserver ---
  std::vector<VeskItem*> GetSelection() const override { return selection_; }
  void SetSelection(const std::vector<VeskItem*>& items) override;
  // Also the picks and a waiting grab lose the item.
  void RemoveFromSelection(const VeskItem* item) override;
  void ForgetModelItems() override;
  void ReturnToSelectMode(bool modified) override;
  void InvalidateView() override;
  void SetPlane(int plane) override { SetViewPlane(plane); }
  void ScrollToDevicePoint(DevicePoint point) override { ScrollToPosition(point); }
  bool IsFrameVisible() const override;
  void ShowFrame(bool show) override;
  void CloseFrame() override;
  void UpdateFrameTitle() override;
  void PostCalculationFinished(bool success) override;

  // --- DocumentObserver: every hint redraws the whole picture ---
  void OnUpdate(int hint, VeskObject* object) override;

  // --- CommandTarget ---
  bool HandlesCommand(unsigned id) const override { return commands_.HandlesCommand(id); }
  void OnCommand(unsigned id) override;
  void OnUpdateCommand(CommandState& state) override { commands_.OnUpdateCommand(state); }
  CommandTable& Commands() { return commands_; }

  // --- Mapping and scrolling ---
  // Prepares a context of this view: the frame measures the device the
  // first time; MM_TEXT; on screen the scroll position is logical (0, 0).
  void OnPrepareDC(DeviceContext& dc) const;
  // The scroll position in logical units.
  DevicePoint ScrollPosition() const;
  // With a point: the scroll range anew, then scrolled there. Either way the
  // origin becomes the model point at the scroll position; a copy of it.
  Location ScrollToPosition(std::optional<DevicePoint> point = std::nullopt);
  const Location& Origin() const { return origin_; }
  // The size of the plane's whole drawing in logical units.
  DevicePoint TotalSize() const;
  // Client pixels to logical units, and back.
  DevicePoint ToLogical(DevicePoint client) const;
  DevicePoint ToClient(DevicePoint logical) const;

  // --- Planes ---
  void SetViewPlane(int plane);
  // Keeps the picture's scale and moves the origin from the current plane
  // into `plane`, for a client area of the size.
  void AdaptOrigin(int plane, DevicePoint clientSize);

  // --- Locating ---
  // The item goes to the end of its list (drawn last) with its locate mark
  // set, and the view scrolls so that it shows with a margin.
  void LocateObject(VeskItem& item);
  // Objects as LocateObject; an observation locates its source and its
  // target in turn (one toggle for all observations); others are ignored.
  void LocateItem(VeskItem& item);

  // --- Position pane ---
  // The mouse position becomes the cursor location; the pane shows it.
  void OnUpdatePosition();
  // Logical (x, y): the model point, or with screen coordinates shown the
  // values themselves.
  void SetCursorLocation(int x, int y);
  const Location& CursorLocation() const { return cursorLocation_; }
  DevicePoint GetCursorDevicePoint() const;
  // Pane 59142 shows the cursor location ("%8.3lf; %8.3lf").
  void UpdatePositionPane(CommandState* state = nullptr);
  // The test page's switch: the pane shows logical units.
  int* GetDisplayOptions() { return &showScreenCoordinates_; }

  // --- Display switches ---
  // Undoable: the block's old state is recorded, the change is made, and
  // every view of the document is updated with hint 2 as modified.
  void ChangeDisplay(const std::function<void(ParameterBlock&)>& change);
  void ToggleDisplayFlag(int ParameterBlock::*flag);

  // --- Mouse modes (ViewModes.cpp) ---
  int GetMouseMode() const { return mouseMode_; }
  // Only select and zoom mode while the document is locked. The picks are
  // cleared; select mode updates the views with the hint; other modes make
  // this view the active one.
  void SetMouseMode(int mode, bool modified, int hint, VeskObject* object);
  // A second time on the same mode returns to select mode.
  void ToggleMouseMode(int mode);
  // The cursor the mode shows over the drawing area.
  const QCursor& ModeCursor() const { return modeCursor_; }
  // Sources picked for the observations of the mode, in order.
  const std::vector<VeskItem*>& PickedObjects() const { return pickedObjects_; }
  // The cursor a tracker chose under the mouse; none when no tracker claims
  // it.
  const std::optional<QCursor>& TrackerCursor() const { return trackerCursor_; }

  // --- Drawing elements (ViewElements.cpp) ---
  // Drags the handle of a selected element under the client point or, in
  // line mode, draws a new element of the DXF type `kind` from it; -1 when
  // the point is on a selected element's middle, or (select mode) on no
  // handle, so that the caller grabs instead. A finished drag is one undo
  // step; the new element becomes the selection.
  int TrackElement(int keys, DevicePoint client, int kind);
  // The first element of the list with a handle at the client point: the
  // handle (8 for its middle) and the element; -1 and null when none.
  std::pair<int, DxfElement*> FindHandleAt(DevicePoint client,
                                           const std::vector<VeskItem*>& list) const;

  // --- Selection (ViewSelection.cpp); points are logical ---
  VeskItem* HitObject(DevicePoint point) const;
  VeskItem* HitObservation(DevicePoint point) const;
  // The first drawing element under the point.
  VeskItem* HitElement(DevicePoint point) const;
  // The first selected object under the point.
  VeskItem* FindSelectedAt(DevicePoint point) const;
  // Nothing for a kind the filter hides; an item already selected leaves
  // only with `toggle`.
  void SelectItem(VeskItem* item, bool toggle);
  void ClearSelection();
  void ClearPicked();
  // Selects nothing, then select mode (used by "Clear All").
  void ResetSelection();
  // After asking: every selected item the filter shows leaves the model.
  void DeleteSelection();
  bool HasSelection() const { return !selection_.empty(); }

  // --- Zoom (ViewZoom.cpp) ---
  // The whole drawing into the client area; undoable by "Undo zoom".
  void ZoomTotal();
  void UndoZoom();

  // --- Clipboard (ViewClipboard.cpp) ---
  // The selected objects, the one under the mouse first, and the
  // observations between them, as format "VeskObjects"; a cut also takes
  // them out of the model, as one undo step.
  void CopySelection(bool cut);
  // Adds what the clipboard holds, renamed where names are taken, and
  // selects it; `atCursor` puts the first object at the cursor location.
  void Paste(bool atCursor);
  static bool ClipboardHasObjects();

  // --- Properties, calculation and context menu (ViewEditing.cpp) ---
  // The sheet of the object or observation at the client point, else the
  // settings sheet.
  void ShowPropertiesAt(DevicePoint client);
  // With success the views show the results (hint 10002).
  void OnCalculationFinished(bool success);
  // Menu 171 when a selected item lies at the client point, else 162, with
  // each command's state; the view becomes the active one.
  std::unique_ptr<QMenu> BuildViewContextMenu(DevicePoint client);
  // Where a menu opened from the keyboard points, in client coordinates: at
  // the first selected object or element the window shows, else at the
  // window's centre.
  DevicePoint KeyboardMenuPoint();
  // A command of the whole route: the application's when it installed a
  // dispatcher, else this view's.
  void RunRoutedCommand(unsigned id);

  // --- Drag and drop (ViewDragDrop.cpp) ---
  VeskDataHelper& DataHelper() const { return *dataHelper_; }
  // Tests and the application replace how a drag runs (QDrag by default).
  void SetDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

  // --- Drawing ---
  // The network with this view's marks into the context (prepared by the
  // caller), the part inside `wanted` (logical units) or all of it.
  void DrawContents(DeviceContext& dc, std::optional<Rect> wanted = std::nullopt);
  // The picture of the client area as the screen shows it.
  const QImage& Picture();
  // The client area drawn on this thread alone, straight into a new picture,
  // as Picture would show it.
  QImage DrawPictureDirectly();

  // --- Printing ---
  int GetPrintMode() const { return printMode_; }
  // Prints (or previews) in the mode through the print dialogs; the scroll
  // range is measured anew afterwards.
  void Print(int mode, bool preview);
  // One printed page into the painter's device at the resolution: the
  // drawing of the plane below the header, fitted to the page (mode 0) or
  // the visible part of it (mode 1), then the header, legends and footer.
  void PrintPage(QPainter& painter, double dotsPerInchX, double dotsPerInchY);

  // --- Tracker drags (the interaction starts them from its mouse handlers) ---
  // Each returns false, starting nothing, while a window holds the mouse;
  // otherwise `done` runs once the drag ends, with whether the rectangle
  // changed. Points are client pixels.
  using DragDone = std::function<void(bool changed)>;
  // Moves or resizes by the handle under the point, or starts a new
  // rectangle there; the feedback is drawn over `background`.
  bool Track(RectTracker& tracker, DevicePoint point, QImage background, DragDone done);
  // A new rectangle from the point, dragged by its bottom-right corner.
  bool TrackRubberBand(RectTracker& tracker, DevicePoint point, bool allowInvert, DragDone done);
  bool TrackHandle(RectTracker& tracker, int handle, DevicePoint point,
                   std::optional<QImage> background, DragDone done);
  bool IsTracking() const { return drag_ != nullptr; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void AddCommands();
  void AddEditingCommands();
  // Mouse handling by mode; points are client pixels, keys the key flags.
  void OnLButtonDown(int keys, DevicePoint client);
  void OnLButtonUp(int keys, DevicePoint client);
  void OnRButtonDown(int keys, DevicePoint client);
  void OnMouseMove(int keys, DevicePoint client);
  // Which cursor the trackers of drawing elements ask for at the point.
  void UpdateTrackerCursor(int keys, DevicePoint client);
  void FinishElementTrack(int keys, DxfElement* element, bool changed);
  // A context of the client area, mapped as the view draws.
  DeviceContext ClientContext() const;
  bool IsInDrawingArea(DevicePoint logical) const;
  // With Shift the mode stays and the views update; else select mode.
  void FinishEdit(int keys, int hint, VeskObject* object);
  void PickOrConnect(int keys, DevicePoint logical);
  bool PickObjectAt(int keys, DevicePoint logical, bool refreshLater);
  void RefreshPicked();
  void SelectAt(int keys, DevicePoint logical);
  void SelectInBand(int keys, Rect band, bool hadSelection);
  void ZoomToRect(int keys, DevicePoint logical);
  // Zoom factors (one for both axes) that show a picture of the size
  // (logical units at the zoom now) whole in the client area, less the
  // reserved units, filling it in one direction; the scroll bars the zoomed
  // drawing needs are left out of the area.
  bool FitToClient(DevicePoint picture, DevicePoint reserved, DPoint& scales) const;
  // The client area once the scroll bars follow a drawing of the total size.
  QSize ClientSizeFor(DevicePoint total) const;
  // Pushes the present zoom on the zoom stack, then shows the plane at the
  // scales from the logical point.
  void ApplyZoom(DevicePoint from, DPoint scales);
  // ZoomTotal's fit, without the refresh of the other views.
  void FitWholeDrawing();
  // Whether an object of the network lies in the client area.
  bool ShowsAnyObject() const;
  // Once, when the view first shows at its size: a zoom kept from a window
  // of another size that shows none of the network gives way to the whole
  // drawing.
  void BringNetworkIntoSight();
  // Starts a grab of the item under the point; its drag begins once the
  // mouse leaves the drag distance.
  void GrabAt(int keys, DevicePoint logical);
  void StartGrabDrag();
  void EndGrab();
  // The button went up within the drag distance: the grabbed item alone is
  // selected.
  void SelectGrabbed();
  // Moves or copies the work list to the drop point as one undo step; a copy
  // the model refuses is reported and nothing changes. Whether anything did.
  bool ApplyDrop(bool copy);
  // The items of the work list (copies of them) placed at the landing point,
  // keeping their offsets from the first; refused copies throw.
  void PlaceDropped(bool copy, DevicePoint landing);
  // The selected objects, `head` first, and the observations between them.
  std::vector<VeskItem*> CollectCopyList(VeskItem* head) const;
  void AddDisplayCommand(unsigned id, int ParameterBlock::*flag,
                         const std::function<void(ParameterBlock&)>& then = {});
  void AddPrintCommand(unsigned id, int mode, bool preview);
  ParameterBlock* Block() const;
  QWidget* Frame() const;
  // Shows or hides the scroll bars for their ranges now, the viewport resized.
  void ShowOrHideScrollBars();
  // Draws the box (client pixels) of the picture anew.
  void RenderInto(QImage& picture, const Rect& box);
  // Records the drawing of the client area and a client size around it.
  void Record();
  // Whether the recording holds the box (client pixels at the scroll now).
  bool Recorded(const QRect& box) const;
  // Plays the recording into the box (client pixels) of the picture.
  void Replay(QImage& picture, const QRect& box);
  void EndDrag(const std::function<bool(TrackerDrag&)>& end);
  void PrepareForPrinting(DeviceContext& dc) const;
  void PreparePrintDC(DeviceContext& dc) const;
  int HeaderHeight() const;

  CVeskDoc& document_;
  CommandTable commands_;
  int viewNumber_ = 0;
  int showScreenCoordinates_ = 0;
  Location cursorLocation_;
  std::vector<VeskItem*> selection_;
  std::vector<VeskItem*> pickedObjects_;
  // The items of one drag, copy, cut or paste; empty outside them.
  std::vector<VeskItem*> workList_;
  int mouseMode_ = modeSelect;
  QCursor modeCursor_;
  QCursor previousCursor_;
  bool modeCursorIsHandle_ = false;
  // Shown over an element's handle while objects are picked.
  QCursor handleCursor_;
  std::optional<QCursor> trackerCursor_;
  // The tracker of the element being dragged, and the element being drawn
  // in line mode, while TrackElement runs.
  RectTracker* activeTracker_ = nullptr;
  std::unique_ptr<DxfElement> newElement_;
  // The rubber band or zoom band of a running tracker drag.
  std::unique_ptr<RectTracker> bandTracker_;
  // A grab waiting for the mouse to leave the drag distance.
  struct Grab {
    int keys = 0;
    QPoint start;
    DevicePoint logical;
  };
  std::optional<Grab> grab_;
  DragRunner dragRunner_;
  std::shared_ptr<VeskDataHelper> dataHelper_;
  int printMode_ = printModePage;
  int viewPlane_ = 0;
  Location origin_;
  bool shownBefore_ = false;
  bool redrawSuppressed_ = false;
  bool layingOutScrollBars_ = false;
  // The picture of the client area at `pictureScroll_`; redrawn when stale.
  QImage picture_;
  bool pictureValid_ = false;
  // Where the items leave ink, made with a whole picture and kept while it
  // is valid, so that a scroll draws only the items in the new strips.
  std::unique_ptr<PlanInkIndex> inkIndex_;
  DevicePoint pictureScroll_;
  // The drawing around the client area at `recordingScroll_`, made on this
  // thread and played back on several: kept while the picture is valid, so
  // that a scroll plays the strips that come into view from it.
  PaintRecording recording_{QSize(), 96, 96};
  bool recorded_ = false;
  DevicePoint recordingScroll_;
  std::shared_ptr<PictureReplay> replay_ = PictureReplay::Shared();
  std::unique_ptr<TrackerDrag> drag_;
  DragDone dragDone_;
  // Cleared when the view goes; read by what a worker posted for it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vesk
