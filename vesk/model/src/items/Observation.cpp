/*
 * Joins two end items, from and to, and owns the measurements made between them. It computes what
 * the coordinates of the ends imply for each kind, in gon for angles, with the target first turned
 * into the station's own axes. Components can move from one observation to another, and their old
 * positions are passed to the document, so that ReturnComponents can put them back. Records name
 * the ends and carry one or two components, which import checks in full before it changes
 * anything.
 */
#include "vesk/model/items/Observation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "ItemFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/FieldAccess.h"
#include "data_util/FieldBatch.h"
#include "shared/ItemTypes.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// One radian is about 63.66 gon, and a full circle is 400 gon.
constexpr double gonPerRadian = 200.0 / std::numbers::pi;

struct Vector3 {
  double x, y, z;
};

// A component a record holds and the keys of its value and deviation.
struct RecordComponent {
  int kind;
  std::string_view realKey;
  std::string_view stdKey;
};

// What a record of the type id holds: one component under "real" and "std",
// or for a direction filed whole (as a target file gives it, with or
// without readings) both angles, under "realH", "stdH", "realV" and "stdV".
std::vector<RecordComponent> RecordComponents(int typeId) {
  if (typeId == IDS_DIRECTION)
    return {{Measurement::kindHorizontalAngle, "realH", "stdH"}, {Measurement::kindVerticalAngle, "realV", "stdV"}};
  const int kind = Measurement::KindOfTypeId(typeId);
  // An empty list makes an import with such a type id set only the ends.
  if (kind == 0) return {};
  return {{kind, "real", "std"}};
}

// A missing end gives a zero vector, so distance and height difference come out as 0 instead of
// failing.
Vector3 Difference(const VeskItem* from, const VeskItem* to) {
  if (!from || !to) return {0.0, 0.0, 0.0};
  return {to->position.x - from->position.x, to->position.y - from->position.y,
          to->position.z - from->position.z};
}

// The target as the source station's instrument sees it: the difference
// turned by the station's rotations X1rot, X2rot, X3rot.
Vector3 LocalVector(const VeskItem* from, const VeskItem* to) {
  const Vector3 d = Difference(from, to);
  if (!from || !from->IsStation()) {
    ReportFailedCheck("an angle computed from an item that is no station", __FILE__, __LINE__);
    // The vector stays in the model's axes, so the caller still gets an angle after the report.
    return d;
  }
  const Location& rotation = static_cast<const Object*>(from)->rotation;
  const double omega = rotation.x / gonPerRadian;
  const double phi = rotation.y / gonPerRadian;
  const double kappa = rotation.z / gonPerRadian;
  const double so = std::sin(omega), co = std::cos(omega);
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double sk = std::sin(kappa), ck = std::cos(kappa);
  // Applies the three rotations as one matrix. With kappa at 100 gon and the others 0, ck is 0 and
  // sk is 1, so the difference (1, 0, 0) becomes (0, -1, 0): the horizontal angle of that target
  // changes from 0 to 100 gon.
  return {cp * ck * d.x + (co * sk + so * sp * ck) * d.y + (so * sk - co * sp * ck) * d.z,
          -cp * sk * d.x + (co * ck - so * sp * sk) * d.y + (so * ck + co * sp * sk) * d.z,
          sp * d.x - so * cp * d.y + co * cp * d.z};
}

double AngleInGon(double y, double x) {
  // Coinciding points get the angle 0 explicitly. Otherwise the result lies between -200 and 200
  // gon.
  return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x) * gonPerRadian;
}

std::string NameOf(const VeskItem* item, int mode) {
  return item ? item->GetName(mode) : std::string();
}

}  // namespace

const RuntimeClass Observation::classInfo{"Observation", &VeskItem::classInfo};

void Observation::SetEndItems(VeskItem* source, VeskItem* target) {
  VeskItem* const oldFrom = std::exchange(from, source);
  VeskItem* const oldTo = std::exchange(to, target);
  // The new ends are already in place when the watcher is told, and the old ones go along as
  // arguments. Setting the same ends again tells it nothing.
  if (ItemWatcher* watcher = GetWatcher(); watcher && (oldFrom != from || oldTo != to))
    watcher->EndsChanged(*this, oldFrom, oldTo);
}

