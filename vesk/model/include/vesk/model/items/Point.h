/*
 * Supplies what sets this Object apart, from runtime class and type name to bitmap ids, defaults
 * and vector symbol, and sends both forms of copying through Assign.
 */
#pragma once

#include "vesk/model/items/Object.h"

namespace vesk {

// A target point.
class Point : public Object {
 public:
  static const RuntimeClass classInfo;
  static constexpr int maskBitmapId = 307;
  static constexpr int imageBitmapId = 300;
  static constexpr int fixedImageBitmapId = 304;
  static constexpr int cursorId = 24007;

  Point();
  // Point() completes first, so Assign works on a fully built object, and the destructor runs if
  // Assign throws.
  Point(const Point& source) : Point() { Assign(source); }
  Point& operator=(const Point& source) {
    Assign(source);
    return *this;
  }
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // "Point".
  static std::string ClassTypeName();
  std::string GetTypeName() const override { return ClassTypeName(); }
  void SetDefaults() override;

 protected:
  void DrawVectorSymbol(DeviceContext& dc, const Rect& r) const override;
};

}  // namespace vesk
