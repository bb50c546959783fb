/*
 * Gives stations, points and scale bars their type names and start values, and copies the fields
 * that stations and scale bars add. Each constructor runs its class's SetDefaults, which sets
 * names, bitmaps and cursor. Assign copies the common part through Object first and then the
 * class's own fields, if the source is of the same class.
 */
#include <algorithm>

#include "shared/ItemTypes.h"
#include "vesk/model/ApplicationResources.h"
#include "vesk/model/Point.h"
#include "vesk/model/ScaleBar.h"
#include "vesk/model/Station.h"

namespace vesk {

const RuntimeClass Station::classInfo{"Station", &Object::classInfo, 14, &CreateObject<Station>};
const RuntimeClass Point::classInfo{"Point", &Object::classInfo, 14, &CreateObject<Point>};
const RuntimeClass ScaleBar::classInfo{"ScaleBar", &Object::classInfo, 14, &CreateObject<ScaleBar>};

// The class is named because a call from a constructor would not reach an override in a derived
// class anyway.
Station::Station() { Station::SetDefaults(); }

std::string Station::ClassTypeName() { return ModelString(IDS_STATION); }

void Station::SetDefaults() {
  SetDefaultShortName();
  abbreviation.Set("S0");
  std::fill(std::begin(reserved), std::end(reserved), 0.0);
  std::fill(std::begin(reservedTail), std::end(reservedTail), 0.0);
  reservedReference = nullptr;
  maskBitmap = maskBitmapId;
  markedBitmap = imageBitmap = imageBitmapId;
  // Has to follow the assignment of maskBitmap, whose value it passes on.
  SetSymbolBitmap(maskBitmap);
  addCursor = cursorId;
}

void Station::Assign(const Object& source) {
  Object::Assign(source);
  // The test guards the cast: another kind of object gives only its common part, and reserved
  // keeps its values.
  if (source.IsStation()) {
    const auto& station = static_cast<const Station&>(source);
    std::copy(std::begin(station.reserved), std::end(station.reserved), reserved);
  }
}

// The first two rotation states must both be fixed; otherwise the text is empty.
std::string Station::GetLevelText() const {
  return rotation.state[0] == Location::stateFixed && rotation.state[1] == Location::stateFixed
             ? "level"
             : "";
}

Point::Point() { Point::SetDefaults(); }

std::string Point::ClassTypeName() { return ModelString(IDS_POINT); }

void Point::SetDefaults() {
  SetDefaultShortName();
  abbreviation.Set("P0");
  maskBitmap = maskBitmapId;
  markedBitmap = imageBitmap = imageBitmapId;
  fixedMarkedBitmap = fixedImageBitmap = fixedImageBitmapId;
  SetSymbolBitmap(maskBitmap);
  addCursor = cursorId;
}

ScaleBar::ScaleBar() { ScaleBar::SetDefaults(); }

std::string ScaleBar::ClassTypeName() { return ModelString(IDS_SCALEBAR); }

void ScaleBar::SetDefaults() {
  SetDefaultShortName();
  abbreviation.Set("Sb0");
  length = 0.0;
  horizontalAngle = 0;
  verticalAngle = 0;
  reserved = 0.0;
  maskBitmap = maskBitmapId;
  markedBitmap = imageBitmap = imageBitmapId;
  SetSymbolBitmap(maskBitmap);
  addCursor = cursorId;
}

void ScaleBar::Assign(const Object& source) {
  Object::Assign(source);
  // With a source of another class the bar's length and angles stay as they are.
  if (source.IsScaleBar()) {
    const auto& bar = static_cast<const ScaleBar&>(source);
    length = bar.length;
    horizontalAngle = bar.horizontalAngle;
    verticalAngle = bar.verticalAngle;
    reserved = bar.reserved;
  }
}

}  // namespace vesk