void Observation::SetEnds(VeskItem* source, VeskItem* target, int sourceMark, int targetMark) {
  SetEndItems(source, target);
  fromMark = sourceMark;
  toMark = targetMark;
}

// Kind 0 means any kind and gives the first component. The result is null when nothing matches,
// and the observation keeps ownership.
Measurement* Observation::GetComponent(int kind) const {
  for (const std::unique_ptr<Measurement>& component : components)
    if (kind == 0 || component->kind == kind) return component.get();
  return nullptr;
}

bool Observation::HasLengthModels() const {
  return std::any_of(components.begin(), components.end(), [](const auto& component) {
    return component->IsLengthKind() && component->HoldsModels();
  });
}

// Scales only the deviation models. A change of length unit also needs ScaleLengthValues, or
// values and deviations would no longer be in the same unit.
void Observation::ApplyToStdDevModels(double factor) {
  for (const auto& component : components)
    if (component->IsLengthKind()) component->ScaleModelLengths(factor);
}

void Observation::ScaleLengthValues(double factor) {
  for (const auto& component : components)
    if (component->IsLengthKind()) component->SetValue(component->GetValue() * factor);
}

// Moves the first component of the kind, or all of them for kind 0, to the end of this
// observation's list. The search only notes positions, so the list is not changed while it is
// being walked.
void Observation::MoveComponents(Observation& source, int kind) {
  ComponentList& taken = source.components;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (kind != 0 && taken[i]->kind != kind) continue;
    positions.push_back(i);
    if (kind != 0) break;
  }
  RetakeComponents(source, positions);
  // The positions are those in the source's list before the move, which is the form
  // RetakeComponents and ReturnComponents take.
  if (CVeskDoc* document = GetCurrentDocument())
    document->ComponentsMoved(this, &source, kind, std::move(positions));
}

void Observation::RetakeComponents(Observation& source, const std::vector<std::size_t>& positions) {
  ComponentList& taken = source.components;
  // A position past the end, or one already emptied, is skipped.
  for (const std::size_t position : positions)
    if (position < taken.size() && taken[position]) components.push_back(std::move(taken[position]));
  // Moved components leave null entries behind, and these go only after the loop. Erasing them one
  // by one would shift the later positions.
  taken.erase(std::remove(taken.begin(), taken.end(), nullptr), taken.end());
}

// Undoes RetakeComponents, provided the moved components are still the last ones in this list. If
// A and C were taken from A, B, C, the positions are 0 and 2 and the source holds B: A goes in at
// 0, giving A, B, and then C at 2.
void Observation::ReturnComponents(Observation& source, const std::vector<std::size_t>& positions) {
  const std::size_t count = std::min(positions.size(), components.size());
  const auto first = components.end() - static_cast<std::ptrdiff_t>(count);
  std::vector<std::unique_ptr<Measurement>> returned(std::make_move_iterator(first),
                                                    std::make_move_iterator(components.end()));
  components.erase(first, components.end());
  // Ascending positions: each lands where it stood before the later ones.
  for (std::size_t i = 0; i < count; ++i) {
    // A source that has become shorter takes the component at its end.
    const std::size_t at = std::min(positions[i], source.components.size());
    source.components.insert(source.components.begin() + static_cast<std::ptrdiff_t>(at),
                             std::move(returned[i]));
  }
}

// Drops this observation's own components first, then takes over the ends and the listed kinds.
// The source keeps its ends but loses those components, and a kind it lacks is passed over.
void Observation::TakeComponentsOf(Observation& source, std::span<const int> kinds) {
  components.clear();
  SetEndItems(source.from, source.to);
  for (const int kind : kinds) MoveComponents(source, kind);
}

// Adds only the kinds that are missing, so components already here keep their values and models.
void Observation::EnsureComponents(std::span<const int> kinds) {
  for (const int kind : kinds)
    if (!GetComponent(kind)) components.push_back(std::make_unique<Measurement>(kind));
}

void Observation::AssignBase(const Observation& source) {
  SetEnds(source.from, source.to, source.fromMark, source.toMark);
  epochIndex = source.epochIndex;
  parallelNumber = source.parallelNumber;
  // Copies into components that already exist: a kind held by only one of the two observations is
  // passed over. AssignWithComponents therefore makes the components before it calls this.
  for (const std::unique_ptr<Measurement>& component : source.components)
    if (Measurement* own = GetComponent(component->kind)) *own = *component;
  name = source.name;
  flags = source.flags;
  locateMark = source.locateMark;
}

