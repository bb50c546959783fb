#pragma once

#include <array>

#include <QPoint>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/views/COpenGLView.h"
#include "vesk/views/DrawingList.h"

namespace vesk {

class VeskItem;

// The matrix the Matrix page edits and the 3-D view multiplies into its
// scene once the page applied it: 16 floats, column by column, all 0 at
// first. One in the program.
std::array<float, 16>& SharedMatrix3D();

// The current 3-D view leaves the document when it shows it (a document's
// window closes, or the document goes).
void Detach3DViewFrom(const CVeskDoc& document);

// Where a 3-D view exists, a drawing element of the document is located in
// it: the view shows the document in its placed frame (ShowElement). False,
// with nothing done, without a 3-D view.
bool LocateIn3DView(VeskItem& element, CVeskDoc& document);

// The three-dimensional view (view type 10): the drawing of the document it
// is attached to, placed in front of the viewer and turned 15 degrees about
// X and -25 about Y, with optional coordinate axes that keep that placement
// while the drawing turns with the mouse (rotate mode) and with the matrix.
// The projection's volume comes from the extent of the document's boundary
// and drawing (Projection3D.h). Projection, planes, matrix and rotation live
// in the view and are not stored in the document.
//
// The one current 3-D view is the last one made (Get3DView); destroying it
// closes the modeless property sheet.
class CVesk3DView : public COpenGLView, public AppView, public DocumentObserver, public CommandTarget {
public:
  // Ids of the Viewing page's projection buttons.
  static constexpr int orthographic = 1051;
  static constexpr int perspective = 1052;
  // The view's context menu.
  static constexpr int contextMenuId = 191;

  // Attached to the document (none: detached); the current 3-D view.
  explicit CVesk3DView(CVeskDoc* document, QWidget* parent = nullptr);
  ~CVesk3DView() override;

  // --- AppView ---
  int ViewTypeCode() const override { return view3D; }
  CVeskDoc* GetDocument() const override { return document_; }
  // The caption of the view's frame.
  void SetCaption(std::string_view text) override;

  // --- DocumentObserver: a change of the document is drawn again ---
  void OnUpdate(int hint, VeskObject* object) override;
  void OnContentsDeleted() override;
  void OnItemsLeaving(const VeskItem* item) override;

  // --- CommandTarget ---
  bool HandlesCommand(unsigned id) const override { return commands_.HandlesCommand(id); }
  void OnCommand(unsigned id) override { commands_.OnCommand(id); }
  void OnUpdateCommand(CommandState& state) override { commands_.OnUpdateCommand(state); }

  CVeskDoc* GetAttachedDocument() const { return document_; }
  // Leaves the document the view shows and joins the other (none: detached),
  // then takes the projection anew.
  void AttachDocument(CVeskDoc* document);
  // With `resize` the projection is taken anew for the last size at the
  // next picture; the view is drawn again either way.
  void UpdateProjection(bool resize);
  // An element of the document's drawing goes to the end of the drawing
  // (drawn last) and flashes red in the next picture.
  void ShowElement(VeskItem& element);

  int Projection() const { return projection_; }
  float NearPlane() const { return nearPlane_; }
  float FarPlane() const { return farPlane_; }
  void SetViewing(int projection, float nearPlane, float farPlane);
  // The matrix multiplied into the scene; null for none.
  const std::array<float, 16>* Matrix() const { return matrix_; }
  void SetMatrix(const std::array<float, 16>* matrix) { matrix_ = matrix; }
  double RotationX() const { return rotationX_; }
  double RotationY() const { return rotationY_; }
  bool RotateMode() const { return rotateMode_; }
  bool AxesShown() const { return axes_; }

  // One picture: the projection when it is due, then OnDraw.
  void PaintFrame(GlCalls& gl);
  // Without a document the buffers are cleared and the caption is empty.
  void OnDraw(GlCalls& gl) override;
  // Remembers the size; the projection for it; the model-view matrix mode.
  void OnSize(GlCalls& gl, int cx, int cy) override;
  // glOrtho or glFrustum of the volume for the document's extent.
  void SetupProjection(GlCalls& gl, double aspect) override;
  void RenderScene(GlCalls& gl) override;

protected:
  void OnInitialUpdate(GlCalls& gl) override;
  void OnContextLost() override;
  void PaintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  using Extent = std::array<double, 6>;

  void AddCommands();
  // The box the scene is placed by: 10 around the origin, widened by the
  // points of the document's drawing, or without a document by the default
  // boundary.
  Extent PlacementExtent();
  // Identity, the placement in front of the viewer, and the axes.
  void PlaceScene(GlCalls& gl);

  CVeskDoc* document_ = nullptr;
  CommandTable commands_;
  DrawingList drawingList_;
  const std::array<float, 16>* matrix_ = nullptr;
  int projection_ = orthographic;
  float nearPlane_ = 4.0F;
  float farPlane_ = 25.0F;
  int width_ = 0;
  int height_ = 0;
  bool projectionDue_ = false;
  bool rotateMode_ = false;
  bool axes_ = false;
  double rotationX_ = 0.0;
  double rotationY_ = 0.0;
  bool dragging_ = false;
  QPoint lastMouse_;
};

}  // namespace vesk
