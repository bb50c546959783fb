/*
 * Keeps a network's objects and observations, owned through allObjects_ and allObservations_; the
 * lists per type hold borrowed pointers. New items pass through AddObject or AddObservation, which
 * check names or ends, file the item and then tell the document. Removal takes the item off the
 * lists and hands it to the document inside an action bracket. A direction-distance stands in
 * allObservations_ as a pair, while its bound parts stand in the direction and distance lists.
 * BuildTriplets and FixUpAfterLoad put triplets in place of pairs through these same paths.
 */
#include "vesk/model/Network.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <unordered_set>

#include "shared/ItemTypes.h"
#include "vesk/model/ApplicationResources.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/DocumentScopes.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/ItemNames.h"
#include "vesk/model/ItemTexts.h"
#include "vesk/model/NameConflicts.h"
#include "vesk/model/Object.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk/model/ParameterBlock.h"
#include "vesk/model/Point.h"
#include "vesk/model/ScaleBar.h"
#include "vesk/model/Station.h"
#include "vesk/model/UserMessages.h"
#include "vesk/model/VeskException.h"

namespace vesk {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter because tolower is undefined for negative char values.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

constexpr int listTypeIds[] = {IDS_STATION, IDS_POINT,  IDS_SCALEBAR, IDS_DIRECTION,
                               IDS_DISTANCE, IDS_HEIGHT, IDS_DIRDIST,  IDS_RELATION};

Observation* AsObservation(VeskItem* item) { return static_cast<Observation*>(item); }

// The ends that count for an observation: a DirectionDistance's are its
// bound Direction's.
const Observation& EndsOf(const Observation& observation) {
  if (observation.IsDirectionDistance())
    if (const Direction* direction = static_cast<const DirectionDistance&>(observation).GetDirection())
      return *direction;
  // A pair without a bound Direction falls back on its own from and to.
  return observation;
}

bool EndsAt(const Observation& observation, const VeskItem* object) {
  const Observation& ends = EndsOf(observation);
  return ends.from == object || ends.to == object;
}

}  // namespace

const RuntimeClass Network::classInfo{"Network", &VeskObject::classInfo, 14,
                                      &vesk::CreateObject<Network>};

// A null document means the current one here; the ExactDocument constructor takes null as it is.
Network::Network(CVeskDoc* document)
    : Network(document ? document : GetCurrentDocument(), ExactDocument{}) {}

Network::Network(CVeskDoc* document, ExactDocument) : document_(document) {
  // Indexing creates the entries, so GetImportStatistics finds kinds 1 to 5 from the start.
  for (int kind = 1; kind <= 5; ++kind) importStatistics_[kind];
}

// Only the two owning lists are deleted; the type lists point at the same items or at the bound
// parts of a pair.
Network::~Network() {
  // Observations first: they point at the objects.
  for (VeskItem* observation : allObservations_) delete observation;
  for (VeskItem* object : allObjects_) delete object;
}

const ItemList* Network::GetListOfType(int typeId) const {
  switch (typeId) {
    case IDS_RELATION: return &relations_;
    case IDS_STATION: return &stations_;
    case IDS_POINT: return &points_;
    case IDS_SCALEBAR: return &scaleBars_;
    case IDS_DIRECTION: return &directions_;
    case IDS_DISTANCE: return &distances_;
    case IDS_HEIGHT: return &heightDifferences_;
    case IDS_DIRDIST: return &triplets_;
    default: return nullptr;
  }
}

const ItemList* Network::GetListOf(const VeskItem& item) const {
  if (item.IsStation()) return &stations_;
  if (item.IsPoint()) return &points_;
  if (item.IsScaleBar()) return &scaleBars_;
  if (item.IsDirection()) return &directions_;
  if (item.IsDistance()) return &distances_;
  if (item.IsHeightDifference()) return &heightDifferences_;
  if (item.IsTriplet()) return &triplets_;
  if (item.IsRelation()) return &relations_;
  return nullptr;
}

ItemList* Network::MutableListOf(const VeskItem& item) {
  // The lists are members of this non-const network, so casting the const away is allowed and the
  // type tests need no second copy.
  return const_cast<ItemList*>(GetListOf(item));
}

// The name must match the resource text exactly, with case, unlike the item names in FindInList.
const ItemList* Network::GetListByTypeName(std::string_view typeName) const {
  for (int typeId : listTypeIds)
    if (ModelString(typeId) == typeName) return GetListOfType(typeId);
  return nullptr;
}