void Observation::AssignWithComponents(const Observation& source, std::span<const int> kinds,
                                       bool check) {
  EnsureComponents(kinds);
  AssignBase(source);
  if (check) CheckConsistency();
}

// Afterwards from is a station, or an exception has been thrown because neither end is one.
void Observation::OrientFromStation(const std::string& className) {
  if (from && from->IsStation()) return;
  if (!to || !to->IsStation())
    throw VeskException::FromString(VeskException::impossibleObservation,
                                    {className, NameOf(from, 0), NameOf(to, 0)});
  std::swap(from, to);
  // Each mark belongs to its end and has to change sides with it.
  std::swap(fromMark, toMark);
}

double Observation::ComputeValue(int kind) const {
  if (kind == 0) {
    const Measurement* first = GetComponent(0);
    // A first component that itself has kind 0 must stop here, or the call below would repeat
    // without end.
    if (!first || first->kind == 0) return 0.0;
    return ComputeValue(first->kind);
  }
  switch (kind) {
    case Measurement::kindDistance: return ComputeDistance();
    case Measurement::kindHorizontalAngle: return ComputeHorizontalAngle();
    case Measurement::kindVerticalAngle: return ComputeVerticalAngle();
    case Measurement::kindHeightDifference: return ComputeHeightDifference();
    default: return 0.0;
  }
}

// Replaces the measured values with those the coordinates of the ends give. The deviation models
// stay as they are.
void Observation::TakeValuesFromEnds() {
  for (const auto& component : components) component->SetValue(ComputeValue(component->kind));
}

