#pragma once

#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "vesk/views/GlCalls.h"

namespace vesk {

// The base of the OpenGL views: a widget whose OpenGL surface has its own
// compatibility-profile context (RGBA, 16-bit depth, double buffer), kept
// for the widget's life, and the hooks of one picture. Each paint draws exactly one picture:
// ClearBuffers, PreRenderScene, the stock scene and RenderScene each inside
// a saved matrix, FinishPicture, PostRenderScene. Escape closes the view's
// frame.
//
// The hooks take the OpenGL calls they draw with, so a test can record them
// without a context. A failure to set the context up is recorded, not shown:
// the first failure's text stays in ErrorString and the view stays black.
// Where the platform cannot show OpenGL widgets at all (no context can be
// made, or the platform does not compose widgets, as the offscreen one)
// the view has no surface and records "wglCreateContext failed" at once.
class COpenGLView : public QWidget {
public:
  // Failure codes of SetError.
  enum Error {
    noError = 0,
    noDeviceContext = 1,
    choosePixelFormatFailed = 2,
    selectPixelFormatFailed = 3,
    createContextFailed = 4,
    makeCurrentFailed = 5,
    deleteContextFailed = 6,
    swapBuffersFailed = 7,
  };
  // Stock scenes: none, an empty list, or the derived class's own.
  static constexpr int stockSceneNone = 0;
  static constexpr int stockSceneEmpty = 1;
  static constexpr int stockSceneCustom = 4;

  explicit COpenGLView(QWidget* parent = nullptr);
  ~COpenGLView() override;
  COpenGLView(const COpenGLView&) = delete;
  COpenGLView& operator=(const COpenGLView&) = delete;

  // "No Error" until a set-up step failed, then the first failure's text.
  const std::string& ErrorString() const { return errorString_; }
  static std::string ErrorText(int code);
  // Records the code's text unless a failure is recorded already.
  void SetError(int code);
  // Whether the context was set up and the view can draw.
  bool IsReady() const { return gl_ != nullptr; }
  // Draws the picture again at the next chance.
  void Redraw();
  // The last picture as the surface holds it; null without a surface.
  QImage GrabPicture();

  // The frame of one picture.
  virtual void OnDraw(GlCalls& gl);
  // For a positive size: SetupViewport, the projection matrix reset,
  // SetupProjection with the aspect ratio, the model-view matrix reset,
  // SetupModelview.
  virtual void OnSize(GlCalls& gl, int cx, int cy);
  virtual void SetupViewport(GlCalls& gl, int cx, int cy);
  virtual void SetupProjection(GlCalls& /*gl*/, double /*aspect*/) {}
  virtual void SetupModelview(GlCalls& /*gl*/) {}
  virtual bool PreRenderScene(GlCalls& /*gl*/) { return true; }
  // Compiles the pending stock scene into a display list once, then calls
  // the list whenever it exists.
  virtual void RenderStockScene(GlCalls& gl);
  virtual void RenderScene(GlCalls& /*gl*/) {}
  virtual void PostRenderScene(GlCalls& /*gl*/) {}
  // The scene of stockSceneCustom; the base's is empty.
  virtual void RenderCustomStockScene(GlCalls& /*gl*/) {}

  // One axis (0 X, 1 Y, 2 Z) from a to b as lines: red from a to the origin,
  // green from the origin to a + n steps of (b - a) / n, and n ticks from a
  // on, each 0.1 across (along Y, or X for the Y axis), the first n / 2 red
  // and the others green.
  static void DrawAxis(GlCalls& gl, double a, double b, int axis, int n);
  static void ClearBuffers(GlCalls& gl) { gl.Clear(); }
  // False, with failure 7 recorded, when the picture cannot be shown.
  bool SwapGLBuffers(GlCalls& gl);
  // `n` new display list names (n at least 1); 0 when none could be made.
  static unsigned GenerateDisplayListID(GlCalls& gl, int n);

protected:
  // The window's calls: set up by initializeGL, gone with the context.
  GlCalls* Gl() const { return gl_.get(); }
  void SetStockScene(int kind) { stockSceneKind_ = kind; }
  // After the context's set-up, once: the derived view's initial state.
  virtual void OnInitialUpdate(GlCalls& /*gl*/) {}
  // The context goes, and the display lists with it.
  virtual void OnContextLost() {}
  // The frame whose window the view fills: its MDI child window, else its
  // top-level window.
  QWidget* ParentFrame() const;

  // Escape closes the frame.
  void keyPressEvent(QKeyEvent* event) override;
  // What the surface asks: its context's set-up, its size, one picture.
  virtual void PaintGL();

private:
  class Surface;
  friend class Surface;
  void InitializeGL();
  void ResizeGL(int w, int h);
  void InitializeOpenGL();

  Surface* surface_ = nullptr;

  std::unique_ptr<GlCalls> gl_;
  std::string errorString_;
  int stockSceneKind_ = stockSceneCustom;
  unsigned stockSceneList_ = 0;
};

}  // namespace vesk