// Relations are left out, and a direction-distance is counted through its bound parts.
std::size_t Network::GetObservationCount() const {
  return directions_.size() + distances_.size() + heightDifferences_.size() + triplets_.size();
}

// An empty type name searches all objects but no observations; an unknown one finds nothing.
VeskItem* Network::FindByName(std::string_view typeName, std::string_view name, int mode) const {
  const ItemList* list = typeName.empty() ? &allObjects_ : GetListByTypeName(typeName);
  return list ? FindInList(*list, name, mode) : nullptr;
}

VeskItem* Network::FindInList(const ItemList& list, std::string_view name, int mode) {
  for (VeskItem* item : list)
    if (EqualNoCase(item->GetDisplayName(mode), name)) return item;
  return nullptr;
}

// Directions are matched against distances and distances against directions, and the first match
// wins; other observations have no complement.
Observation* Network::FindComplement(const Observation& observation) const {
  const ItemList* candidates = observation.IsDirection()  ? &distances_
                               : observation.IsDistance() ? &directions_
                                                          : nullptr;
  if (!candidates) return nullptr;
  for (VeskItem* candidate : *candidates)
    if (observation.IsComplementOf(*AsObservation(candidate))) return AsObservation(candidate);
  return nullptr;
}

// The group includes the observation itself once it is filed, which DetachObservation allows for.
std::vector<Observation*> Network::GetObservationsBetween(const Observation& observation) const {
  const Observation& ends = EndsOf(observation);
  std::vector<Observation*> group;
  for (VeskItem* item : allObservations_)
    if (EndsOf(*AsObservation(item)).HasSameEnds(ends)) group.push_back(AsObservation(item));
  return group;
}

// Lists what starts at the item, sorted by name, not what ends there. A direction-distance is
// replaced by its bound parts, so the pair itself does not appear.
ItemList Network::GetObservationsFrom(const VeskItem& item) const {
  ItemList observations;
  for (VeskItem* entry : allObservations_) {
    Observation& observation = *AsObservation(entry);
    if (EndsOf(observation).from != &item) continue;
    if (observation.IsDirectionDistance()) {
      auto& pair = static_cast<DirectionDistance&>(observation);
      InsertSortedByName(observations, pair.GetDirection());
      if (pair.GetDistance()) InsertSortedByName(observations, pair.GetDistance());
    } else {
      InsertSortedByName(observations, &observation);
    }
  }
  return observations;
}

// The order is stations, points, scale bars, with each object directly followed by the
// observations that start at it. An observation thus comes under its from end and not again under
// its to end.
ItemList Network::GetAllObjectsList() const {
  ItemList items;
  for (const ItemList* list : {&stations_, &points_, &scaleBars_}) AppendItems(list, items, true);
  return items;
}

ItemList Network::GetObjectsOfType(std::string_view typeName) const {
  ItemList items;
  AppendItems(GetListByTypeName(typeName), items, false);
  return items;
}

void Network::AppendItems(const ItemList* list, ItemList& items, bool withObservations) const {
  if (!list) return;
  for (VeskItem* item : *list) {
    items.push_back(item);
    if (withObservations) {
      const ItemList observations = GetObservationsFrom(*item);
      items.insert(items.end(), observations.begin(), observations.end());
    }
  }
}

namespace {

// Objects in the list are passed over, so a mixed list may be given.
std::vector<double> ComputedLengths(const ItemList& list, std::string_view typeName) {
  std::vector<double> lengths;
  for (const VeskItem* item : list)
    if (item->IsObservation() && ItemDescription(*item) == typeName)
      lengths.push_back(static_cast<const Observation*>(item)->ComputeDistance());
  return lengths;
}

}  // namespace

double Network::MinComputedDistance(const ItemList& list, std::string_view typeName) {
  const std::vector<double> lengths = ComputedLengths(list, typeName);
  // With no matching observation the result is 0.0, as in MaxComputedDistance.
  return lengths.empty() ? 0.0 : *std::min_element(lengths.begin(), lengths.end());
}

double Network::MaxComputedDistance(const ItemList& list, std::string_view typeName) {
  const std::vector<double> lengths = ComputedLengths(list, typeName);
  return lengths.empty() ? 0.0 : *std::max_element(lengths.begin(), lengths.end());
}

