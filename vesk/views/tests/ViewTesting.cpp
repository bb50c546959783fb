/*
 * Gives view tests a shown plan view, a host that lists the views, and helpers that compare saved
 * bytes and pixels; it also starts the test program. The constructor installs the host before it
 * makes the view, and the destructor drops the view before it removes the host. Adding objects and
 * converting their positions make the document current for the length of the call.
 */
#include "ViewTesting.h"

#include <QApplication>
#include <algorithm>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {

std::vector<AppView*> ViewHost::GetViews(const CVeskDoc& document) const {
  std::vector<AppView*> found;
  for (AppView* view : views)
    if (view->GetDocument() == &document) found.push_back(view);
  return found;
}

ViewTest::ViewTest() {
  SetAppHost(&host);
  PlayGround& frame = *document.GetPlayGround();
  for (AxisRange& range : frame.boundary) range = {0, 100, 0};
  view = NewView();
  host.active = view.get();
}

ViewTest::~ViewTest() {
  view.reset();
  SetAppHost(nullptr);
  SetCurrentDocument(nullptr);
}

std::unique_ptr<CVeskView> ViewTest::NewView() {
  auto made = std::make_unique<CVeskView>(document, nullptr);
  // The frame takes its width on both sides, so with the scroll bars off the client area is
  // exactly 400 x 300.
  made->resize(400 + 2 * made->frameWidth(), 300 + 2 * made->frameWidth());
  made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  made->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  made->show();
  // Lets the show and resize events arrive before the scroll sizes are worked out.
  QApplication::processEvents();
  made->UpdateScrollSizes();
  host.views.push_back(made.get());
  return made;
}

template <class Kind>
Object* ViewTest::Add(const std::string& name, double x, double y, double z) {
  const CurrentDocumentScope current(&document);
  auto object = std::make_unique<Kind>();
  object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  object->position.SetXYZ(x, y, z);
  return document.GetNetwork().AddObject(std::move(object), 0);
}
// The template's body is visible only here, so each class that tests add needs a line like these
// to link.
template Object* ViewTest::Add<Station>(const std::string&, double, double, double);
template Object* ViewTest::Add<Point>(const std::string&, double, double, double);

QPoint ViewTest::ClientPointOf(const CVeskView& shown, const VeskItem& item) const {
  const CurrentDocumentScope current(const_cast<CVeskDoc*>(&document));
  const DevicePoint logical = item.position.ToDevice(shown.GetPlane(), 0);
  const DevicePoint client = shown.ToClient(logical);
  return {client.x, client.y};
}

std::vector<std::uint8_t> SavedBytes(CVeskDoc& document) {
  Archive ar;
  document.Serialize(ar);
  return ar.Bytes();
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  const QRect inside = area.intersected(image.rect());
  int count = 0;
  // An area outside the image leaves an empty rectangle, whose bottom lies above its top, and the
  // count is 0.
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
  return count;
}

int DifferingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

}  // namespace vesk::test

int main(int argc, char** argv) {
  // Qt needs the application object before any widget is made, so it is built before the tests
  // run.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
