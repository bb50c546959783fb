#include <algorithm>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {

void CVeskDoc::ChangeUnits(int unit) {
  if (!playGround_ || unit == playGround_->lengthUnit) return;
  const UnitConversion conversion(playGround_->lengthUnit, unit);
  // The measured lengths and the last calculation's ellipses are lengths as
  // much as the coordinates are: they stay true in the new unit.
  for (VeskItem* object : network_->GetAllObjects()) {
    Location& position = object->position;
    for (int axis = 0; axis < 3; ++axis)
      position.SetComponent(axis, conversion.Convert(position.GetComponent(axis)));
    static_cast<Object*>(object)->ellipses.ScaleLengths(conversion.Factor());
  }
  for (VeskItem* item : network_->GetAllObservations()) {
    auto& observation = static_cast<Observation&>(*item);
    observation.ScaleLengthValues(conversion.Factor());
    if (observation.IsRelation())
      static_cast<Relation&>(observation).relativeEllipse.ScaleLengths(conversion.Factor());
  }
  for (VeskItem* element : drawing_->GetElements()) static_cast<DxfElement*>(element)->ScaleBy(conversion);
  // The block converts the observations' models of the current document.
  const CurrentDocumentScope current(this);
  playGround_->ChangeUnit(unit, false);
}

int CVeskDoc::TakeParameters(const ParameterBlock& parameters) {
  const int unitBefore = playGround_->lengthUnit;
  const int locked = playGround_->locked;
  BeginSnapshot();
  ChangeUnits(parameters.lengthUnit);
  static_cast<ParameterBlock&>(*playGround_) = parameters;
  playGround_->locked = locked;
  EndSnapshot(false);
  SetModifiedFlag(true);
  return unitBefore;
}

void CVeskDoc::ScaleObservationStdDevModels(int newUnit) {
  if (!playGround_ || newUnit == playGround_->lengthUnit) return;
  const double factor = UnitFactor(playGround_->lengthUnit, newUnit);
  for (VeskItem* item : network_->GetAllObservations()) {
    auto& observation = static_cast<Observation&>(*item);
    if (!observation.HasLengthModels()) continue;
    ModifyWithUndo(&observation, true);
    observation.ApplyToStdDevModels(factor);
  }
}

bool CVeskDoc::GetExtent(int which, bool extend) {
  if (!playGround_) return false;
  BoundaryRecord boundary;
  playGround_->GetBoundary(boundary, extend);
  Extent extent;
  std::copy_n(boundary.Extent(), extent.size(), extent.begin());
  const bool inNetwork = (which & 1) != 0 && network_->GetObjectExtent(extent, 2);
  const bool inDrawing = (which & 2) != 0 && drawing_->GetExtent(extent, 2);
  const bool found = inNetwork || inDrawing;
  if (found) {
    std::copy(extent.begin(), extent.end(), boundary.Extent());
    playGround_->SetReasonableBoundary(boundary, true);
  }
  return found;
}

void CVeskDoc::CreateObservationsWith(VeskItem* object, bool objectIsSource,
                                      const std::vector<VeskItem*>& items, int typeId) {
  for (VeskItem* item : items) {
    if (objectIsSource)
      network_->CreateObservation(typeId, object, item);
    else
      network_->CreateObservation(typeId, item, object);
  }
}

bool CVeskDoc::ReorganizeDocument() {
  BeginSnapshot();
  bool confirmed = false;
  for (const auto& [question, list] :
       {std::pair{"Reorganize Stations", &network_->GetStations()},
        std::pair{"Reorganize Points", &network_->GetPoints()}}) {
    if (!AskOkCancel(question)) continue;
    Network::RenumberItems(*list);
    MarkModifiedByRecord();
    confirmed = true;
  }
  EndSnapshot(!confirmed);
  return confirmed;
}

}  // namespace vesk
