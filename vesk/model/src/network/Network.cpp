/*
 * Holds the objects and observations of a network and keeps their lists, name indexes and
 * end-to-end groups in step as items come and go. The allObjects_ and allObservations_ lists carry
 * the ownership, while type lists and groups only refer to the items. Insertions pass through
 * InsertObject or InsertObservation, which check the item, file it and then tell the document.
 * Removals work the other way round: the item's placement is recorded for undo, the item is taken
 * out of the lists, and its ownership goes to the document. The document's action mode decides how
 * much is recorded and whether lists are synchronised, so bulk work sets that mode first.
 */
#include "vesk/model/network/Network.h"

#include <algorithm>
#include <cctype>

#include "shared/ItemTypes.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/PointerTable.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/ItemNames.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Given both ends of each range, std::equal also fails on different lengths. The casts are
  // needed because std::tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The types GetListByTypeName searches; the model string of each id is the type's name.
constexpr int listTypeIds[] = {IDS_STATION, IDS_POINT,  IDS_SCALEBAR, IDS_DIRECTION,
                               IDS_DISTANCE, IDS_HEIGHT, IDS_DIRDIST,  IDS_RELATION};

// Unchecked: the caller must know that the item is an observation.
Observation* AsObservation(VeskItem* item) { return static_cast<Observation*>(item); }

// A part of the class between the triplet's ends as its own observation would
// stand, without components.
template <class Part>
std::unique_ptr<Part> EmptyPartOf(const Observation& triplet) {
  // Serves only as a probe for HasDuplicateOf, which needs a class and two ends.
  auto part = std::make_unique<Part>();
  part->SetEndItems(triplet.from, triplet.to);
  return part;
}

}  // namespace

const RuntimeClass Network::classInfo{"Network", &VeskObject::classInfo, 14,
                                      &vesk::CreateObject<Network>};

// Null means the current document here; the other constructor takes the pointer as it is, so
// document_ can still be null and is tested before use.
Network::Network(CVeskDoc* document)
    : Network(document ? document : GetCurrentDocument(), ExactDocument{}) {}

Network::Network(CVeskDoc* document, ExactDocument) : document_(document) {
  // Creates the entries for kinds 1 to 5, the ones GetImportStatistics can find.
  for (int kind = 1; kind <= 5; ++kind) importStatistics_[kind];
}

// Whatever is in these two lists gets deleted, so an item must leave them before its ownership
// goes elsewhere.
Network::~Network() {
  // Observations first: they point at the objects.
  for (VeskItem* observation : allObservations_.Items()) delete observation;
  for (VeskItem* object : allObjects_.Items()) delete object;
}

const ItemList* Network::GetListOfType(int typeId) const {
  // The const_cast lets one lookup serve const and non-const callers; the result goes out as const
  // again.
  const ItemSequence* list = const_cast<Network*>(this)->SequenceOfType(typeId);
  return list ? &list->Items() : nullptr;
}

const ItemList* Network::GetListOf(const VeskItem& item) const {
  const ItemSequence* list = const_cast<Network*>(this)->SequenceOf(item);
  return list ? &list->Items() : nullptr;
}

const ItemList* Network::GetListByTypeName(std::string_view typeName) const {
  for (int typeId : listTypeIds)
    if (ModelString(typeId) == typeName) return GetListOfType(typeId);
  return nullptr;
}

// A triplet counts as one observation, though it combines a direction and a distance.
std::size_t Network::GetObservationCount() const {
  return directions_.Size() + distances_.Size() + heightDifferences_.Size() + triplets_.Size();
}

// Without a type name only the objects are searched, not the observations. An unknown type name
// gives null.
VeskItem* Network::FindByName(std::string_view typeName, std::string_view name, int mode) const {
  const ItemList* list = typeName.empty() ? &allObjects_.Items() : GetListByTypeName(typeName);
  return list ? FindInList(*list, name, mode) : nullptr;
}

// The first match in list order wins, ignoring case; `mode` selects which display name is
// compared.
VeskItem* Network::FindInList(const ItemList& list, std::string_view name, int mode) {
  for (VeskItem* item : list)
    if (EqualNoCase(item->GetDisplayName(mode), name)) return item;
  return nullptr;
}