std::unique_ptr<Observation> Network::NewObservation(int typeId) {
  switch (typeId) {
    case IDS_RELATION: return std::make_unique<Relation>();
    case IDS_DIRECTION: return std::make_unique<Direction>();
    case IDS_DISTANCE: return std::make_unique<Distance>();
    case IDS_HEIGHT: return std::make_unique<HeightDifference>();
    case IDS_DIRDIST: return std::make_unique<Triplet>();
    default: return nullptr;
  }
}

// The range test relies on the ids of station, point and scale bar lying together, with no
// observation id among them.
VeskItem* Network::CreateItem(int typeId, bool add) {
  if (typeId >= IDS_STATION && typeId <= IDS_SCALEBAR) return CreateObject(typeId, add);
  return CreateObservationOfType(typeId, add);
}

VeskItem* Network::CreateObject(int typeId, bool add) {
  std::unique_ptr<Object> object;
  if (typeId == IDS_STATION) object = std::make_unique<Station>();
  if (typeId == IDS_POINT) object = std::make_unique<Point>();
  if (typeId == IDS_SCALEBAR) object = std::make_unique<ScaleBar>();
  if (!object) return nullptr;
  // Not added, the caller owns what it gets.
  return add ? AddObject(std::move(object), 0) : object.release();
}

VeskItem* Network::CreateObservationOfType(int typeId, bool add) {
  std::unique_ptr<Observation> observation = NewObservation(typeId);
  if (!observation) return nullptr;
  return add ? AddObservation(std::move(observation), 0) : observation.release();
}

// The ends must be set before adding, because the duplicate check and the numbering go by them.
// Null can mean an unknown type, missing or equal ends, or a duplicate, which is reported here
// instead of thrown.
Observation* Network::CreateObservation(int typeId, VeskItem* source, VeskItem* target) {
  std::unique_ptr<Observation> observation = NewObservation(typeId);
  if (!observation) return nullptr;
  observation->SetEndItems(source, target);
  try {
    return AddObservation(std::move(observation), 0);
  } catch (const VeskException& exception) {
    ReportException(exception, 0);
    return nullptr;
  }
}

// An item outside the three object types is cast to an observation, so nothing else may be passed.
VeskItem* Network::AddItem(std::unique_ptr<VeskItem> item, int mode) {
  if (!item) return nullptr;
  const int typeId = item->GetTypeId();
  if (typeId >= IDS_STATION && typeId <= IDS_SCALEBAR)
    return AddObject(std::unique_ptr<Object>(static_cast<Object*>(item.release())), mode);
  return AddObservation(std::unique_ptr<Observation>(static_cast<Observation*>(item.release())),
                        mode);
}

// Takes ownership in every case; null means the object was not filed. Mode 1 is passed on to the
// conflict resolution, and addRestoring skips that step when NextFreeName accepts the object's
// name.
Object* Network::AddObject(std::unique_ptr<Object> object, int mode) {
  if (!object) return nullptr;
  ItemList* list = MutableListOf(*object);
  if (!list) {
    ReportFailedCheck("an object without a type list", __FILE__, __LINE__);
    return nullptr;
  }
  // The list was picked before this move, because object is empty afterwards.
  std::unique_ptr<VeskItem> item = std::move(object);
  const bool keepsName = mode == addRestoring && NextFreeName(*item, *list, true) != 0;
  if (!keepsName && !AddObjectsResolvingConflicts(item, *list, mode == 1)) return nullptr;
  auto* added = static_cast<Object*>(item.release());
  list->push_back(added);
  allObjects_.push_back(added);
  // The document is told last, when the object already stands in both lists.
  if (document_) document_->ObjectAdded(added);
  return added;
}

