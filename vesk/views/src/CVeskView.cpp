#include "vesk/views/CVeskView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shared/MemoryPages.h"
#include "shared/stdstring.h"
#include "ui/GuiThread.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/painting/QtConversions.h"
#include "vesk/model/painting/RectTracker.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/DocumentWindow.h"
#include "vesk/views/BufferDC.h"
#include "vesk/views/ModeCursors.h"
#include "vesk/views/VeskDataHelper.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Moves the pixels of the picture (32 bits each) by (dx, dy) where it is;
// what moves out is lost, what comes in keeps its old pixels.
void ShiftPixels(QImage& picture, int dx, int dy) {
  const int w = picture.width();
  const int h = picture.height();
  if (std::abs(dx) >= w || std::abs(dy) >= h) return;
  const qsizetype line = picture.bytesPerLine();
  uchar* const bits = picture.bits();
  const std::size_t bytes = static_cast<std::size_t>(w - std::abs(dx)) * 4;
  const int rows = h - std::abs(dy);
  for (int i = 0; i < rows; ++i) {
    // Rows moving down are moved from the bottom, so that none is read after
    // it was written over.
    const int from = dy > 0 ? rows - 1 - i : i - dy;
    uchar* const source = bits + from * line + std::max(0, -dx) * 4;
    uchar* const target = bits + (from + dy) * line + std::max(0, dx) * 4;
    std::memmove(target, source, bytes);
  }
}

}  // namespace

CVeskView::CVeskView(CVeskDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
  const CurrentDocumentScope current(&document_);
  cursorLocation_ = Location();
  origin_ = Location();
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAcceptDrops(true);
  dataHelper_ = VeskDataHelper::For(document_);
  dragRunner_ = [this](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
    auto* drag = new QDrag(viewport());
    drag->setMimeData(data.release());
    return drag->exec(allowed, Qt::MoveAction);
  };
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  handleCursor_ = HandleCursor();
  AddCommands();
  AddEditingCommands();
  document_.AddObserver(this);
  document_.AddPlanView(this);
  UpdateScrollSizes();
  ScrollToPosition();
}

CVeskView::~CVeskView() {
  *alive_ = false;
  document_.RemovePlanView(this);
  document_.RemoveObserver(this);
}

// --- AppView ---

void CVeskView::SetRedrawSuppressed(bool suppressed) {
  redrawSuppressed_ = suppressed;
  if (!suppressed) InvalidateView();
}

void CVeskView::SetCaption(std::string_view text) {
  setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// --- PlanViewObserver ---

void CVeskView::SetSelection(const std::vector<VeskItem*>& items) {
  selection_ = items;
  InvalidateView();
}

void CVeskView::InvalidateView() {
  pictureValid_ = false;
  inkIndex_.reset();
  recorded_ = false;
  if (!redrawSuppressed_) viewport()->update();
}

QWidget* CVeskView::Frame() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) return frame;
  return nullptr;
}

bool CVeskView::IsFrameVisible() const {
  const QWidget* frame = Frame();
  return frame && frame->isVisible();
}

void CVeskView::ShowFrame(bool show) {
  if (QWidget* frame = Frame()) frame->setVisible(show);
}

void CVeskView::CloseFrame() {
  if (QWidget* frame = Frame()) frame->close();
}

void CVeskView::UpdateFrameTitle() {
  if (auto* window = dynamic_cast<DocumentWindow*>(Frame())) window->UpdateTitle();
}

void CVeskView::PostCalculationFinished(bool success) {
  // Called on the worker: the results are taken over on this view's thread,
  // unless the view has gone by then (its document goes after it).
  ui::postToGuiThread([this, alive = alive_, success] {
    if (*alive) OnCalculationFinished(success);
  });
}

void CVeskView::OnUpdate(int hint, VeskObject*) {
  // A general refresh may follow a new mapping of the frame (another unit,
  // boundary or zoom): the origin is read again where the view stands.
  if (hint == CVeskDoc::hintRefresh) ScrollToPosition();
  InvalidateView();
}

void CVeskView::OnCommand(unsigned id) {
  const CurrentDocumentScope current(&document_);
  commands_.OnCommand(id);
}

// --- Mapping and scrolling ---