// A direction's complement is a distance and the reverse; other classes have none and give null.
Observation* Network::FindComplement(const Observation& observation) const {
  if (!observation.IsDirection() && !observation.IsDistance()) return nullptr;
  // No two observations of one class share their ends in one direction, so
  // the group holds at most one complement.
  const ObservationGroup* group = GroupBetween(observation.from, observation.to);
  if (!group) return nullptr;
  const auto found = std::find_if(group->begin(), group->end(), [&](const Observation* candidate) {
    return !candidate->IsDirectionDistance() && observation.IsComplementOf(*candidate);
  });
  return found == group->end() ? nullptr : *found;
}

ItemList Network::GetObservationsFrom(const VeskItem& item) const {
  ItemList observations;
  const ObservationGroup* at = atObject_.Find(&item);
  if (!at) return observations;
  for (Observation* entry : *at) {
    Observation& observation = *entry;
    // The object's group also holds observations that end at it; only those starting there are
    // wanted.
    if (EndsOf(observation).from != &item) continue;
    // A direction-distance is listed as its parts, and its distance may be missing. The pointers
    // stay the property of the network.
    if (observation.IsDirectionDistance()) {
      auto& pair = static_cast<DirectionDistance&>(observation);
      observations.push_back(pair.GetDirection());
      if (pair.GetDistance()) observations.push_back(pair.GetDistance());
    } else {
      observations.push_back(&observation);
    }
  }
  SortByName(observations);
  return observations;
}

// Each object is followed directly by the observations that start from it.
ItemList Network::GetAllObjectsList() const {
  ItemList items;
  for (const ItemSequence* list : {&stations_, &points_, &scaleBars_}) AppendItems(&list->Items(), items, true);
  return items;
}

ItemList Network::GetObjectsOfType(std::string_view typeName) const {
  ItemList items;
  AppendItems(GetListByTypeName(typeName), items, false);
  return items;
}

void Network::AppendItems(const ItemList* list, ItemList& items, bool withObservations) const {
  // Lets callers pass on the null that an unknown type name gives.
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

// Objects in the list are skipped, so a mixed list may be passed. The lengths come from
// ComputeDistance, not from measured values.
std::vector<double> ComputedLengths(const ItemList& list, std::string_view typeName) {
  std::vector<double> lengths;
  for (const VeskItem* item : list)
    if (item->IsObservation() && ItemDescription(*item) == typeName)
      lengths.push_back(static_cast<const Observation*>(item)->ComputeDistance());
  return lengths;
}

}  // namespace

// Returns 0 when nothing matches, which a caller cannot tell from a computed length of 0.
double Network::MinComputedDistance(const ItemList& list, std::string_view typeName) {
  const std::vector<double> lengths = ComputedLengths(list, typeName);
  return lengths.empty() ? 0.0 : *std::min_element(lengths.begin(), lengths.end());
}

double Network::MaxComputedDistance(const ItemList& list, std::string_view typeName) {
  const std::vector<double> lengths = ComputedLengths(list, typeName);
  return lengths.empty() ? 0.0 : *std::max_element(lengths.begin(), lengths.end());
}

namespace {

// The observation of the type id built from `ends`: none, or source and target.
template <class... Ends>
std::unique_ptr<Observation> MakeObservation(int typeId, Ends... ends) {
  // With no ends given, this calls the default constructors. Ids that name no observation give
  // null.
  switch (typeId) {
    case IDS_RELATION: return std::make_unique<Relation>(ends...);
    case IDS_DIRECTION: return std::make_unique<Direction>(ends...);
    case IDS_DISTANCE: return std::make_unique<Distance>(ends...);
    case IDS_HEIGHT: return std::make_unique<HeightDifference>(ends...);
    case IDS_DIRDIST: return std::make_unique<Triplet>(ends...);
    default: return nullptr;
  }
}

}  // namespace

std::unique_ptr<Observation> Network::NewObservation(int typeId) { return MakeObservation(typeId); }