// Takes ownership; null means refused or set aside. A duplicate throws VeskException out of
// InsertObservation, and the observation is deleted as its holder unwinds.
Observation* Network::AddObservation(std::unique_ptr<Observation> observation, int mode) {
  if (!observation) return nullptr;
  const ConflictRegistry& conflicts = Conflicts();
  // With a mode other than 0, an observation with a dropped end joins the dropped items, in front
  // of those already there, instead of the network.
  if (mode != 0 && (conflicts.IsDropped(observation->from) || conflicts.IsDropped(observation->to))) {
    auto& dropped = Conflicts().droppedItems;
    dropped.insert(dropped.begin(), std::move(observation));
    return nullptr;
  }
  ItemList* list = MutableListOf(*observation);
  if (!InsertObservation(*observation)) return nullptr;
  // The holder lets go only after InsertObservation has accepted the item; from then on
  // allObservations_ owns it.
  Observation* added = observation.release();
  if (list) list->push_back(added);
  // The parts go into the type lists so that searches by type find them, while the pair alone
  // takes part in the numbering.
  if (added->IsDirectionDistance()) {
    auto* pair = static_cast<DirectionDistance*>(added);
    if (pair->GetDirection()) directions_.push_back(pair->GetDirection());
    if (pair->GetDistance()) distances_.push_back(pair->GetDistance());
  }
  if (document_) document_->ObjectAdded(added);
  return added;
}

// All checks come before the first change, so a refusal or a duplicate leaves the network as it
// was. The type lists are left to AddObservation.
bool Network::InsertObservation(Observation& observation) {
  const Observation& ends = EndsOf(observation);
  if (!ends.from || !ends.to) {
    ReportFailedCheck("an observation without both ends", __FILE__, __LINE__);
    return false;
  }
  if (ends.from == ends.to) return false;
  std::vector<Observation*> group = GetObservationsBetween(observation);
  // Asked both ways round, since the answer may depend on the classes of the two.
  for (const Observation* member : group)
    if (member->IsDuplicateOf(observation) || observation.IsDuplicateOf(*member))
      throw VeskException::FromString(
          VeskException::duplicateObservation,
          {ItemDescription(observation), ends.from->GetName(0), ends.to->GetName(0)});
  // The first observation between two ends keeps the number it came with; numbering starts with
  // the second.
  if (!group.empty()) {
    group.push_back(&observation);
    Renumber(group);
  }
  allObservations_.push_back(&observation);
  return true;
}

// Packs the group size into the high 16 bits and the position, counted from 1, into the low 16.
// Three members get 0x00030001, 0x00030002 and 0x00030003; an empty group changes nothing.
void Network::Renumber(const std::vector<Observation*>& group) {
  const auto count = static_cast<std::uint32_t>(group.size());
  std::uint32_t position = 0;
  for (Observation* member : group) member->parallelNumber = (count << 16) | ++position;
}

// Works on allObservations_ only and returns false for an observation not in it. Those left
// between the same ends are renumbered: of two, the remaining one gets 0x00010001.
bool Network::DetachObservation(Observation& observation) {
  if (std::find(allObservations_.begin(), allObservations_.end(), &observation) ==
      allObservations_.end())
    return false;
  std::vector<Observation*> group = GetObservationsBetween(observation);
  std::erase(group, &observation);
  Renumber(group);
  TakeOut(allObservations_, &observation);
  return true;
}