double Observation::ComputeDistance() const {
  const Vector3 d = Difference(from, to);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Location Observation::GetMidLocation() const {
  if (!from || !to) return position;
  // Starts from the source's location, so whatever it holds besides the coordinates is taken from
  // that end.
  Location middle(from->position);
  middle.x = (from->position.x + to->position.x) / 2.0;
  middle.y = (from->position.y + to->position.y) / 2.0;
  middle.z = (from->position.z + to->position.z) / 2.0;
  return middle;
}

double Observation::ComputeHeightDifference() const { return Difference(from, to).z; }

double Observation::ComputeHorizontalAngle() const {
  const Vector3 u = LocalVector(from, to);
  const double h = AngleInGon(u.y, u.x);
  // Turns the counterclockwise angle of atan2 into a clockwise one from 0 to 400 gon: 100 becomes
  // 300, -100 becomes 100, and 0 stays 0.
  return h > 0.0 ? 400.0 - h : std::fabs(h);
}

double Observation::ComputeVerticalAngle() const {
  const Vector3 u = LocalVector(from, to);
  const double e = AngleInGon(u.z, std::sqrt(u.x * u.x + u.y * u.y));
  // Turns the elevation into an angle counted down from the zenith: 30 gon above the horizon gives
  // 70, 30 below gives 130, and a level sight gives 100. Coinciding ends also give 100.
  return e > 0.0 ? 100.0 - e : std::fabs(e) + 100.0;
}

bool Observation::IsShown() const {
  // An observation disappears with either of its ends, whatever its own setting is.
  return VeskItem::IsShown() && from && to && from->IsShown() && to->IsShown();
}

bool Observation::IsDuplicateOf(const Observation& other) const {
  // Leaves the decision to the other observation, whichever side the call came from. That class
  // needs its own IsDuplicateOf, as between two such observations this one would pass the call to
  // and fro without end.
  if (other.IsDirectionDistance()) return other.IsDuplicateOf(*this);
  // The order of the ends counts here: A to B is no duplicate of B to A, although HasSameEnds
  // accepts that pair.
  return from == other.from && to == other.to && &GetRuntimeClass() == &other.GetRuntimeClass();
}

bool Observation::HasSameEnds(const Observation& other) const {
  return (from == other.from && to == other.to) || (from == other.to && to == other.from);
}

// One must be a direction and the other a distance, both running the same way between the same
// items.
bool Observation::IsComplementOf(const Observation& other) const {
  const bool pair = (IsDirection() && other.IsDistance()) || (IsDistance() && other.IsDirection());
  return pair && from == other.from && to == other.to;
}

int Observation::ExportToItem(IBrevic* item, const ParameterBlock& block, int typeId) {
  // A calculation writes a record per component: keys made once.
  static const com::ComBSTR sourceKey("source"), targetKey("target");
  FieldBatch fields(item);
  fields.add(sourceKey.get(), com::ComVariant(NameOf(from, nameShort)));
  fields.add(targetKey.get(), com::ComVariant(NameOf(to, nameShort)));
  const int kind = Measurement::KindOfTypeId(typeId);
  // The test for 0 is needed because GetComponent(0) would return the first component. Without a
  // matching component the record gets only the names of the ends, and the result is 0.
  const Measurement* component = kind != 0 ? GetComponent(kind) : nullptr;
  if (component) component->ExportToItem(fields, this, block);
  fields.store();
  return component ? 1 : 0;
}

bool Observation::ImportFromItem(IBrevic* item, Network* network, int typeId) {
  if (!network) return false;
  // An end named as its file names it: by its long name, which a name too
  // long for a short name keeps whole, else by its short name.
  const auto end = [network](const std::string& name) {
    VeskItem* found = network->FindByName("", name, nameLong);
    return found ? found : network->FindByName("", name, nameShort);
  };
  VeskItem* source = end(GetFieldText(item, "source"));
  VeskItem* target = end(GetFieldText(item, "target"));
  // Both ends must be in the network already; otherwise the import stops with nothing changed.
  if (!source || !target) return false;
  // The components first: a field that does not convert throws before the
  // ends change, and so does a negative standard deviation, which the engine
  // would weigh as the most precise reading of all.
  const std::vector<RecordComponent> read = RecordComponents(typeId);
  // Looks at all deviations before the next loop stores any, so a record with a good stdH and a
  // negative stdV changes neither angle. A kind this observation does not hold is not checked.
  for (const RecordComponent& component : read) {
    double stdDev = 0.0;
    if (GetComponent(component.kind) && GetFieldDouble(item, component.stdKey, stdDev) && stdDev < 0.0)
      throw com::ComError(E_INVALIDARG, GUID_NULL,
                          FormatModelString(vesk_resources::IDS_NEGATIVE_STD_DEV_RECORD,
                                            {Measurement::KindName(component.kind),
                                             RelationName(source->GetName(0), target->GetName(0)),
                                             com::ComVariant(stdDev).toString()}));
  }
  // Whether each component found its fields is not asked, so a record without readings still sets
  // the ends and counts as imported.
  for (const RecordComponent& component : read)
    if (Measurement* measurement = GetComponent(component.kind))
      measurement->ImportFromItem(item, network, component.realKey, component.stdKey);
  SetEndItems(source, target);
  return true;
}

std::string Observation::GetDisplayName(int mode) const {
  return RelationName(NameOf(from, mode), NameOf(to, mode));
}

// Equal counts together with exactly one component per expected kind leave no room for strangers
// or repeats: for a pair of angles, two horizontal ones have the right count but fail the second
// test.
bool Observation::HoldsItsComponents() const {
  const std::span<const int> kinds = ComponentKinds();
  if (components.size() != kinds.size()) return false;
  return std::all_of(kinds.begin(), kinds.end(), [this](int kind) {
    return std::count_if(components.begin(), components.end(),
                         [kind](const auto& component) { return component->kind == kind; }) == 1;
  });
}

bool Observation::CheckConsistencyAt(unsigned) const { return true; }

bool Observation::CheckConsistency() const { return CheckConsistencyAt(Archive::currentSchema); }

// Before file version 5 missing ends are accepted, and so is a wrong number of components unless
// countAlways is set. The second test runs even after the first has failed, so both problems are
// reported.
bool Observation::CheckEndsAndCount(unsigned fileVersion, std::size_t required,
                                    bool countAlways) const {
  bool valid = true;
  if (fileVersion >= 5 && (!from || !to)) {
    ReportFailedCheck("an observation without both end items", __FILE__, __LINE__);
    valid = false;
  }
  if ((countAlways || fileVersion >= 5) && components.size() != required) {
    ReportFailedCheck("an observation with the wrong number of components", __FILE__, __LINE__);
    valid = false;
  }
  return valid;
}

}  // namespace vesk
