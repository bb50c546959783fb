#pragma once

namespace vesk {

// What a drawing draws into in three dimensions: fixed-function primitives
// in the current model-view space, in world units. The 3-D view implements
// it over OpenGL, so the model needs no OpenGL of its own.
class RenderSink3D {
public:
  enum class Primitive { lines, polygon };

  virtual ~RenderSink3D() = default;
  // A primitive of the vertices given until End.
  virtual void Begin(Primitive primitive) = 0;
  virtual void End() = 0;
  // The colour of the vertices that follow; components 0 to 1.
  virtual void Color(float red, float green, float blue) = 0;
  virtual void Vertex(float x, float y, float z) = 0;
  // Saves and restores the model-view matrix.
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  // Turns the space by the angle in degrees about the axis through the origin.
  virtual void Rotate(float degrees, float x, float y, float z) = 0;
};

}  // namespace vesk