std::unique_ptr<Observation> Network::NewObservation(int typeId, VeskItem* source,
                                                     VeskItem* target) {
  return MakeObservation(typeId, source, target);
}

VeskItem* Network::CreateItem(int typeId, bool add) {
  // Relies on the object ids lying together between these two; any other id is tried as an
  // observation, and an unknown one ends as null.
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

// With `add` false the observation is released to the caller, who then owns it.
VeskItem* Network::CreateObservationOfType(int typeId, bool add) {
  std::unique_ptr<Observation> observation = NewObservation(typeId);
  if (!observation) return nullptr;
  return add ? AddObservation(std::move(observation), 0) : observation.release();
}

// Null covers an unknown type as well as a refused observation. A VeskException, such as the one
// for a duplicate, is reported here instead of reaching the caller.
Observation* Network::CreateObservation(int typeId, VeskItem* source, VeskItem* target) {
  try {
    std::unique_ptr<Observation> observation = NewObservation(typeId, source, target);
    if (!observation) return nullptr;
    // Nothing was read for it: it holds what its ends give, as the lists and
    // sheets show it, and so reaches a calculation and an export.
    observation->TakeValuesFromEnds();
    return AddObservation(std::move(observation), 0);
  } catch (const VeskException& exception) {
    ReportException(exception, 0);
    return nullptr;
  }
}

VeskItem* Network::AddItem(std::unique_ptr<VeskItem> item, int mode) {
  if (!item) return nullptr;
  // The type id decides the downcast, so it must agree with the item's real class.
  const int typeId = item->GetTypeId();
  if (typeId >= IDS_STATION && typeId <= IDS_SCALEBAR)
    return AddObject(std::unique_ptr<Object>(static_cast<Object*>(item.release())), mode);
  return AddObservation(std::unique_ptr<Observation>(static_cast<Observation*>(item.release())),
                        mode);
}

Object* Network::AddObject(std::unique_ptr<Object> object, int mode) {
  return InsertObject(std::move(object), mode, nullptr);
}

Object* Network::RestoreObject(std::unique_ptr<Object> object, const ItemPlacement& where) {
  return InsertObject(std::move(object), addRestoring, &where);
}

// The route for both new and restored objects. `mode` 1 asks about name conflicts; `where` is set
// only for an object returning to its old place. Null means the object was refused or left out,
// while a cancelled conflict dialog leaves by exception.
Object* Network::InsertObject(std::unique_ptr<Object> object, int mode, const ItemPlacement* where) {
  if (!object) return nullptr;
  NameIndex* names = NamesOf(*object);
  // Checked before anything changes, so a refused object is just destroyed with its pointer.
  if (!names || !SequenceOf(*object)) {
    ReportFailedCheck("an object without a type list", __FILE__, __LINE__);
    return nullptr;
  }
  std::unique_ptr<VeskItem> item = std::move(object);
  // An object put back where it stood keeps its name, as it had it there.
  const bool keepsName = where || (mode == addRestoring && NextFreeName(*item, *names, true) != 0);
  if (!keepsName && !AddObjectsResolvingConflicts(item, *names, mode == 1)) return nullptr;
  // Released only after the name is settled: until then an exception would still destroy the
  // object.
  auto* added = static_cast<Object*>(item.release());
  FileObject(added, where);
  if (document_) document_->ObjectAdded(added);
  return added;
}

Observation* Network::AddObservation(std::unique_ptr<Observation> observation, int mode) {
  return InsertObservation(std::move(observation), mode, nullptr);
}

Observation* Network::RestoreObservation(std::unique_ptr<Observation> observation,
                                         const ItemPlacement& where) {
  // With mode 0 a restored observation is not compared with the objects an import dropped.
  return InsertObservation(std::move(observation), 0, &where);
}

Observation* Network::InsertObservation(std::unique_ptr<Observation> observation, int mode,
                                        const ItemPlacement* where) {
  if (!observation) return nullptr;
  const ConflictRegistry& conflicts = Conflicts();
  // Its end was left out of the import, so the observation goes too. The object is still alive in
  // the registry, which makes the comparison of addresses valid.
  if (mode != 0 && (conflicts.IsDropped(observation->from) || conflicts.IsDropped(observation->to))) {
    auto& dropped = Conflicts().droppedItems;
    // Put in front, ahead of the object it ends at.
    dropped.insert(dropped.begin(), std::move(observation));
    return nullptr;
  }
  // A duplicate throws here, while the unique_ptr still owns the observation and can destroy it.
  if (!CheckInsertable(*observation)) return nullptr;
  const Observation& ends = EndsOf(*observation);
  // The numbers are taken before filing, because Renumber changes them for the whole group. They
  // are needed only in normal mode, for the document's record of the addition.
  ItemPlacement before;
  if (document_ && document_->GetActionMode() == CVeskDoc::modeNormal)
    before.parallelNumbers = GetParallelNumbers(ends.from, ends.to);
  Observation* added = observation.release();
  FileObservation(added, where);
  const ObservationGroup& group = *GroupBetween(ends.from, ends.to);
  // A restored observation goes through this too, and the numbers saved with it are then written
  // over the result; the other way round they would be lost.
  if (group.size() > 1) Renumber(group);
  if (where) SetParallelNumbers(ends.from, ends.to, where->parallelNumbers);
  if (document_) document_->ObjectAdded(added, std::move(before));
  return added;
}

// Empties this network into the target, with mode 1 so that name conflicts are asked about and
// observations of dropped objects are dropped as well.
void Network::MoveItemsTo(Network& target) {
  SyncLists();
  // Declared first, the objects outlive the observations that end at them.
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<std::unique_ptr<Observation>> observations;
  for (VeskItem* item : allObjects_.Items()) objects.emplace_back(static_cast<Object*>(item));
  for (VeskItem* item : allObservations_.Items()) observations.emplace_back(AsObservation(item));
  for (auto& object : objects) object->SetWatcher(nullptr);
  for (auto& observation : observations) observation->SetWatcher(nullptr);
  // Must come before the handover: the vectors own the items now, and this network's destructor
  // would delete whatever its lists still held.
  UnfileAll();
  // Objects go first, so that the observations find their ends filed, or already listed as
  // dropped.
  for (std::unique_ptr<Object>& object : objects) target.AddObject(std::move(object), 1);
  // Both ends of each observation are new to the target: none duplicates one
  // of its observations.
  for (std::unique_ptr<Observation>& observation : observations)
    target.AddObservation(std::move(observation), 1);
}

bool Network::HasDuplicateOf(const Observation& observation) const {
  const Observation& ends = EndsOf(observation);
  const ObservationGroup* group = GroupBetween(ends.from, ends.to);
  // Asked both ways round, so a duplicate is found even if only one of the two classes recognises
  // it.
  return group && std::any_of(group->begin(), group->end(), [&observation](const Observation* member) {
           return member->IsDuplicateOf(observation) || observation.IsDuplicateOf(*member);
         });
}

// Missing ends are reported as a failed check, while equal ends are refused without a message. A
// duplicate throws, so callers of the insertion must expect a VeskException.
bool Network::CheckInsertable(const Observation& observation) const {
  const Observation& ends = EndsOf(observation);
  if (!ends.from || !ends.to) {
    ReportFailedCheck("an observation without both ends", __FILE__, __LINE__);
    return false;
  }
  if (ends.from == ends.to) return false;
  if (HasDuplicateOf(observation)) RefuseDuplicate(observation);
  return true;
}

void Network::RefuseDuplicate(const Observation& observation) {
  const Observation& ends = EndsOf(observation);
  throw VeskException::FromString(VeskException::duplicateObservation,
                                  {ItemDescription(observation), ends.from->GetName(0), ends.to->GetName(0)});
}

// Returns false for an item not in the list, which is then not appended either.
bool Network::MoveToEnd(VeskItem& item) {
  ItemSequence& list = item.IsObservation() ? allObservations_ : allObjects_;
  if (!list.Remove(&item)) return false;
  list.Append(&item);
  return true;
}

// Must be called while the item is still in its lists. In other modes the placement stays empty.
ItemPlacement Network::PlacementForUndo(const VeskItem& item) const {
  // A removal no undo keeps (a file read or written) has no use for it.
  if (!document_) return {};
  const int mode = document_->GetActionMode();
  if (mode != CVeskDoc::modeNormal && mode != CVeskDoc::modeUndoRedo) return {};
  return PlacementOf(item);
}

void Network::HandRemoved(VeskItem* item, ItemPlacement where) {
  // Takes ownership at once: without a document the item is deleted when this method returns, so
  // callers must not touch it afterwards.
  std::unique_ptr<VeskItem> removed(item);
  if (document_) document_->ObjectRemoved(std::move(removed), std::move(where));
}

// The bracket joins the object and its observations into one action, and is discarded if nothing
// was removed.
bool Network::RemoveObject(VeskItem* object) {
  if (document_) document_->BeginAction();
  const bool removed = object && allObjects_.Contains(object);
  if (removed) {
    // Read before the first list changes, or the old place would be lost.
    ItemPlacement where = PlacementForUndo(*object);
    allObjects_.Remove(object);
    // The observations are handed over before the object, so undo, newest first, brings the object
    // back before the observations that need it.
    RemoveObservationsOf(object);
    UnfileObject(*object);
    HandRemoved(object, std::move(where));
  }
  CloseBracket(!removed);
  SyncAfterRemoval();
  return removed;
}

bool Network::KeepsHiddenParts(const Observation& observation) const {
  if (!observation.IsTriplet()) return false;
  // Undo and redo give back exactly what was; they leave nothing behind.
  return !document_ || document_->GetActionMode() != CVeskDoc::modeUndoRedo;
}

// False for null, for an object and for an observation not in the network. The parts of a triplet
// that are hidden may stay, see TakeOutObservation.
bool Network::RemoveObservation(VeskItem* item) {
  if (!item || !item->IsObservation() || !TakeOutObservation(*AsObservation(item), true)) return false;
  SyncAfterRemoval();
  return true;
}

// Takes the observation out and hands it to the document, leaving list synchronisation to the
// caller. With `keepHiddenParts`, a triplet whose distances or directions are not shown leaves
// that part behind.
bool Network::TakeOutObservation(Observation& observation, bool keepHiddenParts) {
  ItemPlacement where = PlacementForUndo(observation);
  // Fails before the bracket opens, so an early return leaves none to close. Detaching also has to
  // come before the duplicate tests below, which look at what remains between the ends.
  if (!DetachObservation(observation)) return false;
  if (document_) document_->BeginAction();
  DetachFromTypeList(observation);
  // Built while the triplet still exists, because handing it over may delete it.
  std::vector<std::unique_ptr<Observation>> survivors;
  if (keepHiddenParts && KeepsHiddenParts(observation)) {
    // What the filters hide of a triplet stays as observations of its own.
    // A part whose class already joins the ends the same way could not join:
    // it stays in the triplet, which the removal keeps whole for undo.
    const ParameterBlock* block = GetParameterBlock(document_);
    const CurrentDocumentScope current(document_);
    if (block && !block->showDistances && !HasDuplicateOf(*EmptyPartOf<Distance>(observation)))
      survivors.push_back(Distance::TakingComponentsOf(observation));
    if (block && !block->showDirections && !HasDuplicateOf(*EmptyPartOf<Direction>(observation)))
      survivors.push_back(Direction::TakingComponentsOf(observation));
  }
  // Handed over before the survivors join, so that undo, newest first, takes
  // them out before the triplet comes back.
  HandRemoved(&observation, std::move(where));
  // Each joins inside the bracket that is still open, so one undo covers the removal and the parts
  // left behind.
  for (std::unique_ptr<Observation>& survivor : survivors) AddObservation(std::move(survivor), 0);
  CloseBracket(false);
  return true;
}

void Network::CloseBracket(bool discard) {
  if (!document_) return;
  const ParameterBlock* block = GetParameterBlock(document_);
  // Passes on whether the parameters ask for automatic calculation; without a parameter block
  // there is none.
  document_->EndAction(block && block->autoCalculate != 0, discard);
}

void Network::SyncAfterRemoval() const {
  // Undo and redo bring the lists up to date at their end; files read and
  // written hold no lists of a network they are building.
  const int mode = document_ ? document_->GetActionMode() : CVeskDoc::modeNormal;
  if (mode == CVeskDoc::modeNormal || mode == CVeskDoc::modeSnapshot) SyncLists();
}

void Network::RemoveObservationsOf(const VeskItem* object) {
  const ObservationGroup* at = atObject_.Find(object);
  if (!at) return;
  // A copy, as each removal changes the group being walked.
  const ObservationGroup observations = *at;
  // A triplet going with its end leaves nothing: what it would leave ends
  // there too.
  for (Observation* observation : observations)
    if (!TakeOutObservation(*observation, false))
      ReportFailedCheck("an observation of the object not removed", __FILE__, __LINE__);
}

// An object counts only if it is included itself and at least one of its observations is; an
// isolated object does not.
bool Network::IsObjectInCalculation(const VeskItem& object) const {
  if (!object.IsInCalculation()) return false;
  const ObservationGroup* at = atObject_.Find(&object);
  return at && std::any_of(at->begin(), at->end(),
                                              [this](const Observation* observation) {
                                                return IsInCalculation(*observation);
                                              });
}

bool Network::IsInCalculation(const VeskItem& item) const {
  if (!item.IsInCalculation()) return false;
  if (item.IsObject()) return IsObjectInCalculation(item);
  if (!item.IsObservation()) return true;
  const Observation& ends = EndsOf(static_cast<const Observation&>(item));
  // Asks the ends for their own flags and not IsObjectInCalculation, which would ask their
  // observations again and never finish.
  return ends.from && ends.to && ends.from->IsInCalculation() && ends.to->IsInCalculation();
}

// Subtracts the vector, making it the new origin: x = 10 with vector.x = 3 becomes 7.
void Network::ShiftAll(const Location& vector) {
  for (VeskItem* object : allObjects_.Items()) {
    object->position.x -= vector.x;
    object->position.y -= vector.y;
    object->position.z -= vector.z;
  }
}

// Fills in the minima at 0 to 2 and the maxima at 3 to 5, from shown objects only. Returns false
// if no object changed the starting extent, as when all are hidden.
bool Network::GetObjectExtent(Extent& extent, int mode) const {
  if (allObjects_.Empty()) return false;
  StartExtent(extent, mode, GetParameterBlock(document_));
  const Extent before = extent;
  for (const VeskItem* object : allObjects_.Items()) {
    if (!object->IsShown()) continue;
    const double values[] = {object->position.x, object->position.y, object->position.z};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      extent[axis] = std::min(extent[axis], values[axis]);
      extent[axis + 3] = std::max(extent[axis + 3], values[axis]);
    }
  }
  return extent != before;
}

