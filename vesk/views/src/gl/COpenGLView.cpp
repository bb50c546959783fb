/*
 * Hosts an OpenGL widget inside a plain QWidget and turns its initialise, resize and paint
 * callbacks into overridable drawing steps. The surface calls back into the view, which opens a
 * GlCalls object on the surface's context first; resizing and painting do nothing while there is
 * none. A paint clears the buffers, replays the stock scene from a display list, draws the scene
 * itself and finishes the picture. The GlCalls object must not outlive the context, so it is
 * dropped both when the context goes and when the view does.
 */
#include "vesk/views/COpenGLView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include "QtGlCalls.h"

namespace vesk {
namespace {

// ErrorText uses the code as the index, so the order here has to follow the codes' values.
constexpr const char* errorTexts[] = {
    "No Error",
    "Unable to get a DC",
    "ChoosePixelFormat failed",
    "SelectPixelFormat failed",
    "wglCreateContext failed",
    "wglMakeCurrent failed",
    "wglDeleteContext failed",
    "SwapBuffers failed",
};

QSurfaceFormat ViewFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // Fixed-function drawing needs the compatibility profile.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  // The sizes are requests: the platform may hand out a context with other ones.
  format.setAlphaBufferSize(0);
  format.setDepthBufferSize(16);
  format.setStencilBufferSize(0);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return format;
}

// Whether OpenGL widgets can show here. The offscreen and minimal platforms
// make no widget compositions (Qt fails on showing one there), and without
// a context nothing can be drawn.
bool OpenGlWidgetsAvailable() {
  // The probe runs once, on the first call, and later views get the kept answer.
  static const bool available = [] {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return false;
    QOpenGLContext probe;
    probe.setFormat(ViewFormat());
    return probe.create();
  }();
  return available;
}

}  // namespace

// The OpenGL surface filling the view; the view takes its mouse and keys.
class COpenGLView::Surface : public QOpenGLWidget {
public:
  explicit Surface(COpenGLView& view) : QOpenGLWidget(&view), view_(view) {
    // The format has to be set before the widget makes its context, which happens when it is first
    // shown.
    setFormat(ViewFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void initializeGL() override { view_.InitializeGL(); }
  void resizeGL(int w, int h) override { view_.ResizeGL(w, h); }
  void paintGL() override { view_.PaintGL(); }
  void paintEvent(QPaintEvent* event) override {
    QOpenGLWidget::paintEvent(event);
    // The widget makes its context when first painted; without one it
    // never calls initializeGL.
    if (!context() || !context()->isValid()) view_.SetError(createContextFailed);
  }

private:
  COpenGLView& view_;
};

// Where OpenGL is not available the view stays a black widget with an error text and no surface,
// which is why Redraw, GrabPicture and the destructor test surface_.
COpenGLView::COpenGLView(QWidget* parent) : QWidget(parent), errorString_(ErrorText(noError)) {
  setFocusPolicy(Qt::StrongFocus);
  // Black where nothing can be drawn.
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  if (!OpenGlWidgetsAvailable()) {
    SetError(createContextFailed);
    return;
  }
  surface_ = new Surface(*this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface_);
}

COpenGLView::~COpenGLView() {
  if (!surface_) return;
  // The calls go with the context, which must be current while they do;
  // the surface and its context go while this view still is one.
  if (gl_ && surface_->context()) {
    surface_->makeCurrent();
    gl_.reset();
    surface_->doneCurrent();
  }
  // Destroying the context runs the handler connected in InitializeOpenGL. The derived part of the
  // view is gone by then, so a derived OnContextLost no longer runs.
  delete surface_;
}

void COpenGLView::Redraw() {
  if (surface_) surface_->update();
}

QImage COpenGLView::GrabPicture() { return surface_ ? surface_->grabFramebuffer() : QImage(); }

std::string COpenGLView::ErrorText(int code) {
  if (code < 0 || code >= static_cast<int>(std::size(errorTexts))) return {};
  return errorTexts[code];
}

// Keeps the first error: a code is taken only while the text is still the one for noError. The
// repeated reports from paintEvent therefore change nothing, and a later failure does not hide the
// cause.
void COpenGLView::SetError(int code) {
  if (errorString_ == ErrorText(noError)) errorString_ = ErrorText(code);
}

// Qt calls this again when the widget gets a new context, for instance after a move to another
// top-level window, so the set-up has to be repeatable.
void COpenGLView::InitializeGL() {
  InitializeOpenGL();
  if (gl_) OnInitialUpdate(*gl_);
}

void COpenGLView::InitializeOpenGL() {
  QOpenGLContext* glContext = surface_->context();
  if (!glContext || !glContext->isValid()) {
    SetError(createContextFailed);
    return;
  }
  if (QOpenGLContext::currentContext() != glContext) {
    SetError(makeCurrentFailed);
    return;
  }
  // A context without the fixed-function calls is no context for this view.
  gl_ = QtGlCalls::Open(*glContext);
  if (!gl_) {
    SetError(createContextFailed);
    return;
  }
  // The context can go while the view lives on. The calls and the list name mean nothing in
  // another context, so both are dropped with it.
  connect(glContext, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    gl_.reset();
    stockSceneList_ = 0;
    OnContextLost();
  });
  gl_->ClearColor(0.0F, 0.0F, 0.0F, 0.0F);
  // 1.0 is the far end of the depth range, so what is drawn nearer after a clear passes the depth
  // test.
  gl_->ClearDepth(1.0);
  gl_->Enable(GL_DEPTH_TEST);
}

void COpenGLView::ResizeGL(int w, int h) {
  if (gl_) OnSize(*gl_, w, h);
}

void COpenGLView::PaintGL() {
  if (gl_) OnDraw(*gl_);
}

void COpenGLView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Posted, as the frame may take the view with it.
  QPointer<QWidget> frame = ParentFrame();
  // The QPointer turns null if the frame goes before the posted call runs, and Qt drops the call
  // if the view goes first.
  QMetaObject::invokeMethod(
      this, [frame] { if (frame) frame->close(); }, Qt::QueuedConnection);
}

