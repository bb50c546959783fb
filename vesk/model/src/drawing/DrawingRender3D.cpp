/*
 * Sends a drawing to a 3D sink, with the elements between one matrix push and pop so that the
 * rotation ends with them. Rendering is not free of side effects: each pass uses up one count of
 * an element's locateMark, the same counter that Highlight lowers.
 */
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/painting/RenderSink3D.h"

namespace vesk {

void DxfElement::Render3D(RenderSink3D& sink) {
  // A just located element flashes red for as many pictures as its mark counts.
  if (locateMark > 0) {
    --locateMark;
    sink.Color(1.0F, 0.0F, 0.0F);
  } else {
    sink.Color(1.0F, 1.0F, 1.0F);
  }
  sink.Begin(entityCode_ == dxfLine ? RenderSink3D::Primitive::lines : RenderSink3D::Primitive::polygon);
  // The count leaves out the entry with an arc's radius and angles, which is not a point.
  const int count = GetVertexCount();
  for (int i = 0; i < count; ++i) {
    const DxfVertex& vertex = vertices_[static_cast<std::size_t>(i)];
    sink.Vertex(vertex.x, vertex.y, vertex.z);
  }
  sink.End();
}

void Drawing::Render3D(RenderSink3D& sink, float degrees, const std::array<float, 3>& axis) const {
  sink.PushMatrix();
  if (degrees != 0.0F) sink.Rotate(degrees, axis[0], axis[1], axis[2]);
  for (VeskItem* element : elements_) static_cast<DxfElement*>(element)->Render3D(sink);
  sink.PopMatrix();
}

}  // namespace vesk