int Network::BuildTriplets() {
  // A copy, because the overload rearranges the list it is given, while the network's own lists
  // are updated by adding and removing.
  ItemList own = allObservations_.Items();
  return BuildTriplets(own);
}

// Replaces each direction that has a complementary distance by one triplet and returns how many
// were made. `list` is rearranged to match, unless it is the network's own.
int Network::BuildTriplets(ItemList& list) {
  const bool ownList = &list == &allObservations_.Items();
  // In this mode the removals record no placement and skip the list synchronisation, which would
  // otherwise run twice for each pair.
  const ActionModeScope mode(document_, CVeskDoc::modeDocumentFile);
  const CurrentDocumentScope current(document_);
  // Walked as a copy, since the network's own list changes during the loop.
  const ItemList walk = list;
  // Paired distances later in the walk are gone by the time it reaches them.
  PointerTable<bool> removed;
  removed.Reserve(2 * directions_.Size());
  triplets_.Reserve(triplets_.Size() + directions_.Size());
  ItemList made;
  for (VeskItem* item : walk) {
    // The table must be asked first: a removed item may be deleted already, and only its address
    // can still be used.
    if (removed.Contains(item) || !item->IsDirection()) continue;
    auto* direction = static_cast<Direction*>(item);
    Observation* complement = FindComplement(*direction);
    if (!complement) continue;
    auto* distance = static_cast<Distance*>(complement);
    // With a triplet of these ends already there, the pair stays as it is.
    const ObservationGroup& between = *GroupBetween(direction->from, direction->to);
    if (std::any_of(between.begin(), between.end(), [direction](const Observation* other) {
          return other->IsTriplet() && other->HasSameEnds(*direction) &&
                 other->from == direction->from;
        }))
      continue;
    // The triplet is made while the pair still exists, as it is built from both parts.
    Observation* added = AddObservation(std::make_unique<Triplet>(*direction, *distance), 0);
    if (!added) continue;
    made.push_back(added);
    removed.Set(distance, true);
    removed.Set(direction, true);
    if (!RemoveObservation(distance) || !RemoveObservation(direction))
      ReportFailedCheck("a paired observation not removed", __FILE__, __LINE__);
  }
  // The pairs leave the list in one sweep, the triplets going in front, the
  // last made first.
  if (!ownList && !made.empty()) {
    std::erase_if(list, [&removed](const VeskItem* item) { return removed.Contains(item); });
    // With T1 and then T2 made, the list begins T2, T1, followed by what was not paired.
    list.insert(list.begin(), made.rbegin(), made.rend());
  }
  return static_cast<int>(made.size());
}

