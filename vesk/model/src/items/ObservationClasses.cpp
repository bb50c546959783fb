/*
 * Defines the concrete kinds of observation: how they are created, copied and converted, which
 * colour they show and how they are checked. Direction, Distance, HeightDifference and Triplet
 * name their measurement kinds in constant arrays, which their constructors, assignments and
 * ComponentKinds share, so that these agree on what an object holds. DirectionDistance instead
 * owns a whole Direction and a whole Distance and passes questions on to them, while a Triplet can
 * be built from such a pair by taking over its components.
 */
#include "vesk/model/items/ObservationClasses.h"

#include "shared/ItemTypes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {
namespace {

constexpr int kindDistance = Measurement::kindDistance;
constexpr int kindHorizontal = Measurement::kindHorizontalAngle;
constexpr int kindVertical = Measurement::kindVerticalAngle;

// The lengths of these arrays match the counts that the CheckConsistencyAt methods pass on: 2 for
// a direction, 1 for a distance or a height difference, 3 for a triplet. A change here needs the
// matching count changed too.
constexpr int directionKinds[] = {kindHorizontal, kindVertical};
constexpr int distanceKinds[] = {kindDistance};
constexpr int heightKinds[] = {Measurement::kindHeightDifference};
constexpr int tripletKinds[] = {kindDistance, kindHorizontal, kindVertical};

const ParameterBlock& Block() { return CurrentParameterBlock(); }

}  // namespace

const RuntimeClass Direction::classInfo{"Direction", &Observation::classInfo, 14,
                                        &CreateObject<Direction>};
const RuntimeClass DirectionScaleBar::classInfo{"DirectionScaleBar", &Direction::classInfo, 14,
                                                &CreateObject<DirectionScaleBar>};
const RuntimeClass Distance::classInfo{"Distance", &Observation::classInfo, 14,
                                       &CreateObject<Distance>};
const RuntimeClass HeightDifference::classInfo{"HeightDifference", &Observation::classInfo, 14,
                                               &CreateObject<HeightDifference>};
const RuntimeClass Triplet::classInfo{"Triplet", &Observation::classInfo, 14,
                                      &CreateObject<Triplet>};
const RuntimeClass Relation::classInfo{"Relation", &Observation::classInfo, 14,
                                       &CreateObject<Relation>};
const RuntimeClass DirectionDistance::classInfo{"DirectionDistance", &Observation::classInfo, 14,
                                                &CreateObject<DirectionDistance>};

// Direction

Direction::Direction() { EnsureComponents(directionKinds); }

Direction::Direction(VeskItem* source, VeskItem* target) : Direction() {
  SetEndItems(source, target);
  OrientFromStation(ClassTypeName());
}

Direction& Direction::operator=(const Direction& source) {
  AssignWithComponents(source, directionKinds, true);
  return *this;
}

// Takes the components over rather than copying them, so a caller must not count on the source
// still holding its angles afterwards.
std::unique_ptr<Direction> Direction::TakingComponentsOf(Observation& source) {
  auto direction = std::make_unique<Direction>();
  direction->TakeComponentsOf(source, directionKinds);
  return direction;
}

std::span<const int> Direction::ComponentKinds() const { return directionKinds; }

std::string Direction::ClassTypeName() { return ModelString(IDS_DIRECTION); }

Colour Direction::GetColour() const { return Block().directionColour; }

bool Direction::CheckConsistencyAt(unsigned fileVersion) const {
  return CheckEndsAndCount(fileVersion, 2, false);
}

// Distance

Distance::Distance() { EnsureComponents(distanceKinds); }

Distance::Distance(VeskItem* source, VeskItem* target) : Distance() { SetEndItems(source, target); }

Distance& Distance::operator=(const Distance& source) {
  AssignWithComponents(source, distanceKinds, true);
  return *this;
}

std::unique_ptr<Distance> Distance::TakingComponentsOf(Observation& source) {
  auto distance = std::make_unique<Distance>();
  distance->TakeComponentsOf(source, distanceKinds);
  return distance;
}

std::span<const int> Distance::ComponentKinds() const { return distanceKinds; }

std::string Distance::ClassTypeName() { return ModelString(IDS_DISTANCE); }

Colour Distance::GetColour() const { return Block().distanceColour; }

bool Distance::CheckConsistencyAt(unsigned fileVersion) const {
  return CheckEndsAndCount(fileVersion, 1, false);
}

// HeightDifference

HeightDifference::HeightDifference() { EnsureComponents(heightKinds); }

HeightDifference::HeightDifference(VeskItem* source, VeskItem* target) : HeightDifference() {
  SetEndItems(source, target);
}

HeightDifference& HeightDifference::operator=(const HeightDifference& source) {
  AssignWithComponents(source, heightKinds, false);
  return *this;
}

std::span<const int> HeightDifference::ComponentKinds() const { return heightKinds; }

std::string HeightDifference::ClassTypeName() { return ModelString(IDS_HEIGHT); }

Colour HeightDifference::GetColour() const { return Block().heightDiffColour; }

