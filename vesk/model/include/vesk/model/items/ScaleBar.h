#pragma once

#include "vesk/model/items/Object.h"

namespace vesk {

// A scale bar: an object with a length and two angles, stored and copied but
// read by nothing else.
class ScaleBar : public Object {
 public:
  static const RuntimeClass classInfo;
  static constexpr int maskBitmapId = 308;
  static constexpr int imageBitmapId = 301;
  static constexpr int cursorId = 24008;

  ScaleBar();
  ScaleBar(const ScaleBar& source) : ScaleBar() { Assign(source); }
  ScaleBar& operator=(const ScaleBar& source) {
    Assign(source);
    return *this;
  }
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // "Scale".
  static std::string ClassTypeName();
  std::string GetTypeName() const override { return ClassTypeName(); }

  void Assign(const Object& source) override;
  // The object record, then the angles, the length and the reserved double.
  void Serialize(Archive& ar) override;
  void SetDefaults() override;

  double length = 0.0;
  int horizontalAngle = 0;
  int verticalAngle = 0;
  double reserved = 0.0;

 protected:
  void DrawVectorSymbol(DeviceContext& dc, const Rect& r) const override;
};

}  // namespace vesk