// Does for a pair not yet in the network what BuildTriplets does for filed ones, without filing
// and removing the two parts. If the triplet is not added, the pair is destroyed with its
// pointers.
Observation* Network::AddPairAsTriplet(std::unique_ptr<Direction> direction, std::unique_ptr<Distance> distance) {
  const ActionModeScope mode(document_, CVeskDoc::modeDocumentFile);
  const CurrentDocumentScope current(document_);
  Observation* added = AddObservation(std::make_unique<Triplet>(*direction, *distance), 0);
  if (!added) return nullptr;
  // Taking the pair out would have numbered the group without it, a lone
  // triplet too.
  Renumber(*GroupBetween(added->from, added->to));
  // Never filed, the pair has no placement to give, but the document still receives both parts as
  // removed items.
  HandRemoved(distance.release(), {});
  HandRemoved(direction.release(), {});
  return added;
}

// The number is the position in the whole list, counted from 0. Items without a short name use up
// a number too: if the second of three has none, the others get 0 and 2.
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

// A duplicate here is thrown on to the loading code.
void Network::FixUpAfterLoad() { ConvertDirectionDistances(false); }

void Network::ConvertDirectionDistances(bool leaveOutDuplicates) {
  // A copy, as the loop removes and adds observations.
  const ItemList observations = allObservations_.Items();
  for (VeskItem* item : observations) {
    if (!item->IsDirectionDistance()) continue;
    auto& pair = static_cast<DirectionDistance&>(*item);
    // Built before the removal, after which the pair may no longer exist.
    auto triplet = std::make_unique<Triplet>(pair);
    // The pair leaves first, or the triplet would duplicate its bound parts.
    if (!RemoveObservation(&pair))
      ReportFailedCheck("a loaded direction-distance not removed", __FILE__, __LINE__);
    try {
      AddObservation(std::move(triplet), 0);
    } catch (const VeskException& refused) {
      // The pair is already gone at this point, so leaving out the triplet loses the observation;
      // the user is told, and the loop goes on.
      if (!leaveOutDuplicates) throw;
      ReportException(refused, vesk_resources::IDS_OBSERVATION_DROPPED);
    }
  }
}

// Null for kinds other than 1 to 5. The statistics belong to the network.
RunningStats* Network::GetImportStatistics(int kind) {
  const auto found = importStatistics_.find(kind);
  return found == importStatistics_.end() ? nullptr : &found->second;
}

// Resets the values but keeps the entries, so pointers handed out earlier stay valid.
void Network::ResetImportStatistics() {
  for (auto& [kind, statistics] : importStatistics_) statistics.Reset();
}

}  // namespace vesk
