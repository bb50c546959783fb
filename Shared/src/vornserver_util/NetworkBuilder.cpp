#include "vornserver_util/NetworkBuilder.h"

#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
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

std::vector<CStdString> splitPath(std::string_view path) {
  std::vector<CStdString> steps;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('|', start);
    steps.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return steps;
    start = end + 1;
  }
}

CStdString joinPath(const std::vector<CStdString>& steps, std::size_t count) {
  CStdString path;
  for (std::size_t i = 0; i < count; ++i) path = JoinKeyPath(path, steps[i]);
  return path;
}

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
  com::check(item->Remove(com::ComBSTR("type")), IID_IBrevic);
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
    return ItemPath(path).AddFront(LoadResString(groupId)).Append(typeWord).Text();
  };
  if (IsNameOfType(IDS_DIRDIST, typeWord) && Has(IDS_DIRDIST, path)) {
    Put(componentOf(IDS_DIRDIST), item);
  } else if (IsNameOfType(IDS_DIRECTION, typeWord)) {
    if (hasField(item, "realH") && hasField(item, "realV")) return splitDirection(item);
    const bool triplet = Has(IDS_DIRECTION, path) && Has(IDS_DISTANCE, path);
    if (triplet) MakeTriplet(path);
    Put(componentOf(triplet ? IDS_DIRDIST : IDS_DIRECTION), item);
  } else if (typeWord == LoadResString(IDS_DISTANCE)) {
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
  const auto horizontal = CopyObject(item).as<IBrevic>();
  if (!takeComponent(IDS_HORIZONTAL, horizontal.get()) || !takeComponent(IDS_VERTICAL, item)) {
    refuse("a direction whose angles cannot be split is refused:",
           RelationName(ItemEndName(item, 1), ItemEndName(item, 2)));
    return false;
  }
  return AddItem(LoadResString(IDS_HORIZONTAL), horizontal.get()) &&
         AddItem(LoadResString(IDS_VERTICAL), item);
}

bool NetworkBuilder::Add(int typeId, IBrevic* item) {
  if (!takeComponent(typeId, vornserver_util::checked(item))) {
    refuse("a direction component cannot be taken from item of type", IntToStr(typeId));
    return false;
  }
  return AddItem(LoadResString(typeId), item);
}

bool NetworkBuilder::Find(int typeId, std::string_view path, com::ComPtr<IBrevic>* item) const {
  const auto entry = GetParentByPath(Root().get(), JoinKeyPath(LoadResString(typeId), path), false);
  if (item) *item = entry;
  return entry != nullptr;
}

bool NetworkBuilder::Has(int typeId, std::string_view path) const {
  return Find(typeId, path, nullptr);
}

com::ComPtr<IBrevic> NetworkBuilder::Put(std::string_view path, IBrevic* item) {
  const auto network = root();
  std::vector<CStdString> steps = splitPath(path);
  const std::size_t entryStep = steps.size() > 1 ? 1 : 0;
  const CStdString entry = steps[entryStep];
  for (int n = 2; GetParentByPath(network.get(), joinPath(steps, steps.size()), false); ++n)
    steps[entryStep] = entry + " (" + IntToStr(n) + ")";
  const auto parent = GetParentByPath(network.get(), joinPath(steps, steps.size() - 1), true);
  com::check(parent->putref_subItem(com::ComBSTR(steps.back()), item), IID_IBrevic);
  return com::ComPtr<IBrevic>(item);
}

void NetworkBuilder::MakeTriplet(std::string_view path) {
  const auto network = root();
  ItemPath triplet(path), direction(path), distance(path);
  triplet.AddFront(LoadResString(IDS_DIRDIST));
  direction.AddFront(LoadResString(IDS_DIRECTION));
  distance.AddFront(LoadResString(IDS_DISTANCE));
  MoveKeysByPath(network.get(), direction.Text(), triplet.Text(), true);
  MoveKeysByPath(network.get(), distance.Text(), triplet.Append(LoadResString(IDS_DISTANCE)).Text(),
                 true);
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