void CVeskView::OnPrepareDC(DeviceContext& dc) const {
  PlayGround* frame = document_.GetPlayGround();
  if (!frame) return;
  if (!frame->HasDeviceResolution()) frame->SetDeviceResolution(dc);
  frame->SetMapMode(dc, 0);
  if (dc.IsPrinting()) return;
  const DevicePoint s = ScrollPosition();
  dc.SetViewportOrg({-s.x, -s.y});
}

DevicePoint CVeskView::ScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

DevicePoint CVeskView::ToLogical(DevicePoint client) const {
  const DevicePoint s = ScrollPosition();
  return {client.x + s.x, client.y + s.y};
}

DevicePoint CVeskView::ToClient(DevicePoint logical) const {
  const DevicePoint s = ScrollPosition();
  return {logical.x - s.x, logical.y - s.y};
}

void CVeskView::UpdateScrollSizes() {
  PlayGround* frame = document_.GetPlayGround();
  if (!frame) return;
  frame->SetFitTargetSize(0, 0);
  const DevicePoint total = TotalSize();
  const QSize client = viewport()->size();
  const auto setUp = [](QScrollBar* bar, int total, int visible) {
    bar->setRange(0, std::max(0, total - visible));
    bar->setPageStep(std::max(1, visible));
    bar->setSingleStep(std::max(1, total / 100));
  };
  setUp(horizontalScrollBar(), total.x, client.width());
  setUp(verticalScrollBar(), total.y, client.height());
  InvalidateView();
  ShowOrHideScrollBars();
}

void CVeskView::ShowOrHideScrollBars() {
  // Qt shows or hides the bars for their new ranges in a queued call, after
  // a repaint may already have drawn the whole picture at the old client
  // size; the resize then draws it again. Laid out now, the view is drawn
  // once, at the size it keeps. The resize this sends comes back here.
  if (layingOutScrollBars_) return;
  layingOutScrollBars_ = true;
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  layingOutScrollBars_ = false;
}

DevicePoint CVeskView::TotalSize() const {
  const PlayGround* frame = document_.GetPlayGround();
  if (!frame) return {};
  DeviceContext screen(nullptr, logicalDpiX(), logicalDpiY());
  OnPrepareDC(screen);
  const DevicePoint total = screen.LPtoDPSize(frame->GetLogicalExtent(viewPlane_));
  return {std::abs(total.x), std::abs(total.y)};
}

Location CVeskView::ScrollToPosition(std::optional<DevicePoint> point) {
  const CurrentDocumentScope current(&document_);
  if (point) {
    UpdateScrollSizes();
    horizontalScrollBar()->setValue(point->x);
    verticalScrollBar()->setValue(point->y);
  }
  if (document_.GetPlayGround()) {
    const DevicePoint s = ScrollPosition();
    origin_.SetFromDevice(s.x, s.y, viewPlane_, 0);
  }
  return origin_;
}

void CVeskView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  // Once the window's layout has given the view its size.
  QTimer::singleShot(0, this, [this] { BringNetworkIntoSight(); });
}

void CVeskView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
}

void CVeskView::scrollContentsBy(int dx, int dy) {
  ScrollToPosition();
  const QSize client = viewport()->size();
  if (pictureValid_ && picture_.size() == client) {
    // What stays visible moves; only the strips that come into view are drawn.
    ShiftPixels(picture_, dx, dy);
    const int w = client.width();
    const int h = client.height();
    std::vector<QRect> strips;
    if (dx != 0) strips.push_back(dx > 0 ? QRect(0, 0, dx, h) : QRect(w + dx, 0, -dx, h));
    if (dy != 0) strips.push_back(dy > 0 ? QRect(0, 0, w, dy) : QRect(0, h + dy, w, -dy));
    pictureScroll_ = ScrollPosition();
    for (const QRect& strip : strips) {
      if (Recorded(strip)) {
        Replay(picture_, strip);
        continue;
      }
      // Beyond what was recorded the picture is drawn anew when next shown;
      // until then (while redrawing waits) the strip shows the background.
      pictureValid_ = false;
      QPainter(&picture_).fillRect(strip, ToQColor(DeviceContext().GetBkColor()));
    }
  }
  viewport()->update();
}

// --- Drawing ---

