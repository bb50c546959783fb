#include "vornserver_util/NetworkBuilder.h"

#include <algorithm>
#include <vector>

#include "com/bstr.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldBatch.h"
#include "data_util/KeyPaths.h"
#include "data_util/TreeCopy.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "shared/util_text.h"
#include "shared/util_trace.h"
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/ItemPath.h"
#include "vornserver_util/ItemRecord.h"

using vornserver_util::fieldOf;
using vornserver_util::hasField;
using vornserver_util::keysOf;

namespace {

constexpr std::string_view fixedWord = "Fixed";

void refuse(std::string_view why, std::string_view what) {
  TraceFormat("NetworkBuilder", "cc", std::string(why), std::string(what));
}

// The two keys a direction component takes its value and deviation from.
struct ComponentKeys {
  std::string_view value, otherValue, deviation, otherDeviation;
};

}  // namespace

NetworkBuilder::NetworkBuilder(com::ComPtr<IBrevic>& holder) {
  if (holder)
    own_ = holder;
  else
    holder_ = &holder;
}

com::ComPtr<IBrevic> NetworkBuilder::Root() const {
  if (own_) return own_;
  return holder_ ? *holder_ : nullptr;
}

com::ComPtr<IBrevic> NetworkBuilder::root() {
  if (own_) return own_;
  if (!*holder_) *holder_ = CreateBrevic();
  return *holder_;
}

bool NetworkBuilder::AddItem(std::string_view typeWord, IBrevic* item) {
  LONG size = 0;
  com::check(vornserver_util::checked(item)->get_Size(&size), IID_IBrevic);
  if (size == 0) return false;
  com::check(item->Remove(vornserver_util::itemKeys().type), IID_IBrevic);
  switch (ItemKind(item)) {
    case ITEM_KIND_OBJECT:
      if (typeWord == fixedWord) return addFixed(item);
      ConvertStatusFields(item);
      Put(JoinKeyPath(typeWord, ItemEndName(item, 0)), item);
      return true;
    case ITEM_KIND_LINK:
      return addLink(typeWord, item);
    default:
      refuse("an item without name or both ends is refused:", typeWord);
      return false;
  }
}

bool NetworkBuilder::addFixed(IBrevic* item) {
  const CStdString name = ItemEndName(item, 0);
  com::ComPtr<IBrevic> entry;
  if (!Find(IDS_STATION, name, &entry) && !Find(IDS_POINT, name, &entry)) {
    refuse("a fixed item names no station or point:", name);
    return false;
  }
  com::check(item->Remove(com::ComBSTR("name")), IID_IBrevic);
  CopyItemFields(item, entry.get());
  return true;
}

bool NetworkBuilder::addLink(std::string_view typeWord, IBrevic* item) {
  const CStdString path = RelationName(ItemEndName(item, 1), ItemEndName(item, 2));
  const auto componentOf = [&](int groupId) {
    return ItemPath(path).AddFront(word(groupId)).Append(typeWord).Text();
  };
  if (IsNameOfType(IDS_DIRDIST, typeWord) && Has(IDS_DIRDIST, path)) {
    Put(componentOf(IDS_DIRDIST), item);
  } else if (IsNameOfType(IDS_DIRECTION, typeWord)) {
    const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
    if (hasField(item, keys.realH.get()) && hasField(item, keys.realV.get())) return splitDirection(item);
    const bool triplet = Has(IDS_DIRECTION, path) && Has(IDS_DISTANCE, path);
    if (triplet) MakeTriplet(path);
    Put(componentOf(triplet ? IDS_DIRDIST : IDS_DIRECTION), item);
  } else if (typeWord == word(IDS_DISTANCE)) {
    const bool triplet = Has(IDS_DIRECTION, path);
    if (triplet) MakeTriplet(path);
    Put(triplet ? componentOf(IDS_DIRDIST) : JoinKeyPath(typeWord, path), item);
  } else {
    Put(JoinKeyPath(typeWord, path), item);
  }
  return true;
}

namespace {

ComponentKeys componentKeys(int typeId) {
  if (typeId == IDS_HORIZONTAL) return {"realH", "realV", "stdH", "stdV"};
  return {"realV", "realH", "stdV", "stdH"};
}

// Renames the component's value and deviation to "real" and "std" and drops
// the other component's pair; false, changing nothing, when that cannot be
// done whole.
bool takeComponent(int typeId, IBrevic* item) {
  if (typeId != IDS_HORIZONTAL && typeId != IDS_VERTICAL) return false;
  const ComponentKeys keys = componentKeys(typeId);
  if (!hasField(item, keys.value) || hasField(item, "real") || hasField(item, "std")) return false;
  RenameKey(item, keys.value, "real", false);
  com::check(item->Remove(com::ComBSTR(keys.otherValue)), IID_IBrevic);
  if (hasField(item, keys.deviation)) RenameKey(item, keys.deviation, "std", false);
  com::check(item->Remove(com::ComBSTR(keys.otherDeviation)), IID_IBrevic);
  return true;
}

}  // namespace

