/*
 * Writes and reads networks, drawings and clipboard lists as archive records. A network is read in
 * stages: its lists go into locals, the type lists are checked against the objects and
 * observations read, and only then are items released into the network and filed. Until its
 * release an item belongs to the locals, so a failed list check frees everything and leaves the
 * network empty. Writing checks ends and duplicates first, so a network that fails is refused
 * before any of its lists is written.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/ClipboardList.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using Cause = ArchiveError::Cause;
using OwnedItems = std::vector<std::unique_ptr<VeskItem>>;
using ItemSet = std::unordered_set<const VeskItem*>;
using Predicate = bool (VeskObject::*)() const;

std::vector<VeskObject*> AsObjects(const ItemList& list) { return {list.begin(), list.end()}; }

// The pointers are good only while the owning list keeps its items.
ItemList Borrowed(const OwnedItems& items) {
  ItemList borrowed;
  for (const std::unique_ptr<VeskItem>& item : items) borrowed.push_back(item.get());
  return borrowed;
}

// A list whose elements are new items of class T, owned by the caller.
template <class T>
OwnedItems ReadOwnedItems(Archive& ar) {
  OwnedItems items;
  for (std::unique_ptr<T>& item : ar.ReadOwnedObjectList<T>()) items.emplace_back(item.release());
  return items;
}

// A list of items read before, checked against their owners' lists later.
ItemList ReadMembers(Archive& ar) {
  ItemList members;
  for (VeskObject* object : ar.ReadObjectList()) {
    // Refuses null and foreign entries here, because the cast below checks nothing.
    if (!object || !object->IsVeskItem())
      throw ArchiveError(Cause::wrongType, "a network list names something that is no item");
    members.push_back(static_cast<VeskItem*>(object));
  }
  return members;
}

ItemList ItemsOfType(const ItemList& pool, Predicate isOfType) {
  ItemList items;
  std::copy_if(pool.begin(), pool.end(), std::back_inserter(items),
               [isOfType](const VeskItem* item) { return (item->*isOfType)(); });
  return items;
}

// The items of a network record's pool, and those of a type among them.
struct Pool {
  // The parameter hides the member of the same name and has been moved from by the time members is
  // filled, hence this->items.
  explicit Pool(ItemList items) : items(std::move(items)), members(this->items.begin(), this->items.end()) {}
  std::size_t CountOf(Predicate isOfType) const {
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(),
                                                  [isOfType](const VeskItem* item) { return (item->*isOfType)(); }));
  }
  // Must stay declared before members, which is initialised from it.
  ItemList items;
  ItemSet members;
};

// A type list must hold exactly the pool's items of its type, each once.
void CheckTypeList(const ItemList& list, const Pool& pool, Predicate isOfType, const char* listName) {
  // Each entry must have the type, belong to the pool and appear for the first time. After that,
  // equal counts prove that nothing is missing: two valid stations against a pool of three still
  // throw.
  ItemSet seen;
  for (const VeskItem* item : list)
    if (!(item->*isOfType)() || !pool.members.contains(item) || !seen.insert(item).second)
      throw ArchiveError(Cause::wrongType, std::string("a wrong item in the list of ") + listName);
  if (seen.size() != pool.CountOf(isOfType))
    throw ArchiveError(Cause::wrongType, std::string("an item missing from the list of ") + listName);
}

// The network's observations with the parts bound in its direction-distances.
ItemList WithBoundParts(const ItemList& observations) {
  // A pair with both parts bound adds two entries, so one direction-distance yields three items.
  // The parts follow after all the listed observations.
  ItemList all = observations;
  for (VeskItem* item : observations) {
    if (!item->IsDirectionDistance()) continue;
    const auto& pair = static_cast<const DirectionDistance&>(*item);
    if (pair.GetDirection()) all.push_back(pair.GetDirection());
    if (pair.GetDistance()) all.push_back(pair.GetDistance());
  }
  return all;
}

// `inNetwork` tells whether an item is an object of the network.
template <class Membership>
void CheckEnds(const ItemList& observations, const Membership& inNetwork) {
  for (const VeskItem* item : observations) {
    // Clipboard lists mix objects and drawing elements with observations; those have no ends to
    // check.
    if (!item->IsObservation()) continue;
    const auto& observation = static_cast<const Observation&>(*item);
    if (!inNetwork(observation.from) || !inNetwork(observation.to) ||
        observation.from == observation.to)
      throw ArchiveError(Cause::wrongType, "an observation whose ends are not two objects of the network");
  }
}

}  // namespace

void Network::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    CheckBeforeWriting();
    ar.ExpectObjects(allObjects_.Size() + allObservations_.Size());
    const unsigned v = ar.GetFileVersion();
    // ReadLists takes the lists by position, so a change of this order needs the same change
    // there.
    for (const ItemSequence* list : {&allObjects_, &stations_, &points_, &scaleBars_, &allObservations_,
                                     &distances_, &directions_, &heightDifferences_})
      ar.WriteObjectList(AsObjects(list->Items()));
    // Versions 5 to 7 hold triplets but no relations; ReadLists tests the same limits.
    if (v > 4) ar.WriteObjectList(AsObjects(triplets_.Items()));
    if (v > 7) ar.WriteObjectList(AsObjects(relations_.Items()));
    FixUpAfterLoad();
  } else {
    ReadLists(ar);
    ConvertDirectionDistances(ar.GetFileVersion() < Archive::currentSchema);
  }
}

void Network::CheckBeforeWriting() const {
  CheckEnds(WithBoundParts(allObservations_.Items()),
            [this](const VeskItem* item) { return allObjects_.Contains(item); });
  // Compares observations only within a group sharing an end pair, and each two of them once: a
  // group of three takes three comparisons.
  between_.ForEach([](const EndPair&, const ObservationGroup& group) {
    for (std::size_t i = 0; i < group.size(); ++i)
      for (std::size_t j = i + 1; j < group.size(); ++j)
        if (group[i]->IsDuplicateOf(*group[j]))
          throw ArchiveError(Cause::notStorable, "two observations " + ObservationLabel(*group[j]));
  });
}

void Network::ReadLists(Archive& ar) {
  if (!allObjects_.Empty() || !allObservations_.Empty())
    throw ArchiveError(Cause::unowned, "a network read over one that holds items");
  const unsigned v = ar.GetFileVersion();
  // Declared first, the objects outlive the observations that end at them.
  OwnedItems objects = ReadOwnedItems<Object>(ar);
  // These lists own nothing: their entries are pointers to items that the owned lists hold.
  ItemList stations = ReadMembers(ar);
  ItemList points = ReadMembers(ar);
  ItemList scaleBars = ReadMembers(ar);
  OwnedItems observations = ReadOwnedItems<Observation>(ar);
  ItemList distances = ReadMembers(ar);
  ItemList directions = ReadMembers(ar);
  ItemList heightDifferences = ReadMembers(ar);
  // An unset list means that the file is too old to hold it, and it is then gathered from the
  // pool. A list that is present but empty is still checked.
  std::optional<ItemList> triplets;
  std::optional<ItemList> relations;
  if (v > 4) triplets = ReadMembers(ar);
  if (v > 7) relations = ReadMembers(ar);

  const Pool objectPool(Borrowed(objects));
  // Bound parts belong to the pool because the type lists name them too: the distance inside a
  // direction-distance must appear among the distances.
  const Pool observationPool(WithBoundParts(Borrowed(observations)));
  CheckEnds(observationPool.items, [&objectPool](const VeskItem* item) { return objectPool.members.contains(item); });
  CheckTypeList(stations, objectPool, &VeskObject::IsStation, "stations");
  CheckTypeList(points, objectPool, &VeskObject::IsPoint, "points");
  CheckTypeList(scaleBars, objectPool, &VeskObject::IsScaleBar, "scale bars");
  CheckTypeList(distances, observationPool, &VeskObject::IsDistance, "distances");
  CheckTypeList(directions, observationPool, &VeskObject::IsDirection, "directions");
  CheckTypeList(heightDifferences, observationPool, &VeskObject::IsHeightDifference,
                "height differences");
  if (triplets)
    CheckTypeList(*triplets, observationPool, &VeskObject::IsTriplet, "triplets");
  else
    triplets = ItemsOfType(observationPool.items, &VeskObject::IsTriplet);
  if (relations)
    CheckTypeList(*relations, observationPool, &VeskObject::IsRelation, "relations");
  else
    relations = ItemsOfType(observationPool.items, &VeskObject::IsRelation);

  // What this version never writes is refused; an older file may hold it,
  // and loses only that observation.
  const bool older = v < Archive::currentSchema;
  // Collects what the type lists must skip. A left-out observation stays in the local list and is
  // deleted on return, so filing it or its parts would leave dangling pointers.
  ItemSet leftOut;
  const auto leaveOut = [&](const Observation& observation, const std::exception& why) {
    // A file of the current version fails as a whole; with an older one the loss is reported and
    // reading goes on.
    if (!older) throw ArchiveError(Cause::badFormat, why.what());
    ReportException(why, vesk_resources::IDS_OBSERVATION_DROPPED);
    leftOut.insert(&observation);
    for (const VeskItem* part : WithBoundParts({const_cast<Observation*>(&observation)})) leftOut.insert(part);
  };

  // Room for every list read, so that filing a large network does not grow
  // its tables again and again.
  allObjects_.Reserve(objects.size());
  allObservations_.Reserve(observations.size());
  atObject_.Reserve(objects.size());
  between_.Reserve(observations.size());
  // Objects are filed before the observations, so both ends of an observation are already in the
  // network when it is filed.
  for (std::unique_ptr<VeskItem>& object : objects) {
    auto* filed = static_cast<Object*>(object.release());
    allObjects_.Append(filed);
    if (NameIndex* names = NamesOf(*filed)) names->Add(*filed);
    filed->SetWatcher(this);
  }
  for (std::unique_ptr<VeskItem>& item : observations) {
    auto& observation = static_cast<Observation&>(*item);
    if (!observation.HoldsItsComponents()) {
      leaveOut(observation, std::runtime_error("an observation whose components its class cannot hold: " +
                                               ObservationLabel(observation)));
      continue;
    }
    try {
      // Sees only what has been filed so far, so of two duplicates in an older file the earlier
      // one stays.
      CheckInsertable(observation);
    } catch (const VeskException& duplicate) {
      leaveOut(observation, duplicate);
      continue;
    }
    // Released only after both checks have passed; from here on the network holds the plain
    // pointer.
    auto* filed = static_cast<Observation*>(item.release());
    allObservations_.Append(filed);
    FileEnds(filed, true);
    filed->SetWatcher(this);
  }
  // Used only after the observation loop, when leftOut is complete. The members keep the order
  // they have in the file.
  const auto fill = [&leftOut](ItemSequence& sequence, const ItemList& members) {
    sequence.Reserve(members.size());
    for (VeskItem* member : members)
      if (!leftOut.contains(member)) sequence.Append(member);
  };
  fill(stations_, stations);
  fill(points_, points);
  fill(scaleBars_, scaleBars);
  fill(distances_, distances);
  fill(directions_, directions);
  fill(heightDifferences_, heightDifferences);
  fill(triplets_, *triplets);
  fill(relations_, *relations);
}

void Drawing::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObjectList(AsObjects(elements_));
    return;
  }
  // Checked before anything is read, so elements already in the drawing are neither mixed with new
  // ones nor lost.
  if (!elements_.empty()) throw ArchiveError(Cause::unowned, "a drawing read over one that holds elements");
  OwnedItems elements = ReadOwnedItems<DxfElement>(ar);
  for (std::unique_ptr<VeskItem>& element : elements) elements_.push_back(element.release());
}

std::vector<std::uint8_t> WriteClipboardList(std::span<VeskItem* const> items) {
  Archive ar;
  ar.WriteObjectList(AsObjects(ItemList(items.begin(), items.end())));
  return ar.Bytes();
}

std::vector<std::unique_ptr<VeskItem>> ReadClipboardList(std::span<const std::uint8_t> bytes) {
  Archive ar(bytes, ModelClassCatalog());
  // The items stay owned here until they are returned, so a refused list frees all of them.
  OwnedItems items = ReadOwnedItems<VeskItem>(ar);
  const ItemList listed = Borrowed(items);
  for (const VeskItem* item : listed) {
    if (!item->IsObject() && !item->IsObservation() && !item->IsDxfElement())
      throw ArchiveError(Cause::wrongType, "a copied item of another class");
    // There is no leniency for older data as in a network: one such observation refuses the whole
    // list.
    if (item->IsObservation() && !static_cast<const Observation*>(item)->HoldsItsComponents())
      throw ArchiveError(Cause::badFormat, "a copied observation whose components its class cannot hold");
  }
  // An observation is accepted only if both its ends were copied with it, as its ends are looked
  // up in this list and not in an existing network.
  const ItemList copiedObjects = ItemsOfType(listed, &VeskObject::IsObject);
  const ItemSet objects(copiedObjects.begin(), copiedObjects.end());
  CheckEnds(WithBoundParts(listed), [&objects](const VeskItem* item) { return objects.contains(item); });
  return items;
}

}  // namespace vesk
