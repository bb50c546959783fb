#pragma once

#include <memory>

#include "vesk/views/GlCalls.h"

class QOpenGLContext;
class QOpenGLFunctions_1_1;

namespace vesk {

// The OpenGL calls on a compatibility-profile context, which must be current
// for every call. Consecutive line primitives are drawn as one; any other
// call ends the batch first.
class QtGlCalls : public GlCalls {
public:
  // Null when the context offers no OpenGL 1.1 functions.
  static std::unique_ptr<QtGlCalls> Open(QOpenGLContext& context);

  void Begin(Primitive primitive) override;
  void End() override;
  void Color(float red, float green, float blue) override;
  void Vertex(float x, float y, float z) override;
  void PushMatrix() override;
  void PopMatrix() override;
  void Rotate(float degrees, float x, float y, float z) override;

  void ClearColor(float red, float green, float blue, float alpha) override;
  void ClearDepth(double depth) override;
  void Clear() override;
  void Enable(unsigned capability) override;
  void Disable(unsigned capability) override;
  void DepthFunc(unsigned function) override;
  void ShadeModel(unsigned mode) override;
  void Light(unsigned light, unsigned parameter, const std::array<float, 4>& values) override;
  void Material(unsigned face, unsigned parameter, const std::array<float, 4>& values) override;
  void Material(unsigned face, unsigned parameter, float value) override;
  void Viewport(int x, int y, int width, int height) override;
  void MatrixMode(Matrix matrix) override;
  void LoadIdentity() override;
  void Ortho(double left, double right, double bottom, double top, double nearPlane,
             double farPlane) override;
  void Frustum(double left, double right, double bottom, double top, double nearPlane,
               double farPlane) override;
  void Translate(float x, float y, float z) override;
  void MultMatrix(const std::array<float, 16>& matrix) override;
  unsigned GenLists(int range) override;
  bool IsList(unsigned list) override;
  void DeleteLists(unsigned list, int range) override;
  void NewList(unsigned list) override;
  void EndList() override;
  void CallList(unsigned list) override;
  bool FinishPicture() override;

private:
  QtGlCalls(QOpenGLContext& context, QOpenGLFunctions_1_1& gl) : context_(context), gl_(gl) {}
  // Ends an open batch of lines.
  void Flush();

  QOpenGLContext& context_;
  QOpenGLFunctions_1_1& gl_;
  bool linesOpen_ = false;
  int openVertices_ = 0;
};

}  // namespace vesk
