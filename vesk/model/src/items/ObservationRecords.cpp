/*
 * Stores and loads observations and their measurements. One Serialize serves both directions,
 * branching on IsStoring, and the reads have to follow the order of the writes or later fields are
 * misread. An observation's base record comes first and the data of its subclass after it. The
 * file version picks the layout: below 5 there are no component records, and values arrive as
 * loose doubles instead.
 */
#include <initializer_list>
#include <vector>

#include "vesk/model/file_format/Archive.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/ObservationClasses.h"

namespace vesk {
namespace {

using Cause = ArchiveError::Cause;

// These codes are written to the file, so their numbers must stay as they are.
constexpr int importNone = 0;
constexpr int importIsOwn = 1;
constexpr int importSeparate = 2;

std::unique_ptr<StdDevModel> ReadModel(Archive& ar) {
  auto model = std::make_unique<StdDevModel>();
  model->Serialize(ar);
  return model;
}

// Where a component's value and standard deviation stand among the loose
// doubles that files before version 5 put after an observation's part.
struct LooseValue {
  int kind;
  std::size_t valueAt;
  std::size_t stdDevAt;
};

void ReadLooseValues(Archive& ar, Observation& observation, std::size_t count,
                     std::initializer_list<LooseValue> places) {
  if (ar.IsStoring() || ar.GetFileVersion() >= 5) return;
  std::vector<double> doubles(count);
  // The doubles are all read before one is placed, so the archive stands at the next field even if
  // a component is absent. With valueAt 1 and stdDevAt 0, the second double read becomes the value
  // and the first the deviation.
  for (double& value : doubles) value = ar.ReadDouble();
  for (const LooseValue& place : places) {
    if (Measurement* component = observation.GetComponent(place.kind)) {
      component->SetValue(doubles[place.valueAt]);
      component->SetStdDev(doubles[place.stdDevAt]);
    }
  }
}

}  // namespace

void Measurement::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteInt(kind);
    StdDevModel* own = Own();
    ar.WriteInt(own ? 1 : 0);
    if (own) own->Serialize(ar);
    ar.WriteDouble(value);
    const int importCode = !importModel_ ? importNone : usesImport_ ? importIsOwn : importSeparate;
    ar.WriteInt(importCode);
    if (importCode == importSeparate) importModel_->Serialize(ar);
  } else {
    const int storedKind = ar.ReadInt();
    if (storedKind < kindDistance || storedKind > kindRelation)
      throw ArchiveError(Cause::badFormat, "a measurement of unknown kind");
    const int hasOwn = ar.ReadInt();
    if (hasOwn != 0 && hasOwn != 1) throw ArchiveError(Cause::badFormat, "a malformed measurement");
    std::unique_ptr<StdDevModel> own = hasOwn ? ReadModel(ar) : nullptr;
    const double storedValue = ar.ReadDouble();
    // Files up to version 11 hold no import code, so a model found in them ends up as the manual
    // one.
    const int importCode = ar.GetFileVersion() > 11 ? ar.ReadInt() : importNone;
    std::unique_ptr<StdDevModel> import;
    // Code 1 says that the model just read is the import model, so it moves there and leaves the
    // manual model null. Code 1 without such a model matches neither of the first two branches and
    // throws, as does a number outside 0 to 2.
    if (importCode == importIsOwn && own)
      import = std::move(own);
    else if (importCode == importSeparate)
      import = ReadModel(ar);
    else if (importCode != importNone)
      throw ArchiveError(Cause::badFormat, "a measurement with a malformed import model");
    // No member is assigned until this part has been read and checked, so a malformed record
    // throws before it changes the measurement.
    kind = storedKind;
    value = storedValue;
    usesImport_ = importCode == importIsOwn;
    importModel_ = std::move(import);
    manualModel_ = std::move(own);
  }
  VeskObject::Serialize(ar);
}

void Observation::Serialize(Archive& ar) {
  const unsigned v = ar.GetFileVersion();
  if (ar.IsStoring()) {
    // The reader takes as many component records as the class holds kinds.
    if (!HoldsItsComponents())
      throw ArchiveError(Cause::notStorable, "an observation whose components its class cannot hold: " +
                                                 ObservationLabel(*this));
    ar.WriteObject(from);
    ar.WriteObject(to);
  } else {
    const RuntimeClass& endClass = v < 7 ? Object::classInfo : VeskItem::classInfo;
    from = static_cast<VeskItem*>(ar.ReadObject(&endClass));
    to = static_cast<VeskItem*>(ar.ReadObject(&endClass));
  }
  Exchange(ar, parallelNumber);
  if (ar.HasField(v >= 7)) {
    ExchangeAll(ar, fromMark, toMark);
  } else if (v < 5) {
    // Two integers are read and dropped so that epochIndex is read from the right place.
    ar.ReadInt();
    ar.ReadInt();
  }
  Exchange(ar, epochIndex);
  if (ar.HasField(v > 4))
    for (const std::unique_ptr<Measurement>& component : components) component->Serialize(ar);
  VeskItem::Serialize(ar);
}

void Direction::Serialize(Archive& ar) {
  Observation::Serialize(ar);
  // Horizontal value, vertical value, then their standard deviations.
  ReadLooseValues(ar, *this, 4,
                  {{Measurement::kindHorizontalAngle, 0, 2}, {Measurement::kindVerticalAngle, 1, 3}});
  CheckConsistencyAt(ar.GetFileVersion());
}

void Distance::Serialize(Archive& ar) {
  Observation::Serialize(ar);
  ReadLooseValues(ar, *this, 2, {{Measurement::kindDistance, 0, 1}});
  CheckConsistencyAt(ar.GetFileVersion());
}

void HeightDifference::Serialize(Archive& ar) {
  Observation::Serialize(ar);
  // Standard deviation first.
  ReadLooseValues(ar, *this, 2, {{Measurement::kindHeightDifference, 1, 0}});
  CheckConsistencyAt(ar.GetFileVersion());
}

void Relation::Serialize(Archive& ar) {
  Observation::Serialize(ar);
  relativeEllipse.Serialize(ar);
}

void DirectionDistance::Serialize(Archive& ar) {
  Observation::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteObject(direction_.get());
    ar.WriteObject(distance_.get());
  } else {
    direction_ = ar.ReadOwnedObject<Direction>();
    distance_ = ar.ReadOwnedObject<Distance>();
    // Before version 5 the direction's ends replace those just read with the base record.
    if (ar.GetFileVersion() < 5 && direction_) SetEndItems(direction_->from, direction_->to);
  }
  CheckConsistencyAt(ar.GetFileVersion());
}

}  // namespace vesk