void CVeskView::DrawContents(DeviceContext& dc, std::optional<Rect> wanted) {
  const CurrentDocumentScope current(&document_);
  replay_->WaitForText();
  PlanDrawingRequest request;
  request.plane = viewPlane_;
  request.selection = &selection_;
  request.picked = &pickedObjects_;
  request.wanted = wanted;
  // A recording covers three client sizes each way and its items are
  // skipped on its parts' threads: an index, made here, would cost it more
  // than it saves.
  if (wanted && !dc.IsPrinting() && !dc.Recording()) {
    if (!inkIndex_ || inkIndex_->Plane() != viewPlane_)
      inkIndex_ = std::make_unique<PlanInkIndex>(dc, document_, viewPlane_);
    request.index = inkIndex_.get();
  }
  request.runParts = [this](int count, const std::function<void(int)>& task) { replay_->RunAll(count, task); };
  request.partCount = 2 * replay_->Threads();
  DrawPlanContents(dc, document_, request);
}

void CVeskView::RenderInto(QImage& picture, const Rect& box) {
  const CurrentDocumentScope current(&document_);
  BufferDC buffer(*this, box);
  const DevicePoint topLeft = ToLogical({box.left, box.top});
  const DevicePoint bottomRight = ToLogical({box.right, box.bottom});
  DrawContents(buffer.GetMemoryDC(), Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
  QPainter painter(&picture);
  buffer.Flush(painter);
}

void CVeskView::Record() {
  const CurrentDocumentScope current(&document_);
  const QSize client = viewport()->size();
  recording_.Restart(client, logicalDpiX(), logicalDpiY());
  recordingScroll_ = ScrollPosition();
  recorded_ = true;
  // Text is measured as on the picture it is played into.
  const QImage metrics(1, 1, QImage::Format_RGB32);
  DeviceContext dc(recording_, metrics);
  OnPrepareDC(dc);
  const int w = client.width();
  const int h = client.height();
  const DevicePoint topLeft = ToLogical({-w, -h});
  const DevicePoint bottomRight = ToLogical({2 * w, 2 * h});
  DrawContents(dc, Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
  recording_.MakeIndex();
}

bool CVeskView::Recorded(const QRect& box) const {
  if (!recorded_) return false;
  const QSize size = recording_.DeviceSize();
  const QRect held(-size.width(), -size.height(), 3 * size.width(), 3 * size.height());
  const DevicePoint s = ScrollPosition();
  return held.contains(box.translated(s.x - recordingScroll_.x, s.y - recordingScroll_.y));
}

void CVeskView::Replay(QImage& picture, const QRect& box) {
  const DevicePoint s = ScrollPosition();
  replay_->Play(recording_, picture, box, {recordingScroll_.x - s.x, recordingScroll_.y - s.y},
                ToQColor(DeviceContext().GetBkColor()));
}

const QImage& CVeskView::Picture() {
  const QSize client = viewport()->size();
  const bool stale = !pictureValid_ || !(pictureScroll_ == ScrollPosition());
  if (picture_.size() != client || (stale && !redrawSuppressed_)) {
    const QRect whole({}, client);
    if (!Recorded(whole) || recording_.DeviceSize() != client) Record();
    // The buffer's memory is kept: every pixel is drawn anew. A new buffer's
    // pages come in with one call, not by a fault each on every playing
    // thread at once.
    if (picture_.size() != client) {
      picture_ = QImage(client, QImage::Format_RGB32);
      PopulatePages(picture_.bits(), static_cast<std::size_t>(picture_.sizeInBytes()));
    }
    Replay(picture_, whole);
    pictureScroll_ = ScrollPosition();
    pictureValid_ = true;
  }
  return picture_;
}

QImage CVeskView::DrawPictureDirectly() {
  const QSize client = viewport()->size();
  QImage picture(client, QImage::Format_RGB32);
  RenderInto(picture, {0, 0, client.width(), client.height()});
  return picture;
}

void CVeskView::paintEvent(QPaintEvent*) {
  // A drag over a picture of its own draws no other: drawing the view would
  // give the trackers of selected elements their rectangles back.
  const bool ownBackground = drag_ && drag_->Background();
  const QImage& picture = ownBackground ? *drag_->Background() : Picture();
  QPainter painter(viewport());
  painter.drawImage(0, 0, picture);
  if (drag_) drag_->DrawFeedback(painter);
  if (const std::optional<DevicePoint> feedback = dataHelper_->FeedbackPosition()) {
    DeviceContext dc(&painter, logicalDpiX(), logicalDpiY());
    OnPrepareDC(dc);
    dataHelper_->DrawPending(dc, *feedback);
  }
}

// --- Position pane ---

void CVeskView::OnUpdatePosition() {
  const QPoint client = viewport()->mapFromGlobal(QCursor::pos());
  const DevicePoint logical = ToLogical({client.x(), client.y()});
  SetCursorLocation(logical.x, logical.y);
  UpdatePositionPane();
}

void CVeskView::SetCursorLocation(int x, int y) {
  const CurrentDocumentScope current(&document_);
  if (!document_.GetPlayGround()) return;
  if (showScreenCoordinates_)
    cursorLocation_.SetPlaneComponents(x, y, viewPlane_);
  else
    cursorLocation_.SetFromDevice(x, y, viewPlane_, 0);
}

DevicePoint CVeskView::GetCursorDevicePoint() const {
  const CurrentDocumentScope current(&document_);
  return cursorLocation_.ToDevice(viewPlane_, 0);
}

std::string PositionPaneText(double horizontal, double vertical) {
  CStdString text;
  text.Format(ModelString(vesk_resources::IDS_POSITION_PANE).c_str(), horizontal, vertical);
  return text;
}

void CVeskView::UpdatePositionPane(CommandState* state) {
  const std::string text = PositionPaneText(cursorLocation_.HorzComponent(viewPlane_),
                                            cursorLocation_.VertComponent(viewPlane_));
  AppHost* host = GetAppHost();
  if (host && host->SetPaneText(vesk_resources::IDS_POSITION_PANE, text) && state) state->Enable();
}

// --- Tracker drags ---

bool CVeskView::TrackHandle(RectTracker& tracker, int handle, DevicePoint point,
                            std::optional<QImage> background, DragDone done) {
  const QWidget* grabber = QWidget::mouseGrabber();
  if (drag_ || (grabber && grabber != viewport())) return false;
  const QSize client = viewport()->size();
  drag_ = std::make_unique<TrackerDrag>(tracker, handle, point,
                                        DevicePoint{client.width(), client.height()},
                                        std::move(background));
  dragDone_ = std::move(done);
  viewport()->grabMouse();
  setFocus();
  viewport()->update();
  return true;
}

bool CVeskView::TrackRubberBand(RectTracker& tracker, DevicePoint point, bool allowInvert,
                                DragDone done) {
  tracker.allowInvert = allowInvert;
  const Rect saved = tracker.rect;
  tracker.rect = {point.x, point.y, point.x, point.y};
  if (TrackHandle(tracker, RectTracker::hitBottomRight, point, std::nullopt, std::move(done)))
    return true;
  tracker.rect = saved;
  return false;
}

bool CVeskView::Track(RectTracker& tracker, DevicePoint point, QImage background, DragDone done) {
  int handle = tracker.HitTestHandles(point);
  const Rect saved = tracker.rect;
  if (handle == RectTracker::hitNothing) {
    handle = RectTracker::hitBottomRight;
    tracker.rect = {point.x, point.y, point.x, point.y};
  }
  tracker.allowInvert = true;
  if (TrackHandle(tracker, handle, point, std::move(background), std::move(done))) return true;
  tracker.rect = saved;
  return false;
}

void CVeskView::EndDrag(const std::function<bool(TrackerDrag&)>& end) {
  if (!drag_) return;
  const bool changed = end(*drag_);
  drag_.reset();
  viewport()->releaseMouse();
  viewport()->update();
  if (const DragDone done = std::exchange(dragDone_, {})) done(changed);
}

void CVeskView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QAbstractScrollArea::keyPressEvent(event);
  } else if (drag_) {
    EndDrag(&TrackerDrag::Cancel);
  } else {
    SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr);
  }
}

void CVeskView::focusOutEvent(QFocusEvent* event) {
  EndDrag(&TrackerDrag::Abandon);
  QAbstractScrollArea::focusOutEvent(event);
}

}  // namespace vesk
