/*
 * Draws a document's 3-D drawing through a display list and lets the user turn it with the mouse.
 * The view registers itself as the global 3-D view and observes its document; notifications at
 * most mark the list stale and ask for a repaint, and the GL work waits for the next paint. A
 * change of projection is likewise noted in projectionDue_ and carried out by PaintFrame before it
 * draws. Free functions detach the view from a document or bring an element into sight in it.
 */
#include "vesk/views/CVesk3DView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <algorithm>
#include <qopengl.h>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/ui/PropSheetFrame.h"
#include "vesk/views/Projection3D.h"

namespace vesk {
namespace {

using Extent = std::array<double, 6>;

// The result holds the three lower bounds first and then the three upper ones. Without a block, a
// default-constructed one supplies them.
Extent BoundaryOf(const ParameterBlock* block) {
  BoundaryRecord boundary;
  if (block)
    block->GetBoundary(boundary, true);
  else
    ParameterBlock().GetBoundary(boundary, false);
  Extent extent;
  std::copy_n(boundary.Extent(), extent.size(), extent.begin());
  return extent;
}

// What the projection must hold: the document's boundary widened by its
// drawing, or without a document the default boundary.
Extent ProjectionExtent(const CVeskDoc* document) {
  if (!document) return BoundaryOf(GetParameterBlock(nullptr));
  Extent extent = BoundaryOf(GetParameterBlock(const_cast<CVeskDoc*>(document)));
  document->GetDrawing().GetExtent(extent, 2);
  return extent;
}

void RegisterContextMenu() {
  RegisterMenuResource(CVesk3DView::contextMenuId, {{command::properties3D, "3&D - Properties"}});
}

}  // namespace

// One matrix for all callers, returned by reference so that a write is seen everywhere. It starts
// as zeros, not as the identity.
std::array<float, 16>& SharedMatrix3D() {
  static std::array<float, 16> matrix{};
  return matrix;
}

void Detach3DViewFrom(const CVeskDoc& document) {
  if (auto* view = dynamic_cast<CVesk3DView*>(Get3DView()); view && view->GetDocument() == &document)
    view->AttachDocument(nullptr);
}

// False means that there is no 3-D view. True does not promise a flash, as ShowElement may return
// without marking the element.
bool LocateIn3DView(VeskItem& element, CVeskDoc& document) {
  auto* view = dynamic_cast<CVesk3DView*>(Get3DView());
  if (!view) return false;
  // The view shows the element's document before it is asked to flash it.
  if (AppHost* host = GetAppHost(); !host || !host->Position3DFrame(&document))
    view->AttachDocument(&document);
  view->ShowElement(element);
  return true;
}

CVesk3DView::CVesk3DView(CVeskDoc* document, QWidget* parent) : COpenGLView(parent) {
  SetStockScene(stockSceneEmpty);
  RegisterContextMenu();
  AddCommands();
  AttachDocument(document);
  Set3DView(this);
}

// The document must not go on notifying a destroyed observer. The global pointer is cleared only
// while it still names this view, as another one may have taken its place.
CVesk3DView::~CVesk3DView() {
  ClosePropertySheet();
  if (document_) document_->RemoveObserver(this);
  if (Get3DView() == this) Set3DView(nullptr);
}

void CVesk3DView::SetCaption(std::string_view text) {
  ParentFrame()->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CVesk3DView::OnUpdate(int, VeskObject*) {
  drawingList_.Invalidate();
  Redraw();
}

void CVesk3DView::OnContentsDeleted() {
  drawingList_.Invalidate();
  Redraw();
}

// Only a leaving drawing element makes the list stale, and null is treated like one. No repaint is
// asked for here.
void CVesk3DView::OnItemsLeaving(const VeskItem* item) {
  if (!item || item->IsDxfElement()) drawingList_.Invalidate();
}

// The list went with its context, so its name is forgotten instead of being deleted through GL.
void CVesk3DView::OnContextLost() { drawingList_.ForgetList(); }

void CVesk3DView::AddCommands() {
  const auto enableWhenActive = [](CommandState& state) { state.Enable(IsActive3DView()); };
  commands_.On(command::properties3D, [] { Open3DProperties(0); });
  commands_.On(
      command::rotate3D, [this] { rotateMode_ = !rotateMode_; },
      [this, enableWhenActive](CommandState& state) {
        enableWhenActive(state);
        state.SetCheck(rotateMode_);
      });
  // The axes are part of the picture, so switching them repaints; the rotate command only changes
  // what a left drag does.
  commands_.On(
      command::axes3D,
      [this] {
        axes_ = !axes_;
        Redraw();
      },
      [this, enableWhenActive](CommandState& state) {
        enableWhenActive(state);
        state.SetCheck(axes_);
      });
}

// Attaching the same document again does not register the observer twice. Without a document just
// a repaint is asked for, and OnDraw then shows an empty picture.
void CVesk3DView::AttachDocument(CVeskDoc* document) {
  if (document != document_) {
    if (document_) document_->RemoveObserver(this);
    document_ = document;
    if (document_) document_->AddObserver(this);
    drawingList_.Invalidate();
  }
  UpdateProjection(document_ != nullptr);
}

void CVesk3DView::UpdateProjection(bool resize) {
  // A false resize leaves an earlier request standing. The matrices wait for PaintFrame, since no
  // context need be current here.
  if (resize) projectionDue_ = true;
  Redraw();
}

void CVesk3DView::ShowElement(VeskItem& element) {
  if (!document_ || !document_->GetDrawing().MoveToEnd(element)) return;
  // A mark above 0 makes DrawingList::Render count the list it compiles as stale, so the next
  // paint compiles again.
  element.locateMark = 1;
  drawingList_.Invalidate();
  Redraw();
}

// Only stores the values: UpdateProjection(true) has to follow for them to show before the next
// resize.
void CVesk3DView::SetViewing(int projection, float nearPlane, float farPlane) {
  projection_ = projection;
  nearPlane_ = nearPlane;
  farPlane_ = farPlane;
}

// --- Drawing ---

void CVesk3DView::PaintGL() {
  if (GlCalls* gl = Gl()) PaintFrame(*gl);
}

void CVesk3DView::PaintFrame(GlCalls& gl) {
  if (projectionDue_) OnSize(gl, width_, height_);
  OnDraw(gl);
}

void CVesk3DView::OnDraw(GlCalls& gl) {
  if (!document_) {
    // The list can be freed here because the context is current during painting.
    drawingList_.Release(gl);
    ClearBuffers(gl);
    SwapGLBuffers(gl);
    SetCaption("");
    return;
  }
  COpenGLView::OnDraw(gl);
  const CurrentDocumentScope current(document_);
  SetViewCaption(*this, view3D);
}

void CVesk3DView::OnSize(GlCalls& gl, int cx, int cy) {
  // Cleared even for an empty size, as the next real resize sets the projection up anyway.
  projectionDue_ = false;
  if (cx <= 0 || cy <= 0) return;
  width_ = cx;
  height_ = cy;
  gl.MatrixMode(GlCalls::Matrix::projection);
  gl.LoadIdentity();
  SetupProjection(gl, static_cast<double>(width_) / height_);
  // The model-view matrix is set while rendering, not here.
  gl.MatrixMode(GlCalls::Matrix::modelView);
}

// Ortho and Frustum multiply onto the current matrix, so OnSize loads the identity first.
void CVesk3DView::SetupProjection(GlCalls& gl, double aspect) {
  const float h = ProjectionHalfSize(ProjectionExtent(document_));
  const ViewingVolume v =
      ProjectionVolume(h, aspect, projection_ == orthographic, nearPlane_, farPlane_);
  if (projection_ == orthographic)
    gl.Ortho(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane);
  else
    gl.Frustum(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane);
}

CVesk3DView::Extent CVesk3DView::PlacementExtent() {
  // The box never gets smaller than -5 to 5: points from -2 to 12 along x give -5 to 12. A drawing
  // without points reports inverted bounds, which min and max discard.
  Extent extent{-5.0, -5.0, -5.0, 5.0, 5.0, 5.0};
  const Extent reach =
      document_ ? drawingList_.PointBox(document_->GetDrawing()) : BoundaryOf(GetParameterBlock(nullptr));
  for (std::size_t axis = 0; axis < 3; ++axis) {
    extent[axis] = std::min(extent[axis], reach[axis]);
    extent[axis + 3] = std::max(extent[axis + 3], reach[axis + 3]);
  }
  return extent;
}

void CVesk3DView::PlaceScene(GlCalls& gl) {
  gl.LoadIdentity();
  const Extent box = PlacementExtent();
  // The lower z bound is -5 or less, so the scene moves back by at least 10. GL applies the last
  // transform first: points are turned, then tilted, then moved.
  gl.Translate(0.0F, -1.0F, static_cast<float>(2.0 * box[2]));
  gl.Rotate(15.0F, 1.0F, 0.0F, 0.0F);
  gl.Rotate(-25.0F, 0.0F, 1.0F, 0.0F);
  // The axes are drawn before RenderScene adds the user's rotation, so they stand still while the
  // drawing turns.
  if (!axes_) return;
  for (int axis = 0; axis < 3; ++axis)
    DrawAxis(gl, box[static_cast<std::size_t>(axis)], box[static_cast<std::size_t>(axis) + 3], axis, 10);
}

void CVesk3DView::RenderScene(GlCalls& gl) {
  // This class's OnSize leaves the viewport alone, so it is set with each picture.
  gl.Viewport(0, 0, width_, height_);
  PlaceScene(gl);
  if (matrix_) gl.MultMatrix(*matrix_);
  gl.Rotate(static_cast<float>(rotationX_), 1.0F, 0.0F, 0.0F);
  gl.Rotate(static_cast<float>(rotationY_), 0.0F, 1.0F, 0.0F);
  if (document_) drawingList_.Render(gl, document_->GetDrawing());
}

void CVesk3DView::OnInitialUpdate(GlCalls& gl) {
  gl.Light(GL_LIGHT0, GL_AMBIENT, {0.0F, 0.0F, 0.0F, 1.0F});
  gl.Light(GL_LIGHT0, GL_DIFFUSE, {1.0F, 1.0F, 1.0F, 1.0F});
  gl.Light(GL_LIGHT0, GL_SPECULAR, {1.0F, 1.0F, 1.0F, 1.0F});
  // A fourth component of 0 makes this a direction, not a place: the light comes from above and in
  // front.
  gl.Light(GL_LIGHT0, GL_POSITION, {0.0F, 1.0F, 2.0F, 0.0F});
  gl.Disable(GL_LIGHTING);
  gl.Enable(GL_LIGHT0);
  gl.Enable(GL_AUTO_NORMAL);
  gl.Enable(GL_NORMALIZE);
  // With GL_LEQUAL something drawn later covers what lies at the same depth.
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_DEPTH_TEST);
  gl.ShadeModel(GL_FLAT);
  gl.Material(GL_FRONT, GL_AMBIENT, {0.0F, 0.0F, 0.0F, 1.0F});
  gl.Material(GL_FRONT, GL_DIFFUSE, {0.1F, 0.5F, 0.8F, 1.0F});
  gl.Material(GL_FRONT, GL_SPECULAR, {1.0F, 1.0F, 1.0F, 1.0F});
  gl.Material(GL_FRONT, GL_SHININESS, 100.0F);
  gl.Material(GL_FRONT, GL_EMISSION, {0.0F, 0.0F, 0.0F, 1.0F});
}

// --- Mouse ---

void CVesk3DView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rotateMode_) {
    dragging_ = true;
    lastMouse_ = event->position().toPoint();
  }
  COpenGLView::mousePressEvent(event);
}

void CVesk3DView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Moves outside the view are skipped without updating lastMouse_, so on return the drawing turns
  // by the whole distance at once.
  if (dragging_ && rect().contains(point) && width_ > 0 && height_ > 0) {
    rotationX_ += (lastMouse_.y() - point.y()) * 360.0 / width_;
    rotationY_ += (point.x() - lastMouse_.x()) * 360.0 / height_;
    lastMouse_ = point;
    // The angles are applied in RenderScene, so neither the projection nor the compiled list has
    // to be remade.
    UpdateProjection(false);
  }
  COpenGLView::mouseMoveEvent(event);
}

void CVesk3DView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  COpenGLView::mouseReleaseEvent(event);
}

void CVesk3DView::contextMenuEvent(QContextMenuEvent* event) {
  TrackContextMenu(contextMenuId, event->globalPos().x(), event->globalPos().y(), window(), nullptr,
                   [this](unsigned id) { OnCommand(id); });
}

}  // namespace vesk
