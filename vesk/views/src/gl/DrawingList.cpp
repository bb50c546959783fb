/*
 * Keeps a drawing compiled in a display list, together with the box around its points. Both are
 * compared with one revision, so a single Invalidate makes them stale, and each is rebuilt when
 * next asked for. Render and Release need the list's context to be current.
 */
#include "vesk/views/DrawingList.h"

#include <algorithm>
#include <cfloat>

#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/views/GlCalls.h"

namespace vesk {

// Notices another drawing or a changed number of elements by itself. A change that keeps the
// count, such as a moved point, needs a call of Invalidate.
void DrawingList::Follow(const Drawing& drawing) {
  if (&drawing == drawing_ && drawing.GetElements().size() == elementCount_) return;
  drawing_ = &drawing;
  elementCount_ = drawing.GetElements().size();
  Invalidate();
}

void DrawingList::Release(GlCalls& gl) {
  if (list_ != 0 && gl.IsList(list_)) gl.DeleteLists(list_, 1);
  list_ = 0;
}

const DrawingList::Box& DrawingList::PointBox(const Drawing& drawing) {
  Follow(drawing);
  if (boxRevision_ == revision_) return box_;
  // The bounds start inverted so that the first point replaces all six; without points they stay
  // inverted.
  box_ = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const VeskItem* item : drawing.GetElements()) {
    const auto& element = static_cast<const DxfElement&>(*item);
    const std::vector<DxfVertex>& vertices = element.GetVertices();
    const auto count = static_cast<std::size_t>(element.GetVertexCount());
    for (std::size_t i = 0; i < count; ++i) {
      const DxfVertex& v = vertices[i];
      box_ = {std::min<double>(box_[0], v.x), std::min<double>(box_[1], v.y),
              std::min<double>(box_[2], v.z), std::max<double>(box_[3], v.x),
              std::max<double>(box_[4], v.y), std::max<double>(box_[5], v.z)};
    }
  }
  boxRevision_ = revision_;
  return box_;
}

void DrawingList::Render(GlCalls& gl, const Drawing& drawing) {
  Follow(drawing);
  // A name this context does not know belongs to a context that went.
  if (list_ != 0 && !gl.IsList(list_)) list_ = 0;
  if (list_ == 0) {
    list_ = gl.GenLists(1);
    listRevision_ = 0;
  }
  // When GL has no list name to give, the drawing is sent directly in each picture.
  if (list_ == 0) {
    drawing.Render3D(gl);
    return;
  }
  if (listRevision_ != revision_) {
    const std::vector<VeskItem*>& elements = drawing.GetElements();
    const bool flashing = std::any_of(elements.begin(), elements.end(),
                                      [](const VeskItem* element) { return element->locateMark > 0; });
    gl.NewList(list_);
    drawing.Render3D(gl);
    gl.EndList();
    // A located element flashes in one picture; the next list is plain.
    listRevision_ = flashing ? 0 : revision_;
  }
  gl.CallList(list_);
}

}  // namespace vesk