// An absent or null item changes nothing, so a pair without a distance needs no test of its own.
void Network::TakeOut(ItemList& list, const VeskItem* item) {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

void Network::DetachFromTypeList(VeskItem& item) {
  // Mirrors AddObservation: a pair was filed through its parts, so those are taken out.
  if (item.IsDirectionDistance()) {
    auto& pair = static_cast<DirectionDistance&>(item);
    TakeOut(directions_, pair.GetDirection());
    TakeOut(distances_, pair.GetDistance());
  } else if (ItemList* list = MutableListOf(item)) {
    TakeOut(*list, &item);
  }
}

// Ownership leaves the network here, so the item must already be off its lists. Without a document
// it is deleted on return.
void Network::HandRemoved(VeskItem* item) {
  std::unique_ptr<VeskItem> removed(item);
  if (document_) document_->ObjectRemoved(std::move(removed));
}

// The object is handed over last, because removing its observations still compares and reads their
// ends. An object not in the network, null included, gives false and a discarded bracket.
bool Network::RemoveObject(VeskItem* object) {
  if (document_) document_->BeginAction();
  const auto found = std::find(allObjects_.begin(), allObjects_.end(), object);
  const bool removed = object && found != allObjects_.end();
  if (removed) {
    allObjects_.erase(found);
    RemoveObservationsOf(object);
    DetachFromTypeList(*object);
    HandRemoved(object);
  }
  CloseBracket(!removed);
  return removed;
}

bool Network::RemoveObservation(VeskItem* item) {
  if (!item || !item->IsObservation()) return false;
  Observation& observation = *AsObservation(item);
  // Leaving allObservations_ first keeps the old item out of the duplicate check when survivors
  // are added below.
  if (!DetachObservation(observation)) return false;
  if (document_) document_->BeginAction();
  if (observation.IsTriplet()) {
    // What the filters hide of a triplet stays as observations of its own.
    const ParameterBlock* block = GetParameterBlock(document_);
    // A kind is kept when its show flag is off: with showDistances false and showDirections true,
    // a removed triplet leaves a Distance to be added.
    const bool keepDistance = block && !block->showDistances;
    const bool keepDirection = block && !block->showDirections;
    DetachFromTypeList(observation);
    const CurrentDocumentScope current(document_);
    // The survivors are built before the first is added, and the triplet is handed over only
    // afterwards, since its components, from and to are still read here.
    std::vector<std::unique_ptr<Observation>> survivors;
    if (keepDistance) survivors.push_back(Distance::TakingComponentsOf(observation));
    if (keepDirection) survivors.push_back(Direction::TakingComponentsOf(observation));
    for (std::unique_ptr<Observation>& survivor : survivors) {
      survivor->SetEndItems(observation.from, observation.to);
      try {
        AddObservation(std::move(survivor), 0);
      } catch (const VeskException&) {
        // An observation of that class already joins the ends: it stays alone.
      }
    }
  } else {
    DetachFromTypeList(observation);
  }
  HandRemoved(&observation);
  CloseBracket(false);
  return true;
}

void Network::CloseBracket(bool discard) {
  if (!document_) return;
  const ParameterBlock* block = GetParameterBlock(document_);
  // Passes on whether autoCalculate is set; discard is true when the bracket changed nothing.
  document_->EndAction(block && block->autoCalculate != 0, discard);
}

void Network::RemoveObservationsOf(const VeskItem* object) {
  // A copy is walked because RemoveObservation changes allObservations_.
  const ItemList observations = allObservations_;
  for (VeskItem* observation : observations)
    if (EndsAt(*AsObservation(observation), object)) {
      if (!RemoveObservation(observation))
        ReportFailedCheck("an observation of the object not removed", __FILE__, __LINE__);
    }
}

// The object's own flag is not enough: an observation taking part must also end at it. For an
// observation, IsInCalculation reads only the ends' own flags, so the two methods do not call each
// other without end.
bool Network::IsObjectInCalculation(const VeskItem& object) const {
  if (!object.IsInCalculation()) return false;
  return std::any_of(allObservations_.begin(), allObservations_.end(), [&](VeskItem* item) {
    const Observation& observation = *AsObservation(item);
    return EndsAt(observation, &object) && IsInCalculation(observation);
  });
}

// One pass over the observations finds the objects for which IsObjectInCalculation holds, without
// a scan per object.
std::unordered_set<const VeskItem*> Network::GetObjectsInCalculation() const {
  std::unordered_set<const VeskItem*> objects;
  for (VeskItem* item : allObservations_) {
    const Observation& observation = *AsObservation(item);
    if (!IsInCalculation(observation)) continue;
    // Taking part, the observation has both ends, and they take part too.
    objects.insert(EndsOf(observation).from);
    objects.insert(EndsOf(observation).to);
  }
  return objects;
}

bool Network::IsInCalculation(const VeskItem& item) const {
  if (!item.IsInCalculation()) return false;
  if (item.IsObject()) return IsObjectInCalculation(item);
  if (!item.IsObservation()) return true;
  const Observation& ends = EndsOf(static_cast<const Observation&>(item));
  return ends.from && ends.to && ends.from->IsInCalculation() && ends.to->IsInCalculation();
}

// The vector is subtracted, which makes it the new origin: with (10, 0, 0) an object at (12, 5, 1)
// moves to (2, 5, 1).
void Network::ShiftAll(const Location& vector) {
  for (VeskItem* object : allObjects_) {
    object->position.x -= vector.x;
    object->position.y -= vector.y;
    object->position.z -= vector.z;
  }
}

// The extent holds three minima, then three maxima. Mode 1 starts from the parameter block's
// boundary, mode 0 from an empty box, and other values widen what the caller passed in.
bool Network::GetObjectExtent(Extent& extent, int mode) const {
  if (allObjects_.empty()) return false;
  if (mode == 1) {
    BoundaryRecord boundary;
    if (const ParameterBlock* block = GetParameterBlock(document_)) block->GetBoundary(boundary, true);
    std::copy_n(boundary.Extent(), extent.size(), extent.begin());
  } else if (mode == 0) {
    // The start values are reversed so that the first shown object sets all six: one at (1, 2, 3)
    // alone gives 1, 2, 3, 1, 2, 3.
    extent = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  }
  // Taken after the start values are in, so the result tells whether shown objects changed them.
  // In mode 0 with every object hidden, the result is false and the extent keeps its reversed
  // start values.
  const Extent before = extent;
  for (const VeskItem* object : allObjects_) {
    if (!object->IsShown()) continue;
    const double values[] = {object->position.x, object->position.y, object->position.z};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      extent[axis] = std::min(extent[axis], values[axis]);
      extent[axis + 3] = std::max(extent[axis + 3], values[axis]);
    }
  }
  return extent != before;
}

