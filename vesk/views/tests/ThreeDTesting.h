#pragma once

#include <initializer_list>
#include <memory>

#include "RecordingGl.h"
#include "ViewTesting.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/views/CVesk3DView.h"

namespace vesk::test {

// A document whose boundary spans `low`..`high` on every axis and a 3-D
// view of it, the current one, with the view host installed.
class ThreeDTest : public ::testing::Test {
protected:
  explicit ThreeDTest(double low = 0.0, double high = 500.0);
  ~ThreeDTest() override;

  // An element of the entity type with the vertices, added to the drawing.
  DxfElement& AddElement(int type, std::initializer_list<DxfVertex> vertices);
  // The view's picture of a client area of the size, recorded.
  RecordingGl Paint(int cx, int cy);

  ViewHost host;
  CVeskDoc document;
  std::unique_ptr<CVesk3DView> view;
};

}  // namespace vesk::test
