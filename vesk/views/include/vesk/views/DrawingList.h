#pragma once

#include <array>
#include <cstddef>

namespace vesk {

class Drawing;
class GlCalls;

// A document's drawing compiled into an OpenGL display list, so that a
// picture replays the list instead of sending every vertex again, with the
// box of the points it renders. Both are taken anew at the next picture
// after the drawing changed: the view says so when its document tells of a
// change, and another drawing, or one holding another number of elements,
// counts as changed without being told. The list holds the drawing in world
// units alone; projection, placement, matrix and rotation stay outside it.
class DrawingList {
public:
  // Minimum X, Y, Z, maximum X, Y, Z.
  using Box = std::array<double, 6>;

  // The drawing may have changed.
  void Invalidate() { ++revision_; }
  // The context went, and its lists with it.
  void ForgetList() { list_ = 0; }
  // Frees the list; its context must be current.
  void Release(GlCalls& gl);

  // The box of every point the drawing renders (an arc's centre); minima
  // above maxima when there is none.
  const Box& PointBox(const Drawing& drawing);
  // The drawing through its list, compiled first when it changed. Without
  // lists it is rendered directly.
  void Render(GlCalls& gl, const Drawing& drawing);

private:
  // A drawing other than the one last seen counts as a change.
  void Follow(const Drawing& drawing);

  unsigned revision_ = 1;
  const Drawing* drawing_ = nullptr;
  std::size_t elementCount_ = 0;
  unsigned list_ = 0;
  unsigned listRevision_ = 0;  // 0: to be compiled
  Box box_{};
  unsigned boxRevision_ = 0;
};

}  // namespace vesk
