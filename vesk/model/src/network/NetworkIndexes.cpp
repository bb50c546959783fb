// How the network keeps its items filed: the lists, the names of each object
// list, the observations between two items and those at each object.
#include <algorithm>
#include <functional>

#include "shared/ItemTypes.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

// Members stay in the order of the all-observations list: an appended
// observation goes last, one put back at a position goes where that order
// puts it. Undo puts the observations of a removed object back newest first,
// each in front of the others.
void InsertInListOrder(std::vector<Observation*>& members, Observation* observation,
                       const ItemSequence& order, bool appended) {
  // An appended observation is the last of the whole list and so the last of its group too, with
  // no position to look up.
  if (appended) {
    members.push_back(observation);
    return;
  }
  // The observation must already stand in the list given as order, or it has no position to
  // compare.
  const std::size_t position = order.PositionOf(observation);
  if (members.empty() || order.PositionOf(members.back()) < position) {
    members.push_back(observation);
    return;
  }
  if (position < order.PositionOf(members.front())) {
    members.insert(members.begin(), observation);
    return;
  }
  // With members at positions 2, 5 and 9 and a new one at 7, the test holds for 2 and 5, and the
  // new one goes in front of 9. This relies on the group being in list order already.
  const auto at = std::partition_point(members.begin(), members.end(), [&](const Observation* member) {
    return order.PositionOf(member) < position;
  });
  members.insert(at, observation);
}

// A group holds an observation at most once; a station's holds thousands, and
// a removal costs a search and one move of the tail.
void TakeOut(std::vector<Observation*>& members, const Observation* observation) {
  const auto at = std::find(members.begin(), members.end(), observation);
  // An absent observation is no error: when both ends are the same item, UnfileEnds comes to the
  // same group twice.
  if (at != members.end()) members.erase(at);
}

}  // namespace

// The item whose ends count for grouping: the bound direction of a direction-distance if it has
// one, else the observation itself. Filing, unfiling and look-ups all go through here, so that
// they agree on the key. The result refers to an existing item, not to a copy.
const Observation& Network::EndsOf(const Observation& observation) {
  if (observation.IsDirectionDistance())
    if (const Direction* direction = static_cast<const DirectionDistance&>(observation).GetDirection())
      return *direction;
  return observation;
}

