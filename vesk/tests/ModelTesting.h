#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {

using Bytes = std::vector<std::uint8_t>;

// A stored item with one int of its own and an eight-character short name.
class TestItem : public VeskItem {
public:
  static const RuntimeClass classInfo;
  TestItem() : VeskItem(8) {}
  explicit TestItem(int v) : VeskItem(8), value(v) {}
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  void Serialize(Archive& ar) override;
  Rect GetBoundingRect(int) override { return bounds; }
  // A red line 10 units long to the right of (x, y).
  void DrawAt(DeviceContext& dc, int x, int y, int plane) override;

  int value = 0;
  Rect bounds;
};

// Another stored class, for typed references.
class OtherItem : public VeskItem {
public:
  static const RuntimeClass classInfo;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
};

// A stored object whose record is one owned reference to another, for nesting.
class Nest : public VeskObject {
public:
  static const RuntimeClass classInfo;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  void Serialize(Archive& ar) override;

  std::unique_ptr<Nest> inner;
};

const ClassCatalog& TestCatalog();

// An archive over `bytes` with the test catalog.
inline Archive Reader(const Bytes& bytes) { return Archive(std::span(bytes), TestCatalog()); }

// Bytes of a class record: schema, name length, name.
Bytes ClassRecord(const std::string& name, std::uint16_t schema = 14);
Bytes Concat(std::initializer_list<Bytes> parts);

// A stored standard-deviation model of the kind with the values value,
// value + 1, ... value + 5.
void WriteStdDevModel(Archive& ar, int kind, double value);
// An old parameter block record: items up to the weights, `models`, the items
// from the margins to the text colour with the colours of `version`, then
// `tail`.
Bytes OldBlockRecord(unsigned version, const std::function<void(Archive&)>& models,
                     const std::function<void(Archive&)>& tail);

// A new empty Brevic record from the Brevic module, registered for the test
// run on first use.
com::ComPtr<IBrevic> NewRecord();
long FieldCount(IBrevic* record);
bool HasField(IBrevic* record, const std::string& key);
// The field's value; VT_ERROR when it is missing.
com::ComVariant Field(IBrevic* record, const std::string& key);
void SetField(IBrevic* record, const std::string& key, const com::ComVariant& value);

// A white image painted through a context of 4 pixels per millimetre.
struct Canvas {
  Canvas(int width, int height);
  ~Canvas();
  // Ends the painting, so that the image holds what was drawn.
  const QImage& Finish();

  QImage image;
  QPainter painter;
  DeviceContext dc;
};

// Bounds of the pixels that are not white; an empty rectangle when none is.
Rect InkBounds(const QImage& image);
int InkPixels(const QImage& image);

// Leaves no current document behind, whatever a test did.
class ModelTest : public ::testing::Test {
protected:
  void TearDown() override { SetCurrentDocument(nullptr); }
};

// A current document in the given action mode for the fixture's life.
class DocumentInMode {
public:
  explicit DocumentInMode(int mode) {
    SetCurrentDocument(&document);
    document.PushActionMode(mode);
  }
  ~DocumentInMode() { SetCurrentDocument(nullptr); }
  CVeskDoc document;
};

}  // namespace vesk::test