// Joins a direction and its complementary distance into one triplet and returns how many were
// made. The list may be allObservations_ itself or a separate selection, which is then updated to
// match.
int Network::BuildTriplets(ItemList& list) {
  const bool ownList = &list == &allObservations_;
  const ActionModeScope mode(document_, CVeskDoc::modeDocumentFile);
  const CurrentDocumentScope current(document_);
  int made = 0;
  const ItemList walk = list;
  // Paired distances later in the walk are gone by the time it reaches them.
  std::unordered_set<const VeskItem*> removed;
  for (VeskItem* item : walk) {
    // The set is asked first, since a removed distance may already be deleted and must not be
    // called.
    if (removed.contains(item) || !item->IsDirection()) continue;
    auto* direction = static_cast<Direction*>(item);
    Observation* complement = FindComplement(*direction);
    if (!complement) continue;
    auto* distance = static_cast<Distance*>(complement);
    // With a triplet of these ends already there, the pair stays as it is.
    const std::vector<Observation*> between = GetObservationsBetween(*direction);
    if (std::any_of(between.begin(), between.end(), [direction](const Observation* other) {
          return other->IsTriplet() && other->HasSameEnds(*direction) &&
                 other->from == direction->from;
        }))
      continue;
    Observation* added = AddObservation(std::make_unique<Triplet>(*direction, *distance), 0);
    if (!added) continue;
    ++made;
    if (!ownList) {
      // Only a separate list needs this; AddObservation and RemoveObservation keep
      // allObservations_ current. The entries go before the removal, so the list holds no pointer
      // to an item given away.
      std::erase(list, direction);
      std::erase(list, distance);
      list.insert(list.begin(), added);
    }
    removed.insert(distance);
    if (!RemoveObservation(distance) || !RemoveObservation(direction))
      ReportFailedCheck("a paired observation not removed", __FILE__, __LINE__);
  }
  return made;
}

// Numbers follow the place in the list and also count items without a short name: if the second of
// three has none, the others get 0 and 2.
void Network::RenumberItems(const ItemList& list) {
  std::size_t position = 0;
  for (VeskItem* item : list) {
    if (item->ShortNameWidth() > 0) {
      item->SetShortName(item->GetTypeName() + "0");
      SetNameNumber(*item, std::to_string(position));
    }
    ++position;
  }
}

void Network::FixUpAfterLoad() {
  // A copy is walked because both steps change allObservations_.
  const ItemList observations = allObservations_;
  for (VeskItem* item : observations) {
    if (!item->IsDirectionDistance()) continue;
    auto& pair = static_cast<DirectionDistance&>(*item);
    // Made while the pair still exists, as the pair may not outlive its removal.
    auto triplet = std::make_unique<Triplet>(pair);
    // The pair leaves first, or the triplet would duplicate its bound parts.
    if (!RemoveObservation(&pair))
      ReportFailedCheck("a loaded direction-distance not removed", __FILE__, __LINE__);
    AddObservation(std::move(triplet), 0);
  }
}

// The pointer leads into the network's own map; ResetImportStatistics resets the values in place,
// so it stays valid.
RunningStats* Network::GetImportStatistics(int kind) {
  const auto found = importStatistics_.find(kind);
  return found == importStatistics_.end() ? nullptr : &found->second;
}

void Network::ResetImportStatistics() {
  for (auto& [kind, statistics] : importStatistics_) statistics.Reset();
}

}  // namespace vesk
