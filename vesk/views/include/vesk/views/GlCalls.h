#pragma once

#include <array>

#include "vesk/model/painting/RenderSink3D.h"

namespace vesk {

// The fixed-function OpenGL 1.1 calls of the OpenGL views. The views draw
// only through it, so their projection and scene can be recorded without a
// context. Enumerations are OpenGL's own values.
class GlCalls : public RenderSink3D {
public:
  enum class Matrix { projection, modelView };

  virtual void ClearColor(float red, float green, float blue, float alpha) = 0;
  virtual void ClearDepth(double depth) = 0;
  // Clears the colour and the depth buffer.
  virtual void Clear() = 0;
  virtual void Enable(unsigned capability) = 0;
  virtual void Disable(unsigned capability) = 0;
  virtual void DepthFunc(unsigned function) = 0;
  virtual void ShadeModel(unsigned mode) = 0;
  virtual void Light(unsigned light, unsigned parameter, const std::array<float, 4>& values) = 0;
  virtual void Material(unsigned face, unsigned parameter, const std::array<float, 4>& values) = 0;
  virtual void Material(unsigned face, unsigned parameter, float value) = 0;

  virtual void Viewport(int x, int y, int width, int height) = 0;
  virtual void MatrixMode(Matrix matrix) = 0;
  virtual void LoadIdentity() = 0;
  virtual void Ortho(double left, double right, double bottom, double top, double nearPlane,
                     double farPlane) = 0;
  virtual void Frustum(double left, double right, double bottom, double top, double nearPlane,
                       double farPlane) = 0;
  virtual void Translate(float x, float y, float z) = 0;
  // Column by column, as OpenGL takes a matrix.
  virtual void MultMatrix(const std::array<float, 16>& matrix) = 0;

  // Display lists: the first of `range` new names, 0 when none could be made.
  virtual unsigned GenLists(int range) = 0;
  // Whether the name is a list of this context.
  virtual bool IsList(unsigned list) = 0;
  virtual void DeleteLists(unsigned list, int range) = 0;
  // Compiles what follows into the list, until EndList.
  virtual void NewList(unsigned list) = 0;
  virtual void EndList() = 0;
  virtual void CallList(unsigned list) = 0;

  // Waits for the picture to be drawn; false when it cannot be shown (the
  // context is lost).
  virtual bool FinishPicture() = 0;
};

}  // namespace vesk