std::size_t Network::EndPairHash::operator()(const EndPair& ends) const {
  const std::size_t first = std::hash<const void*>()(ends.first);
  // The shifted parts of the first hash keep two equal ends from cancelling out to 0, as a plain
  // exclusive-or would.
  return first ^ (std::hash<const void*>()(ends.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
}

void Network::SyncLists() const {
  for (const ItemSequence* list : {&allObjects_, &stations_, &points_, &scaleBars_, &allObservations_,
                                   &distances_, &directions_, &heightDifferences_, &triplets_, &relations_})
    list->Sync();
}

ItemSequence* Network::SequenceOf(const VeskItem& item) {
  if (item.IsStation()) return &stations_;
  if (item.IsPoint()) return &points_;
  if (item.IsScaleBar()) return &scaleBars_;
  if (item.IsDirection()) return &directions_;
  if (item.IsDistance()) return &distances_;
  if (item.IsHeightDifference()) return &heightDifferences_;
  if (item.IsTriplet()) return &triplets_;
  if (item.IsRelation()) return &relations_;
  // An item of no listed kind is then filed in the list of all objects or all observations only.
  return nullptr;
}

ItemSequence* Network::SequenceOfType(int typeId) {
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

void Network::ReserveForAdding(std::initializer_list<std::pair<int, std::size_t>> countsByType) {
  std::size_t objects = 0;
  std::size_t observations = 0;
  for (const auto& [typeId, count] : countsByType) {
    ItemSequence* list = SequenceOfType(typeId);
    // A type without a list adds nothing to the totals either. The range test below counts the ids
    // from IDS_STATION to IDS_SCALEBAR as objects, so it depends on their numeric order: an
    // observation id put between them would be counted as an object.
    if (!list) continue;
    list->Reserve(list->Size() + count);
    (typeId >= IDS_STATION && typeId <= IDS_SCALEBAR ? objects : observations) += count;
  }
  // Reserve takes the final size, not the growth: 100 filed objects and 5 to come ask for 105.
  allObjects_.Reserve(allObjects_.Size() + objects);
  allObservations_.Reserve(allObservations_.Size() + observations);
  atObject_.Reserve(atObject_.Size() + objects);
  // An upper bound, as parallel observations share one group.
  between_.Reserve(between_.Size() + observations);
}

NameIndex* Network::NamesOf(const VeskItem& item) {
  if (item.IsStation()) return &stationNames_;
  if (item.IsPoint()) return &pointNames_;
  if (item.IsScaleBar()) return &scaleBarNames_;
  return nullptr;
}

const NameSet* Network::GetNamesOf(const VeskItem& item) const {
  // The cast is harmless to constness: NamesOf merely picks a member, and the result goes out as
  // const again.
  return const_cast<Network*>(this)->NamesOf(item);
}

const Network::ObservationGroup* Network::GroupBetween(const VeskItem* a, const VeskItem* b) const {
  return between_.Find(EndPair(a, b));
}

// Without a placement the object goes to the end of its lists; with one it returns to the
// positions it had, as when a removal is undone.
void Network::FileObject(Object* object, const ItemPlacement* where) {
  ItemSequence* list = SequenceOf(*object);
  allObjects_.Insert(object, where ? where->allPosition : ItemPlacement::atEnd);
  if (list) list->Insert(object, where ? where->typePosition : ItemPlacement::atEnd);
  if (NameIndex* names = NamesOf(*object)) names->Add(*object);
  object->SetWatcher(this);
}

void Network::UnfileObject(VeskItem& object) {
  allObjects_.Remove(&object);
  DetachFromTypeList(object);
  if (NameIndex* names = NamesOf(object)) names->Remove(object);
  // Drops the object's own group as a whole. The groups between two items and those at the
  // observations' other ends are not touched here; DetachObservation takes an observation out of
  // those.
  atObject_.Erase(&object);
  object.SetWatcher(nullptr);
}

void Network::UnfileAll() {
  for (ItemSequence* list : {&allObjects_, &stations_, &points_, &scaleBars_, &allObservations_,
                             &distances_, &directions_, &heightDifferences_, &triplets_, &relations_})
    list->Clear();
  for (NameIndex* names : {&stationNames_, &pointNames_, &scaleBarNames_}) names->Clear();
  between_.Clear();
  atObject_.Clear();
}

void Network::FileObservation(Observation* observation, const ItemPlacement* where) {
  // Has to come before FileEnds, which asks this list for the observation's position when a
  // placement is given.
  allObservations_.Insert(observation, where ? where->allPosition : ItemPlacement::atEnd);
  if (ItemSequence* list = SequenceOf(*observation))
    list->Insert(observation, where ? where->typePosition : ItemPlacement::atEnd);
  if (observation->IsDirectionDistance()) {
    auto* pair = static_cast<DirectionDistance*>(observation);
    // The two bound parts are filed in their type lists only, not among all observations and not
    // at the ends. DetachFromTypeList takes them out again.
    directions_.Append(pair->GetDirection());
    distances_.Append(pair->GetDistance());
  }
  FileEnds(observation, !where);
  observation->SetWatcher(this);
}

void Network::FileEnds(Observation* observation, bool appended) {
  const Observation& ends = EndsOf(*observation);
  InsertInListOrder(between_[EndPair(ends.from, ends.to)], observation, allObservations_, appended);
  InsertInListOrder(atObject_[ends.from], observation, allObservations_, appended);
  // An observation from an item to itself would otherwise stand twice in that item's group.
  if (ends.to != ends.from) InsertInListOrder(atObject_[ends.to], observation, allObservations_, appended);
}

// The ends are parameters because EndsChanged calls this when the observation already carries its
// new ones.
void Network::UnfileEnds(Observation* observation, const VeskItem* from, const VeskItem* to) {
  if (ObservationGroup* group = between_.Find(EndPair(from, to))) {
    TakeOut(*group, observation);
    // An emptied group goes, so GroupBetween answers null for two items with nothing between them.
    // The groups at an object may stay behind empty.
    if (group->empty()) between_.Erase(EndPair(from, to));
  }
  for (const VeskItem* end : {from, to})
    if (ObservationGroup* at = atObject_.Find(end)) TakeOut(*at, observation);
}

void Network::DetachFromTypeList(VeskItem& item) {
  if (item.IsDirectionDistance()) {
    auto& pair = static_cast<DirectionDistance&>(item);
    directions_.Remove(pair.GetDirection());
    distances_.Remove(pair.GetDistance());
  } else if (ItemSequence* list = SequenceOf(item)) {
    list->Remove(&item);
  }
}

// Takes the observation out of its groups and the list of all observations, but not out of its
// type list, which is the work of DetachFromTypeList. An observation that isn't filed is left
// untouched and gives false.
bool Network::DetachObservation(Observation& observation) {
  if (!allObservations_.Contains(&observation)) return false;
  const Observation& ends = EndsOf(observation);
  UnfileEnds(&observation, ends.from, ends.to);
  // Looked up afresh, since UnfileEnds erases a group that has lost its last member. Those
  // remaining get numbers without a gap and with the new count.
  if (const ObservationGroup* group = GroupBetween(ends.from, ends.to)) Renumber(*group);
  allObservations_.Remove(&observation);
  observation.SetWatcher(nullptr);
  return true;
}

void Network::Renumber(const ObservationGroup& group) {
  const auto count = static_cast<std::uint32_t>(group.size());
  std::uint32_t position = 0;
  // The group's size goes in the upper 16 bits and the position, from 1, in the lower: three
  // members get 0x30001, 0x30002 and 0x30003. Both parts fit for groups of up to 65535.
  for (Observation* member : group) member->parallelNumber = (count << 16) | ++position;
}

std::vector<Observation*> Network::GetObservationsBetween(const Observation& observation) const {
  const Observation& ends = EndsOf(observation);
  const ObservationGroup* group = GroupBetween(ends.from, ends.to);
  // A copy, so the caller can unfile observations while walking it. It is empty if there is no
  // group.
  return group ? *group : ObservationGroup();
}

// The numbers come in group order, and SetParallelNumbers gives them back by the same order.
std::vector<std::uint32_t> Network::GetParallelNumbers(const VeskItem* a, const VeskItem* b) const {
  std::vector<std::uint32_t> numbers;
  if (const ObservationGroup* group = GroupBetween(a, b))
    for (const Observation* member : *group) numbers.push_back(member->parallelNumber);
  return numbers;
}

void Network::SetParallelNumbers(const VeskItem* a, const VeskItem* b,
                                 const std::vector<std::uint32_t>& numbers) {
  const ObservationGroup* group = GroupBetween(a, b);
  // A group of another size no longer matches the saved numbers member for member, so its numbers
  // stay as they are.
  if (!group || group->size() != numbers.size()) return;
  for (std::size_t i = 0; i < numbers.size(); ++i) (*group)[i]->parallelNumber = numbers[i];
}

// To be asked while the item is still filed. The positions serve FileObject and FileObservation as
// their placement; the parallel numbers are not applied by those two but by SetParallelNumbers.
ItemPlacement Network::PlacementOf(const VeskItem& item) const {
  ItemPlacement where;
  auto* self = const_cast<Network*>(this);
  if (item.IsObservation()) {
    where.allPosition = allObservations_.PositionOf(&item);
    const Observation& ends = EndsOf(static_cast<const Observation&>(item));
    where.parallelNumbers = GetParallelNumbers(ends.from, ends.to);
  } else {
    where.allPosition = allObjects_.PositionOf(&item);
  }
  if (const ItemSequence* list = self->SequenceOf(item)) where.typePosition = list->PositionOf(&item);
  return where;
}

void Network::ShortNameChanged(VeskItem& item, std::string_view oldName) {
  if (NameIndex* names = NamesOf(item)) names->Rename(item, oldName);
}

void Network::EndsChanged(Observation& observation, VeskItem* oldFrom, VeskItem* oldTo) {
  // A direction-distance counts by its bound direction's ends, which stay.
  if (observation.IsDirectionDistance()) return;
  // Needs the former ends, because the observation is filed under those while it already holds the
  // new ones.
  UnfileEnds(&observation, oldFrom, oldTo);
  // Not appended: its place in the list of all observations is unchanged, so it may belong in the
  // middle of its new groups.
  FileEnds(&observation, false);
}

}  // namespace vesk