bool NetworkBuilder::splitDirection(IBrevic* item) {
  // One pass over the item's fields: the horizontal component takes copies of
  // them, the item itself becomes the vertical one.
  struct Taken {
    com::ComVariant value;
    bool found = false;
  };
  Taken realH, realV, stdH, stdV;
  bool holdsComponent = false;
  std::vector<std::pair<com::ComBSTR, com::ComVariant>> shared;
  LONG size = 0;
  com::check(item->get_Size(&size), IID_IBrevic);
  shared.reserve(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::ComVariant value;
    com::check(item->get_KeyAt(i, key.put()), IID_IBrevic);
    com::check(item->get_ValueAt(i, value.put()), IID_IBrevic);
    const std::u16string_view name = com::view(key.get());
    Taken* taken = name == u"realH" ? &realH : name == u"realV" ? &realV : name == u"stdH" ? &stdH
                 : name == u"stdV"  ? &stdV : nullptr;
    if (taken) {
      *taken = {std::move(value), true};
      continue;
    }
    holdsComponent = holdsComponent || name == u"real" || name == u"std";
    shared.emplace_back(std::move(key), std::move(value));
  }
  if (!realH.found || !realV.found || holdsComponent) {
    refuse("a direction whose angles cannot be split is refused:",
           RelationName(ItemEndName(item, 1), ItemEndName(item, 2)));
    return false;
  }
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  const com::ComPtr<IBrevic> horizontal = CreateBrevic();
  {
    FieldBatch fields(horizontal.get());
    for (const auto& [key, value] : shared) fields.add(key.get(), CopyValue(value));
    fields.add(keys.real.get(), std::move(realH.value));
    if (stdH.found) fields.add(keys.deviation.get(), std::move(stdH.value));
    fields.store();
  }
  {
    FieldBatch fields(item);
    fields.add(keys.real.get(), std::move(realV.value));
    if (stdV.found) fields.add(keys.deviation.get(), std::move(stdV.value));
    fields.store();
  }
  for (const com::ComBSTR* component : {&keys.realH, &keys.realV, &keys.stdH, &keys.stdV})
    com::check(item->Remove(component->get()), IID_IBrevic);
  return AddItem(word(IDS_HORIZONTAL), horizontal.get()) &&
         AddItem(word(IDS_VERTICAL), item);
}

bool NetworkBuilder::Add(int typeId, IBrevic* item) {
  if (!takeComponent(typeId, vornserver_util::checked(item))) {
    refuse("a direction component cannot be taken from item of type", IntToStr(typeId));
    return false;
  }
  return AddItem(word(typeId), item);
}

const CStdString& NetworkBuilder::word(int id) const {
  const auto known = words_.find(id);
  if (known != words_.end()) return known->second;
  return words_.emplace(id, LoadResString(id)).first->second;
}

NetworkBuilder::Steps NetworkBuilder::splitPath(std::string_view path) {
  Steps steps;
  steps.reserve(static_cast<std::size_t>(std::count(path.begin(), path.end(), '|')) + 1);
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('|', start);
    steps.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return steps;
    start = end + 1;
  }
}

bool NetworkBuilder::Find(int typeId, std::string_view path, com::ComPtr<IBrevic>* item) const {
  const Steps steps = splitPath(path);
  com::ComPtr<IBrevic> entry = reach(group(word(typeId)), steps, steps.size(), false);
  if (item) *item = entry;
  return entry != nullptr;
}

bool NetworkBuilder::Has(int typeId, std::string_view path) const {
  const Steps steps = splitPath(path);
  return taken(group(word(typeId)), steps);
}

com::ComPtr<IBrevic> NetworkBuilder::group(std::string_view word) const {
  if (const auto known = groups_.find(word); known != groups_.end()) return known->second;
  const auto network = Root();
  com::ComPtr<IBrevic> found = network ? childOf(network.get(), com::ComBSTR(word), false) : nullptr;
  if (found) groups_.emplace(std::string(word), found);
  return found;
}

