#include "ModelTesting.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"

#include "vesk/model/DeviceContext.h"

namespace vesk::test {

const RuntimeClass TestItem::classInfo{"TestItem", &VeskItem::classInfo, 14, &CreateObject<TestItem>};
const RuntimeClass OtherItem::classInfo{"OtherItem", &VeskItem::classInfo, 14, &CreateObject<OtherItem>};
const RuntimeClass Nest::classInfo{"Nest", &VeskObject::classInfo, 14, &CreateObject<Nest>};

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

const ClassCatalog& TestCatalog() {
  static const ClassCatalog catalog{&TestItem::classInfo, &OtherItem::classInfo, &Nest::classInfo};
  return catalog;
}

Bytes ClassRecord(const std::string& name, std::uint16_t schema) {
  // Sized at once: GCC 12 wrongly warns about growing a four-byte vector at -O2.
  Bytes bytes(4 + name.size());
  bytes[0] = static_cast<std::uint8_t>(schema);
  bytes[1] = static_cast<std::uint8_t>(schema >> 8);
  bytes[2] = static_cast<std::uint8_t>(name.size());
  bytes[3] = static_cast<std::uint8_t>(name.size() >> 8);
  std::copy(name.begin(), name.end(), bytes.begin() + 4);
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Canvas::Canvas(int width, int height)
    : image(width, height, QImage::Format_RGB32), painter(&image), dc(&painter, 4 * 25.4, 4 * 25.4) {
  image.fill(Qt::white);
}

Canvas::~Canvas() { Finish(); }

const QImage& Canvas::Finish() {
  if (painter.isActive()) painter.end();
  return image;
}

Rect InkBounds(const QImage& image) {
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
  static const bool registered = [] {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("vesk-model-test-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(registry);
    com::setRegistryPath(registry.string());
    const bool done = com::registerModule(BREVIC_MODULE_PATH) == S_OK;
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    return done;
  }();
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
