#pragma once

#include "vesk/model/items/Object.h"

namespace vesk {

// An instrument station: an object with rotations.
class Station : public Object {
 public:
  static const RuntimeClass classInfo;
  static constexpr int maskBitmapId = 309;
  static constexpr int imageBitmapId = 302;
  static constexpr int cursorId = 24009;

  Station();
  Station(const Station& source) : Station() { Assign(source); }
  Station& operator=(const Station& source) {
    Assign(source);
    return *this;
  }
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // "Station".
  static std::string ClassTypeName();
  std::string GetTypeName() const override { return ClassTypeName(); }

  void Assign(const Object& source) override;
  // The object record, the reserved doubles and the reserved reference.
  void Serialize(Archive& ar) override;
  std::string GetLevelText() const override;
  void SetDefaults() override;
  int ComponentCount() const override { return 6; }

  // Stored with the station and copied (the first three); nothing reads them.
  double reserved[3] = {};
  VeskObject* reservedReference = nullptr;
  double reservedTail[3] = {};

 protected:
  void DrawVectorSymbol(DeviceContext& dc, const Rect& r) const override;
};

}  // namespace vesk