com::ComPtr<IBrevic> NetworkBuilder::makeGroup(std::string_view word) {
  if (com::ComPtr<IBrevic> found = group(word)) return found;
  com::ComPtr<IBrevic> made = childOf(root().get(), com::ComBSTR(word), true);
  groups_.emplace(std::string(word), made);
  return made;
}

com::ComPtr<IBrevic> NetworkBuilder::childOf(IBrevic* record, BSTR key, bool create) {
  com::ComPtr<IBrevic> child;
  if (SUCCEEDED(record->get_subItem(key, child.put())) && child) return child;
  if (!create) return nullptr;
  child = CreateBrevic();
  if (!com::view(key).empty()) com::check(record->putref_subItem(key, child.get()), IID_IBrevic);
  return child;
}

com::ComPtr<IBrevic> NetworkBuilder::reach(com::ComPtr<IBrevic> record, const Steps& steps, std::size_t count,
                                           bool create) {
  for (std::size_t i = 0; i < count && record; ++i) record = childOf(record.get(), steps[i], create);
  return record;
}

bool NetworkBuilder::taken(const com::ComPtr<IBrevic>& record, const Steps& steps) {
  const auto parent = reach(record, steps, steps.size() - 1, false);
  return parent && hasField(parent.get(), steps.back());
}

com::ComPtr<IBrevic> NetworkBuilder::Put(std::string_view path, IBrevic* item) {
  Steps steps = splitPath(path);
  // Below a group (the path's first step) the walk starts at the kept group.
  com::ComPtr<IBrevic> base = root();
  if (steps.size() > 1) {
    base = makeGroup(path.substr(0, path.find('|')));
    steps.erase(steps.begin());
  }
  if (taken(base, steps)) {
    const std::string entry = steps.front().str();
    for (int n = 2; taken(base, steps); ++n) steps.front() = com::ComBSTR(entry + " (" + IntToStr(n) + ")");
  }
  const auto parent = reach(base, steps, steps.size() - 1, true);
  com::check(parent->putref_subItem(steps.back(), item), IID_IBrevic);
  return com::ComPtr<IBrevic>(item);
}

void NetworkBuilder::MakeTriplet(std::string_view path) {
  const Steps steps = splitPath(path);
  const std::size_t above = steps.size() - 1;
  const CStdString distance = word(IDS_DISTANCE);
  const com::ComPtr<IBrevic> triplets = makeGroup(word(IDS_DIRDIST));
  moveEntry(reach(group(word(IDS_DIRECTION)), steps, above, false), steps.back(),
            reach(triplets, steps, above, true), steps.back());
  moveEntry(reach(group(distance), steps, above, false), steps.back(),
            reach(triplets, steps, steps.size(), true), com::ComBSTR(distance));
}

void NetworkBuilder::moveEntry(const com::ComPtr<IBrevic>& from, BSTR fromKey, const com::ComPtr<IBrevic>& to,
                               BSTR toKey) {
  if (!from || !to || !hasField(from.get(), fromKey)) return;
  const com::ComPtr<IBrevic> entry = vornserver_util::subItemOf(from.get(), fromKey);
  if (!hasField(to.get(), toKey)) {
    com::check(to->putref_subItem(toKey, entry.get()), IID_IBrevic);
  } else {
    // A place already taken keeps its record and takes the entry's fields.
    const auto merged = vornserver_util::subItemOf(to.get(), toKey);
    for (const CStdString& key : keysOf(entry.get()))
      com::check(merged->put_Field(com::ComBSTR(key), fieldOf(entry.get(), key)), IID_IBrevic);
  }
  com::check(from->Remove(fromKey), IID_IBrevic);
}

void CopyItemFields(IBrevic* source, IBrevic* target) {
  vornserver_util::checked(target);
  struct Status {
    CStdString key;
    SHORT value;
  };
  std::vector<Status> statuses;
  std::vector<CStdString> others;
  for (const CStdString& key : keysOf(source)) {
    if (StatusIndex(key) < 0) {
      others.push_back(key);
      continue;
    }
    SHORT status = 0;
    if (!StatusFromValue(fieldOf(source, key), status))
      com::throwComError(DISP_E_TYPEMISMATCH, IID_IBrevic);
    statuses.push_back({key, status});
  }
  for (const Status& status : statuses) {
    const com::ComBSTR key(status.key);
    if (status.value == ITEM_STATUS_UNKNOWN)
      com::check(target->Remove(key), IID_IBrevic);
    else
      com::check(target->put_Field(key, com::ComVariant(static_cast<int16_t>(status.value))),
                 IID_IBrevic);
  }
  for (const CStdString& key : others) CopyKey(key, source, target, true);
  ConvertStatusFields(source);
}