// Climbs to the nearest MDI sub-window. Outside of one the result is the top-level window, which
// can be the view itself, so it is not null.
QWidget* COpenGLView::ParentFrame() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) return frame;
  return window();
}

// Each scene draws between its own push and pop, so that a transform made by the stock scene does
// not reach RenderScene.
void COpenGLView::OnDraw(GlCalls& gl) {
  ClearBuffers(gl);
  PreRenderScene(gl);
  gl.PushMatrix();
  RenderStockScene(gl);
  gl.PopMatrix();
  gl.PushMatrix();
  RenderScene(gl);
  gl.PopMatrix();
  SwapGLBuffers(gl);
  PostRenderScene(gl);
}

// An empty size is ignored, which also keeps the aspect from dividing by zero. The matrix mode is
// left at model-view, where the transforms of later drawing belong.
void COpenGLView::OnSize(GlCalls& gl, int cx, int cy) {
  if (cx <= 0 || cy <= 0) return;
  SetupViewport(gl, cx, cy);
  gl.MatrixMode(GlCalls::Matrix::projection);
  gl.LoadIdentity();
  SetupProjection(gl, static_cast<double>(cx) / cy);
  gl.MatrixMode(GlCalls::Matrix::modelView);
  gl.LoadIdentity();
  SetupModelview(gl);
}

void COpenGLView::SetupViewport(GlCalls& gl, int cx, int cy) { gl.Viewport(0, 0, cx, cy); }

// Compiles a requested stock scene once and replays it in later pictures. Setting the kind to
// stockSceneNone marks the request as done, while a list name of 0 means there is nothing to
// replay. A kind other than stockSceneCustom compiles an empty list.
void COpenGLView::RenderStockScene(GlCalls& gl) {
  if (stockSceneKind_ != stockSceneNone) {
    if (stockSceneList_ == 0) stockSceneList_ = GenerateDisplayListID(gl, 1);
    if (stockSceneList_ != 0) {
      gl.NewList(stockSceneList_);
      if (stockSceneKind_ == stockSceneCustom) RenderCustomStockScene(gl);
      gl.EndList();
    }
    stockSceneKind_ = stockSceneNone;
  }
  if (stockSceneList_ != 0) gl.CallList(stockSceneList_);
}

// Draws red from a to the origin and green from there on, with n ticks. For a = -5, b = 5 and n =
// 10 the step is 1: the ticks stand at -5 to 4, the first five red and those from 0 on green.
void COpenGLView::DrawAxis(GlCalls& gl, double a, double b, int axis, int n) {
  const double step = (b - a) / (n < 1 ? 1 : n);
  const auto at = [axis](double value) {
    std::array<float, 3> point{};
    point[static_cast<std::size_t>(axis)] = static_cast<float>(value);
    return point;
  };
  std::array<float, 3> tick{};
  // Ticks run along y, except on the y axis, where they would vanish into the line and run along x
  // instead.
  tick[axis == 1 ? 0 : 1] = 0.05F;
  const auto vertex = [&gl](const std::array<float, 3>& p) { gl.Vertex(p[0], p[1], p[2]); };
  const std::array<float, 3> origin{};

  gl.Begin(GlCalls::Primitive::lines);
  gl.Color(1.0F, 0.0F, 0.0F);
  vertex(at(a));
  vertex(origin);
  gl.Color(0.0F, 1.0F, 0.0F);
  vertex(origin);
  vertex(at(a + n * step));
  for (int i = 0; i < n; ++i) {
    if (i == 0) gl.Color(1.0F, 0.0F, 0.0F);
    if (i == n / 2) gl.Color(0.0F, 1.0F, 0.0F);
    std::array<float, 3> p = at(a + i * step);
    vertex({p[0] - tick[0], p[1] - tick[1], p[2]});
    vertex({p[0] + tick[0], p[1] + tick[1], p[2]});
  }
  gl.End();
}

bool COpenGLView::SwapGLBuffers(GlCalls& gl) {
  if (gl.FinishPicture()) return true;
  SetError(swapBuffersFailed);
  return false;
}

unsigned COpenGLView::GenerateDisplayListID(GlCalls& gl, int n) {
  Q_ASSERT(n >= 1);
  return gl.GenLists(n);
}

}  // namespace vesk
