#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>

#include "vesk/model/AppHost.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/Location.h"
#include "vesk/model/ParameterBlock.h"
#include "vesk/model/PlanViewObserver.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/views/PlanDrawing.h"
#include "vesk/views/TrackerDrag.h"

class QPainter;

namespace vesk {

class RectTracker;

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
// visible part). Mouse and key handling beyond a running tracker drag belongs
// to the view's editing interaction, which adds its commands to the same
// table.
class CVeskView : public QAbstractScrollArea,
                  public AppView,
                  public PlanViewObserver,
                  public DocumentObserver,
                  public CommandTarget {
public:
  // Print modes.
  static constexpr int printModePage = 0;
  static constexpr int printModeScreen = 1;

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

  // --- Drawing ---
  // The network with this view's marks into the context (prepared by the
  // caller), the part inside `wanted` (logical units) or all of it.
  void DrawContents(DeviceContext& dc, std::optional<Rect> wanted = std::nullopt);
  // The picture of the client area as the screen shows it.
  const QImage& Picture();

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
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void AddCommands();
  void AddDisplayCommand(unsigned id, int ParameterBlock::*flag,
                         const std::function<void(ParameterBlock&)>& then = {});
  void AddPrintCommand(unsigned id, int mode, bool preview);
  ParameterBlock* Block() const;
  void FinishEdit(int hint);
  QWidget* Frame() const;
  // Draws the box (client pixels) of the picture anew.
  void RenderInto(QImage& picture, const Rect& box);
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
  int printMode_ = printModePage;
  int viewPlane_ = 0;
  Location origin_;
  bool redrawSuppressed_ = false;
  // The picture of the client area at `pictureScroll_`; redrawn when stale.
  QImage picture_;
  bool pictureValid_ = false;
  DevicePoint pictureScroll_;
  std::unique_ptr<TrackerDrag> drag_;
  DragDone dragDone_;
  // Cleared when the view goes; read by what a worker posted for it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vesk
