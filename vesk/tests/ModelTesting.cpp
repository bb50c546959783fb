/*
 * Supplies model tests with small stored classes, hand-built archive bytes, a canvas to draw on
 * and access to Brevic records. The stored classes and TestCatalog let an archive create objects
 * by class name, while ClassRecord, Concat and OldBlockRecord produce bytes to compare with or to
 * read from. Canvas paints on white, and InkBounds and InkPixels then measure whatever is not
 * white. The record helpers pass COM results through com::check.
 */
#include "ModelTesting.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"

#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {

// Schema 14 is also the default of ClassRecord; change them together, or hand-built records stop
// matching these classes.
const RuntimeClass TestItem::classInfo{"TestItem", &VeskItem::classInfo, 14, &CreateObject<TestItem>};
const RuntimeClass OtherItem::classInfo{"OtherItem", &VeskItem::classInfo, 14, &CreateObject<OtherItem>};
const RuntimeClass Nest::classInfo{"Nest", &VeskObject::classInfo, 14, &CreateObject<Nest>};

// The item's own value comes before the base class part, and reading must keep that order.
void TestItem::Serialize(Archive& ar) {
  if (ar.IsStoring())
    ar.WriteInt(value);
  else
    value = ar.ReadInt();
  VeskItem::Serialize(ar);
}

void TestItem::DrawAt(DeviceContext& dc, int x, int y, int) {
  dc.DrawLine({x, y}, {x + 10, y}, Rgb(255, 0, 0));
}

void Nest::Serialize(Archive& ar) {
  if (ar.IsStoring())
    ar.WriteObject(inner.get());
  else
    inner = ar.ReadOwnedObject<Nest>();
}

// Built on first use, so it doesn't depend on the order in which static objects of other files are
// initialised.
const ClassCatalog& TestCatalog() {
  static const ClassCatalog catalog{&TestItem::classInfo, &OtherItem::classInfo, &Nest::classInfo};
  return catalog;
}

// Both words go low byte first: "Nest" with schema 14 gives 0E 00 04 00 4E 65 73 74.
Bytes ClassRecord(const std::string& name, std::uint16_t schema) {
  Bytes bytes;
  bytes.reserve(4 + name.size());
  for (const unsigned word : {unsigned{schema}, static_cast<unsigned>(name.size())}) {
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void WriteStdDevModel(Archive& ar, int kind, double value) {
  ar.WriteInt(kind);
  for (const double v : {value, value + 1, value + 2, value + 3, value + 4, value + 5}) ar.WriteDouble(v);
}

// The order of writes is the record's layout, so moving a line shifts all that follows. The
// running numbers make values easy to tell apart: the first nine doubles are 0 to 8, the next nine
// 100 to 108.
Bytes OldBlockRecord(unsigned version, const std::function<void(Archive&)>& models,
                     const std::function<void(Archive&)>& tail) {
  Archive ar;
  for (const char* text : {"Proj", "Task", "Note"}) ar.WriteString(text);
  ar.WriteDword(1000);
  ar.WriteInt(1);  // millimetres
  ar.WriteInt(1);  // zxy
  for (int i = 0; i < 9; ++i) ar.WriteDouble(i);
  for (const int v : {7, 2, 5}) ar.WriteInt(v);
  for (int i = 0; i < 9; ++i) ar.WriteDouble(100 + i);
  models(ar);
  ar.WriteInt(12);
  ar.WriteInt(13);
  ar.WriteDouble(2.5);
  for (const double zoom : {1.5, 2.5, 3.5}) ar.WriteDouble(zoom);
  for (const double v : {500.0, 5.0, 6.0}) ar.WriteDouble(v);
  ar.WriteDword(Rgb(1, 2, 3));
  // Between the doubles above and the integers below, version 1 has one colour, version 2 has five
  // and version 8 has six.
  if (version > 7) ar.WriteDword(Rgb(4, 5, 6));
  if (version > 1)
    for (int i = 0; i < 4; ++i) ar.WriteDword(Rgb(10 + i, 0, 0));
  for (int i = 0; i < 5; ++i) ar.WriteInt(-10 - i);
  for (int i = 0; i < 8; ++i) ar.WriteByte(static_cast<std::uint8_t>(i));
  ar.WriteString("Courier");
  ar.WriteDword(Rgb(0, 0, 99));
  tail(ar);
  return ar.Bytes();
}

// 4 * 25.4 = 101.6 pixels per inch, which is 4 per millimetre. The painter needs the image to
// exist, so image must stay declared before painter.
Canvas::Canvas(int width, int height)
    : image(width, height, QImage::Format_RGB32), painter(&image), dc(&painter, 4 * 25.4, 4 * 25.4) {
  image.fill(Qt::white);
}

Canvas::~Canvas() { Finish(); }

// May be called again, as the destructor does; the painter is ended only once.
const QImage& Canvas::Finish() {
  if (painter.isActive()) painter.end();
  return image;
}

Rect InkBounds(const QImage& image) {
  // Starts inside out, so the first ink pixel sets all four sides. Right and bottom are exclusive:
  // a lone pixel at (3, 2) gives {3, 2, 4, 3}. A blank 10 by 5 image keeps {10, 5, 0, 0}.
  Rect ink{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255))
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
               std::max(ink.bottom, y + 1)};
  return ink;
}

int InkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  return ink;
}

com::ComPtr<IBrevic> NewRecord() {
  // Runs once per process. The registry path is set before the module registers, so the entries
  // land in a temporary file of this process, which is removed at exit.
  static const bool registered = [] {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("vesk-model-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK;
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    return done;
  }();
  // Checked on each call, so every test that needs a record reports a failed registration, not
  // just the first.
  EXPECT_TRUE(registered);
  return CreateBrevic();
}

long FieldCount(IBrevic* record) {
  LONG size = 0;
  com::check(record->get_Size(&size));
  return size;
}

bool HasField(IBrevic* record, const std::string& key) {
  LONG exists = 0;
  com::check(record->ExistsField(com::ComBSTR(key), &exists));
  return exists != 0;
}

com::ComVariant Field(IBrevic* record, const std::string& key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()));
  return value;
}

void SetField(IBrevic* record, const std::string& key, const com::ComVariant& value) {
  com::check(record->put_Field(com::ComBSTR(key), value));
}

}  // namespace vesk::test
