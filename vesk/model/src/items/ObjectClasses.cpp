/*
 * Defines the three concrete kinds of object with their runtime class entries, default names,
 * bitmaps and cursors. Each constructor applies its own class's defaults once Object's constructor
 * has run. Stations and scale bars add fields of their own, and their Assign accepts any object
 * but takes those fields only from a source of the same class.
 */
#include <algorithm>

#include "shared/ItemTypes.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"

namespace vesk {

const RuntimeClass Station::classInfo{"Station", &Object::classInfo, 14, &CreateObject<Station>};
const RuntimeClass Point::classInfo{"Point", &Object::classInfo, 14, &CreateObject<Point>};
const RuntimeClass ScaleBar::classInfo{"ScaleBar", &Object::classInfo, 14, &CreateObject<ScaleBar>};

Station::Station() { Station::SetDefaults(); }

std::string Station::ClassTypeName() { return ModelString(IDS_STATION); }

void Station::SetDefaults() {
  SetClassDefaults({"S0", maskBitmapId, imageBitmapId, 0, cursorId});
  std::fill(std::begin(reserved), std::end(reserved), 0.0);
  std::fill(std::begin(reservedTail), std::end(reservedTail), 0.0);
  reservedReference = nullptr;
}

void Station::Assign(const Object& source) {
  Object::Assign(source);
  // The cast holds only for a real station. From any other object just the common part comes over.
  if (source.IsStation()) {
    const auto& station = static_cast<const Station&>(source);
    std::copy(std::begin(station.reserved), std::end(station.reserved), reserved);
  }
}

// Both tilts are compared with 0 exactly: a fixed tilt of 0.001 gon gives an empty text, and so
// does a tilt of 0 that is weighted or unknown. The third rotation does not matter.
std::string Station::GetLevelText() const {
  // Held level: both tilts fixed, and at 0.
  const auto level = [this](int axis) {
    return rotation.state[axis] == Location::stateFixed && rotation.GetComponent(axis) == 0.0;
  };
  return level(0) && level(1) ? "level" : "";
}

Point::Point() { Point::SetDefaults(); }

std::string Point::ClassTypeName() { return ModelString(IDS_POINT); }

void Point::SetDefaults() {
  // Points alone pass a separate bitmap for the fixed state; the other two classes pass 0 there.
  SetClassDefaults({"P0", maskBitmapId, imageBitmapId, fixedImageBitmapId, cursorId});
}

ScaleBar::ScaleBar() { ScaleBar::SetDefaults(); }

std::string ScaleBar::ClassTypeName() { return ModelString(IDS_SCALEBAR); }

void ScaleBar::SetDefaults() {
  SetClassDefaults({"Sb0", maskBitmapId, imageBitmapId, 0, cursorId});
  length = 0.0;
  horizontalAngle = 0;
  verticalAngle = 0;
  reserved = 0.0;
}

void ScaleBar::Assign(const Object& source) {
  Object::Assign(source);
  if (source.IsScaleBar()) {
    const auto& bar = static_cast<const ScaleBar&>(source);
    length = bar.length;
    horizontalAngle = bar.horizontalAngle;
    verticalAngle = bar.verticalAngle;
    reserved = bar.reserved;
  }
}

}  // namespace vesk
