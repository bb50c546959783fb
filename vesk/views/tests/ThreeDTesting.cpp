/*
 * Sets up a document with a 3-D view for tests, fills its drawing with elements and paints the
 * view into a recorder instead of a GL context.
 */
#include "ThreeDTesting.h"

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"

namespace vesk::test {

ThreeDTest::ThreeDTest(double low, double high) {
  SetAppHost(&host);
  for (AxisRange& range : document.GetPlayGround()->boundary) range = {low, high, low};
  view = std::make_unique<CVesk3DView>(&document);
  host.views.push_back(view.get());
  host.active = view.get();
}

ThreeDTest::~ThreeDTest() {
  // The view goes while the host is still installed.
  view.reset();
  SetAppHost(nullptr);
}

DxfElement& ThreeDTest::AddElement(int type, std::initializer_list<DxfVertex> vertices) {
  const CurrentDocumentScope current(&document);
  auto element = std::make_unique<DxfElement>(type);
  int i = 0;
  for (const DxfVertex& vertex : vertices) {
    // StoreVertex takes the point from position, so position is set before each call.
    element->position.x = vertex.x;
    element->position.y = vertex.y;
    element->position.z = vertex.z;
    element->StoreVertex(i++);
  }
  return static_cast<DxfElement&>(*document.GetDrawing().AddElement(std::move(element)));
}

RecordingGl ThreeDTest::Paint(int cx, int cy) {
  RecordingGl gl;
  view->OnSize(gl, cx, cy);
  view->PaintFrame(gl);
  return gl;
}

}  // namespace vesk::test