bool HeightDifference::CheckConsistencyAt(unsigned fileVersion) const {
  return CheckEndsAndCount(fileVersion, 1, false);
}

// Triplet

Triplet::Triplet() { EnsureComponents(tripletKinds); }

Triplet::Triplet(VeskItem* source, VeskItem* target) : Triplet() {
  SetEndItems(source, target);
  OrientFromStation(ClassTypeName());
}

// Does not delegate to Triplet(), so the components come solely from the moves. An absent half
// adds nothing: a pair without a distance gives a triplet without that kind, and GetColour has to
// test for null.
Triplet::Triplet(DirectionDistance& source) {
  SetEndItems(source.from, source.to);
  if (Distance* distance = source.GetDistance()) MoveComponents(*distance, 0);
  if (Direction* direction = source.GetDirection()) MoveComponents(*direction, 0);
}

// The ends come from the direction alone and are not compared with those of the distance, so the
// caller must pass two observations that belong together.
Triplet::Triplet(Direction& direction, Distance& distance) {
  SetEndItems(direction.from, direction.to);
  MoveComponents(distance, 0);
  MoveComponents(direction, 0);
}

Triplet& Triplet::operator=(const Triplet& source) {
  AssignWithComponents(source, tripletKinds, true);
  return *this;
}

std::span<const int> Triplet::ComponentKinds() const { return tripletKinds; }

std::string Triplet::ClassTypeName() { return ModelString(IDS_DIRDIST); }

// Depends on what is shown, not just on what is held. Distance and horizontal angle shown give the
// triplet colour, a distance without the horizontal angle gives the distance colour, and a hidden
// or absent distance gives the direction colour whatever the angles are. The vertical angle has no
// say.
Colour Triplet::GetColour() const {
  CVeskDoc* document = GetCurrentDocument();
  const Measurement* distance = GetComponent(kindDistance);
  if (distance && distance->IsKindShown(document)) {
    const Measurement* horizontal = GetComponent(kindHorizontal);
    return horizontal && horizontal->IsKindShown(document) ? Block().tripletColour
                                                           : Block().distanceColour;
  }
  return Block().directionColour;
}

bool Triplet::CheckConsistencyAt(unsigned fileVersion) const {
  return CheckEndsAndCount(fileVersion, 3, true);
}

// Relation

Relation& Relation::operator=(const Relation& source) {
  AssignWithComponents(source, {}, true);
  return *this;
}

std::string Relation::ClassTypeName() { return ModelString(IDS_RELATION); }

Colour Relation::GetColour() const { return Block().relEllipseColour; }

bool Relation::CheckConsistencyAt(unsigned fileVersion) const {
  return CheckEndsAndCount(fileVersion, 0, true);
}

// DirectionDistance

DirectionDistance::DirectionDistance(std::unique_ptr<Direction> direction,
                                     std::unique_ptr<Distance> distance)
    : distance_(std::move(distance)), direction_(std::move(direction)) {
  // Tests the member, since the parameter of nearly the same name has been moved from and is null
  // here. Without a direction the ends are not taken from the distance.
  if (direction_) SetEndItems(direction_->from, direction_->to);
}

DirectionDistance& DirectionDistance::operator=(const DirectionDistance& source) {
  // Copying onto itself would replace both parts and leave pointers to the old ones dangling.
  if (this == &source) return *this;
  AssignBase(source);
  distance_ = source.distance_ ? std::make_unique<Distance>(*source.distance_) : nullptr;
  direction_ = source.direction_ ? std::make_unique<Direction>(*source.direction_) : nullptr;
  CheckConsistency();
  return *this;
}

// Compares addresses, not contents. The null test matters because an absent part is null too and
// would otherwise match a null observation.
bool DirectionDistance::Contains(const Observation* observation) const {
  return observation && (observation == direction_.get() || observation == distance_.get());
}

std::string DirectionDistance::KindText() const { return Triplet::ClassTypeName(); }

Colour DirectionDistance::GetColour() const { return Block().tripletColour; }

bool DirectionDistance::IsDuplicateOf(const Observation& other) const {
  const Observation* parts[] = {direction_.get(), distance_.get()};
  for (const Observation* part : parts)
    if (part && part->IsDuplicateOf(other)) return true;
  return false;
}

// Observation::Serialize refuses to store an object for which this is false. The pair's own
// component list has to be empty, as its measurements live in the two parts, and a missing part
// fails here although CheckConsistencyAt lets it pass.
bool DirectionDistance::HoldsItsComponents() const {
  return components.empty() && direction_ && distance_ && direction_->HoldsItsComponents() &&
         distance_->HoldsItsComponents();
}

// Both checks are run before the results are combined, so a failing direction does not keep the
// distance from being checked.
bool DirectionDistance::CheckConsistencyAt(unsigned fileVersion) const {
  const bool direction = !direction_ || direction_->CheckConsistencyAt(fileVersion);
  const bool distance = !distance_ || distance_->CheckConsistencyAt(fileVersion);
  return direction && distance;
}

}  // namespace vesk
