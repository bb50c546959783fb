#include "vornserver_util/NetworkBuilder.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "brevic/IBrevicFields.h"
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
#include "shared/util_variant.h"
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/ItemPath.h"
#include "vornserver_util/ItemRecord.h"

using vornserver_util::fieldOf;
using vornserver_util::hasField;
using vornserver_util::keysOf;
using vornserver_util::subItemOf;

namespace {

constexpr std::string_view fixedWord = "Fixed";

void refuse(std::string_view why, std::string_view what) {
  TraceFormat("NetworkBuilder", "cc", std::string(why), std::string(what));
}

// The two keys a direction component takes its value and deviation from.
struct ComponentKeys {
  std::string_view value, otherValue, deviation, otherDeviation;
};

// "source -> target" of a link. Both ends are read in place in one call where
// the item allows: every observation of a network asks it.
CStdString relationNameOf(IBrevic* item) {
  if (const auto view = com::ComPtr<IUnknown>(item).as<IBrevicFields>()) {
    const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
    const std::array<BSTR, 2> ends = {keys.source.get(), keys.target.get()};
    std::array<const VARIANT*, 2> values{};
    com::check(view->ViewFields(static_cast<LONG>(ends.size()), ends.data(), values.data()), IID_IBrevic);
    const auto readable = [](const VARIANT* value) { return value && value->vt != VT_ERROR; };
    if (readable(values[0]) && readable(values[1]))
      return RelationName(VariantText(*values[0]), VariantText(*values[1]));
  }
  // A missing end fails as ItemEndName fails.
  return RelationName(ItemEndName(item, 1), ItemEndName(item, 2));
}

// An object made ready for its place, its "type" already taken away: its
// status fields converted; its path, "group|name".
CStdString readyObject(std::string_view typeWord, IBrevic* object) {
  ConvertStatusFields(object);
  return JoinKeyPath(typeWord, ItemEndName(object, 0));
}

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

bool NetworkBuilder::AddItem(std::string_view typeWord, IBrevic* item) { return addItem(typeWord, item, nullptr); }

bool NetworkBuilder::addItem(std::string_view typeWord, IBrevic* item, Relation* relation) {
  LONG size = 0;
  com::check(vornserver_util::checked(item)->get_Size(&size), IID_IBrevic);
  if (size == 0) return false;
  com::check(item->Remove(vornserver_util::itemKeys().type), IID_IBrevic);
  switch (ItemKind(item)) {
    case ITEM_KIND_OBJECT:
      if (typeWord == fixedWord) return addFixed(item);
      Put(readyObject(typeWord, item), item);
      return true;
    case ITEM_KIND_LINK:
      return addLink(typeWord, item, relation);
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

NetworkBuilder::RelationKey::RelationKey(CStdString name) : name_(std::move(name)) { keyName(); }

// Ends holding a surrogate are named through UTF-8, as relationNameOf names
// them: the trip changes a lone one.
NetworkBuilder::RelationKey::RelationKey(std::u16string_view source, std::u16string_view target) {
  const auto surrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
  if (std::any_of(source.begin(), source.end(), surrogate) || std::any_of(target.begin(), target.end(), surrogate)) {
    name_ = RelationName(com::toUtf8(source), com::toUtf8(target));
  } else if (source.find(u'|') != std::u16string_view::npos || target.find(u'|') != std::u16string_view::npos) {
    name_ = RelationName(com::toUtf8(source), com::toUtf8(target));
  } else {
    // Written straight into the key: no string of its own first.
    static constexpr std::u16string_view arrow = u" -> ";
    const auto length = static_cast<uint32_t>(source.size() + arrow.size() + target.size());
    key_ = com::ComBSTR::attach(SysAllocStringLen(nullptr, length));
    if (key_.isNull()) throw std::bad_alloc();
    const auto end = std::copy(arrow.begin(), arrow.end(), std::copy(source.begin(), source.end(), key_.get()));
    std::copy(target.begin(), target.end(), end);
  }
  keyName();
}

const CStdString& NetworkBuilder::RelationKey::name() {
  if (!name_) name_.emplace(com::toUtf8(key_.get()));
  return *name_;
}

void NetworkBuilder::RelationKey::keyName() {
  keyed_ = !name_ || name_->find('|') == CStdString::npos;
  if (keyed_ && !key_.get()) key_ = com::ComBSTR(*name_);
}

class NetworkBuilder::Relation {
public:
  // What a group holds under the relation's name.
  struct Entry {
    com::ComPtr<IBrevic> group;   // null while the network has no such group
    com::ComPtr<IBrevic> record;  // null when absent or not a record
    bool present = false;         // the group has the key
  };

  Relation(const NetworkBuilder& builder, RelationKey key) : builder_(builder), key_(std::move(key)) {}

  const CStdString& name() { return key_.name(); }
  BSTR key() const { return key_.key(); }
  bool keyed() const { return key_.keyed(); }
  // The entry in the Direction, Distance or Triplet group, found on first use.
  Entry& in(int groupId) {
    std::optional<Entry>& known = entries_[groupId == IDS_DIRECTION ? 0 : groupId == IDS_DISTANCE ? 1 : 2];
    if (known) return *known;
    if (!keyed()) return known.emplace(Entry{nullptr, nullptr, builder_.Has(groupId, name())});
    Entry entry;
    entry.group = builder_.groupOf(groupId);
    if (entry.group) {
      // A missing key is the one failure that means absent; any other is a
      // value that holds no record.
      const HRESULT hr = entry.group->get_subItem(key(), entry.record.put());
      entry.present = hr != E_INVALIDARG;
      if (FAILED(hr)) entry.record = nullptr;
    }
    return known.emplace(std::move(entry));
  }
  bool has(int groupId) { return in(groupId).present; }
  // After the path calls changed the entries.
  void forget() {
    for (std::optional<Entry>& entry : entries_) entry.reset();
  }

private:
  const NetworkBuilder& builder_;
  RelationKey key_;
  std::array<std::optional<Entry>, 3> entries_;
};

namespace {

// Where AddFields finds the fields of a link, and whether it holds others.
struct LinkFields {
  enum Slot : std::size_t { source, target, realH, realV, stdH, stdV, slots };
  std::array<com::ComVariant*, slots> at{};
  bool others = false;  // a key outside the slots, or one of them twice
  bool link = false;    // its ends as texts, no name and no type

  bool plainDirection() const { return link && !others && at[realH] && at[realV]; }
};

LinkFields linkFieldsOf(std::span<NetworkBuilder::ItemField> fields) {
  static constexpr std::array<std::u16string_view, LinkFields::slots> names = {u"source", u"target", u"realH",
                                                                               u"realV",  u"stdH",   u"stdV"};
  LinkFields found;
  for (auto& [key, value] : fields) {
    const std::u16string_view name = com::view(key);
    const auto slot = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    if (slot == LinkFields::slots) {
      // An object, or an item whose "type" AddItem takes away: filed as a record.
      if (name == u"name" || name == u"type") return {};
      found.others = true;
      continue;
    }
    found.others = found.others || found.at[slot];
    found.at[slot] = &value;  // a later field of a key replaces an earlier one
  }
  const auto text = [&](std::size_t slot) { return found.at[slot] && found.at[slot]->vt == VT_BSTR; };
  found.link = text(LinkFields::source) && text(LinkFields::target);
  return found;
}

com::ComPtr<IBrevic> recordOf(std::span<NetworkBuilder::ItemField> fields) {
  const com::ComPtr<IBrevic> record = CreateBrevic();
  FieldBatch batch(record.get());
  for (auto& [key, value] : fields) batch.add(key, std::move(value));
  batch.store();
  return record;
}

// One angle of a plain direction as its split would leave it: the ends, the
// angle's value as "real" and its deviation as "std". The last component made
// takes the ends, the first a copy.
com::ComPtr<IBrevic> componentOf(LinkFields& link, LinkFields::Slot value, LinkFields::Slot deviation,
                                 bool takeEnds) {
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  const com::ComPtr<IBrevic> record = CreateBrevic();
  const auto end = [&](LinkFields::Slot slot) {
    return takeEnds ? std::move(*link.at[slot]) : com::ComVariant(*link.at[slot]);
  };
  FieldBatch batch(record.get());
  batch.add(keys.source.get(), end(LinkFields::source));
  batch.add(keys.target.get(), end(LinkFields::target));
  batch.add(keys.real.get(), std::move(*link.at[value]));
  if (link.at[deviation]) batch.add(keys.deviation.get(), std::move(*link.at[deviation]));
  batch.store();
  return record;
}

// A relation's Direction entry holding both angles of a direction.
com::ComPtr<IBrevic> directionEntryOf(IBrevic* horizontal, IBrevic* vertical, BSTR horizontalKey,
                                      BSTR verticalKey) {
  const com::ComPtr<IBrevic> entry = CreateBrevic();
  FieldBatch components(entry.get());
  components.add(horizontalKey, com::ComVariant(static_cast<IUnknown*>(horizontal)));
  components.add(verticalKey, com::ComVariant(static_cast<IUnknown*>(vertical)));
  components.store();
  return entry;
}

}  // namespace

NetworkBuilder::ItemMaker::ItemMaker()
    : direction_(LoadResString(IDS_DIRECTION)),
      horizontalKey_(LoadResString(IDS_HORIZONTAL)),
      verticalKey_(LoadResString(IDS_VERTICAL)) {}

// What AddItem does to an object before it places it depends on the object
// alone: done where it is made, the filing only places it.
NetworkBuilder::MadeItem NetworkBuilder::ItemMaker::objectOf(std::string_view typeWord, com::ComPtr<IBrevic> record) {
  if (typeWord == fixedWord || ItemKind(record.get()) != ITEM_KIND_OBJECT)
    return {std::move(record), nullptr, std::nullopt, std::nullopt, nullptr};
  com::check(record->Remove(vornserver_util::itemKeys().type), IID_IBrevic);
  CStdString path = readyObject(typeWord, record.get());
  return {std::move(record), nullptr, std::nullopt, std::move(path), nullptr};
}

NetworkBuilder::MadeItem NetworkBuilder::ItemMaker::Make(std::string_view typeWord,
                                                         std::span<ItemField> fields) const {
  LinkFields link = linkFieldsOf(fields);
  if (!link.link) return objectOf(typeWord, recordOf(fields));
  RelationKey relation(com::view(link.at[LinkFields::source]->bstrVal), com::view(link.at[LinkFields::target]->bstrVal));
  if (link.plainDirection() && typeWord == direction_) {
    com::ComPtr<IBrevic> horizontal = componentOf(link, LinkFields::realH, LinkFields::stdH, false);
    com::ComPtr<IBrevic> vertical = componentOf(link, LinkFields::realV, LinkFields::stdV, true);
    // Most relations are met first by their direction: the entry they get is
    // made here, beside the angles, rather than on the filing thread.
    com::ComPtr<IBrevic> entry = relation.keyed() ? directionEntryOf(horizontal.get(), vertical.get(),
                                                                     horizontalKey_.get(), verticalKey_.get())
                                                  : nullptr;
    return {std::move(horizontal), std::move(vertical), std::move(relation), std::nullopt, std::move(entry)};
  }
  return {recordOf(fields), nullptr, std::move(relation), std::nullopt, nullptr};
}

bool NetworkBuilder::AddFields(std::string_view typeWord, std::span<ItemField> fields) {
  return AddMade(typeWord, maker_.Make(typeWord, fields));
}

bool NetworkBuilder::AddMade(std::string_view typeWord, MadeItem made) {
  if (made.objectPath) {
    Put(*made.objectPath, made.record.get());
    return true;
  }
  if (!made.relation) return AddItem(typeWord, made.record.get());
  Relation relation(*this, std::move(*made.relation));
  if (made.vertical)
    return addComponents(made.record.get(), made.vertical.get(), relation, std::move(made.directionEntry));
  return addLink(typeWord, made.record.get(), &relation);
}

bool NetworkBuilder::addLink(std::string_view typeWord, IBrevic* item, Relation* known) {
  std::optional<Relation> own;
  Relation& relation = known ? *known : own.emplace(*this, RelationKey(relationNameOf(item)));
  const auto wordOf = [this](int id) -> const CStdString& { return word(id); };
  if (IsNameOfType(IDS_DIRDIST, typeWord, wordOf) && relation.has(IDS_DIRDIST)) {
    putComponent(relation, IDS_DIRDIST, typeWord, item);
  } else if (IsNameOfType(IDS_DIRECTION, typeWord, wordOf)) {
    const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
    if (hasField(item, keys.realH.get()) && hasField(item, keys.realV.get())) return splitDirection(item, relation);
    const bool triplet = relation.has(IDS_DIRECTION) && relation.has(IDS_DISTANCE);
    if (triplet) makeTriplet(relation);
    putComponent(relation, triplet ? IDS_DIRDIST : IDS_DIRECTION, typeWord, item);
  } else if (typeWord == word(IDS_DISTANCE) && relation.has(IDS_DIRECTION)) {
    makeTriplet(relation);
    putComponent(relation, IDS_DIRDIST, typeWord, item);
  } else {
    Put(JoinKeyPath(typeWord, relation.name()), item);
    relation.forget();
  }
  return true;
}

void NetworkBuilder::putComponent(Relation& relation, int groupId, std::string_view component, IBrevic* item) {
  if (relation.keyed() && !component.empty() && component.find('|') == std::string_view::npos) {
    Relation::Entry& entry = relation.in(groupId);
    const BSTR key = componentKey(component);
    if (entry.record && !hasField(entry.record.get(), key)) {
      com::check(entry.record->putref_subItem(key, item), IID_IBrevic);
      return;
    }
    if (!entry.present) {
      const com::ComPtr<IBrevic> group = makeGroupOf(groupId);
      const com::ComPtr<IBrevic> made = CreateBrevic();
      com::check(group->putref_subItem(relation.key(), made.get()), IID_IBrevic);
      com::check(made->putref_subItem(key, item), IID_IBrevic);
      entry = {group, made, true};
      return;
    }
  }
  // A taken component, a value that is no record, or a name of several steps.
  Put(ItemPath(relation.name()).AddFront(word(groupId)).Append(component).Text(), item);
  relation.forget();
}

void NetworkBuilder::makeTriplet(Relation& relation) {
  Relation::Entry& direction = relation.in(IDS_DIRECTION);
  Relation::Entry& distance = relation.in(IDS_DISTANCE);
  Relation::Entry& triplet = relation.in(IDS_DIRDIST);
  const auto movable = [](const Relation::Entry& entry) { return entry.record || !entry.present; };
  if (!relation.keyed() || !movable(direction) || !movable(distance) || !movable(triplet)) {
    MakeTriplet(relation.name());
    relation.forget();
    return;
  }
  const com::ComPtr<IBrevic> triplets = makeGroupOf(IDS_DIRDIST);
  if (direction.present) {
    placeEntry(direction.record.get(), triplets.get(), relation.key(), triplet.record.get());
    com::check(direction.group->Remove(relation.key()), IID_IBrevic);
    if (!triplet.present) triplet = {triplets, direction.record, true};
    direction = {direction.group, nullptr, false};
  }
  if (!triplet.present) {
    // The triplet entry is made even when there is no distance to move in.
    const com::ComPtr<IBrevic> made = CreateBrevic();
    com::check(triplets->putref_subItem(relation.key(), made.get()), IID_IBrevic);
    triplet = {triplets, made, true};
  }
  if (distance.present) {
    const BSTR distanceKey = componentKey(word(IDS_DISTANCE));
    const com::ComPtr<IBrevic> taken =
        hasField(triplet.record.get(), distanceKey) ? subItemOf(triplet.record.get(), distanceKey) : nullptr;
    placeEntry(distance.record.get(), triplet.record.get(), distanceKey, taken.get());
    com::check(distance.group->Remove(relation.key()), IID_IBrevic);
    distance = {distance.group, nullptr, false};
  }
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

namespace {

// What a direction's split reads of it: its two angles' values and deviations,
// and copies of every other field for the horizontal component.
struct DirectionFields {
  struct Taken {
    com::ComVariant value;
    bool found = false;
  };
  Taken realH, realV, stdH, stdV;
  bool holdsComponent = false;  // "real" or "std" is taken already
  std::vector<com::ComBSTR> ownKeys;  // the keys `shared` names when they were copied
  std::vector<std::pair<BSTR, com::ComVariant>> shared;
};

// The horizontal component's own copy: plain values as they are, records
// below the item copied deeply.
com::ComVariant sharedCopy(const VARIANT& value) {
  const bool object = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH;
  return object ? CopyValue(value) : com::ComVariant(value);
}

// A direction as the file reader makes it holds its ends and its angles and
// nothing else: those are read in place, in one call, instead of a copy of
// every key and value. False when the item holds other fields too.
bool readPlainDirection(IBrevic* item, LONG size, DirectionFields& read) {
  const auto view = com::ComPtr<IUnknown>(item).as<IBrevicFields>();
  if (!view) return false;
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  const std::array<BSTR, 8> wanted = {keys.source.get(), keys.target.get(), keys.realH.get(), keys.realV.get(),
                                      keys.stdH.get(),   keys.stdV.get(),   keys.real.get(),  keys.deviation.get()};
  std::array<const VARIANT*, 8> values{};
  com::check(view->ViewFields(static_cast<LONG>(wanted.size()), wanted.data(), values.data()), IID_IBrevic);
  const auto held = [](const VARIANT* value) { return value != nullptr; };
  const auto found = static_cast<LONG>(std::count_if(values.begin(), values.end(), held));
  if (found != size || !values[0] || !values[1] || values[6] || values[7]) return false;
  for (std::size_t end = 0; end < 2; ++end) read.shared.emplace_back(wanted[end], sharedCopy(*values[end]));
  DirectionFields::Taken* const angles[] = {&read.realH, &read.realV, &read.stdH, &read.stdV};
  for (std::size_t i = 0; i < 4; ++i)
    if (const VARIANT* value = values[i + 2]) *angles[i] = {com::ComVariant(*value), true};
  return true;
}

void readDirection(IBrevic* item, LONG size, DirectionFields& read) {
  read.ownKeys.reserve(static_cast<std::size_t>(size));
  read.shared.reserve(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::ComVariant value;
    com::check(item->get_KeyAt(i, key.put()), IID_IBrevic);
    com::check(item->get_ValueAt(i, value.put()), IID_IBrevic);
    const std::u16string_view name = com::view(key.get());
    DirectionFields::Taken* taken = name == u"realH" ? &read.realH : name == u"realV" ? &read.realV
                                  : name == u"stdH"  ? &read.stdH  : name == u"stdV"  ? &read.stdV : nullptr;
    if (taken) {
      *taken = {std::move(value), true};
      continue;
    }
    read.holdsComponent = read.holdsComponent || name == u"real" || name == u"std";
    read.shared.emplace_back(key.get(), sharedCopy(value));
    read.ownKeys.push_back(std::move(key));
  }
}

}  // namespace

bool NetworkBuilder::splitDirection(IBrevic* item, Relation& relation) {
  // The horizontal component is a new record with copies of the item's
  // fields; the item itself becomes the vertical one.
  DirectionFields read;
  LONG size = 0;
  com::check(item->get_Size(&size), IID_IBrevic);
  if (!readPlainDirection(item, size, read)) readDirection(item, size, read);
  if (!read.realH.found || !read.realV.found || read.holdsComponent) {
    refuse("a direction whose angles cannot be split is refused:",
           relationNameOf(item));
    return false;
  }
  const vornserver_util::ItemKeys& keys = vornserver_util::itemKeys();
  const com::ComPtr<IBrevic> horizontal = CreateBrevic();
  {
    FieldBatch fields(horizontal.get());
    for (auto& [key, value] : read.shared) fields.add(key, std::move(value));
    fields.add(keys.real.get(), std::move(read.realH.value));
    if (read.stdH.found) fields.add(keys.deviation.get(), std::move(read.stdH.value));
    fields.store();
  }
  // The angles go before the component's own pair comes in, so that the item
  // shrinks back to the few fields a record holds inside itself.
  for (const com::ComBSTR* component : {&keys.realH, &keys.realV, &keys.stdH, &keys.stdV})
    com::check(item->Remove(component->get()), IID_IBrevic);
  {
    FieldBatch fields(item);
    fields.add(keys.real.get(), std::move(read.realV.value));
    if (read.stdV.found) fields.add(keys.deviation.get(), std::move(read.stdV.value));
    fields.store();
  }
  return addComponents(horizontal.get(), item, relation);
}

bool NetworkBuilder::addComponents(IBrevic* horizontal, IBrevic* vertical, Relation& relation,
                                   com::ComPtr<IBrevic> entry) {
  // A relation met for the first time gets a Direction entry holding both
  // angles, made whole in one call: what filing one angle after the other
  // makes there.
  if (relation.keyed() && !relation.has(IDS_DIRDIST) && !relation.has(IDS_DIRECTION) && !relation.has(IDS_DISTANCE)) {
    const com::ComPtr<IBrevic> group = makeGroupOf(IDS_DIRECTION);
    if (!entry)
      entry = directionEntryOf(horizontal, vertical, componentKey(word(IDS_HORIZONTAL)),
                               componentKey(word(IDS_VERTICAL)));
    com::check(group->putref_subItem(relation.key(), entry.get()), IID_IBrevic);
    relation.in(IDS_DIRECTION) = {group, entry, true};
    return true;
  }
  // Both components are links between the direction's ends and hold no
  // "type": they go straight to the relation's entries.
  return addLink(word(IDS_HORIZONTAL), horizontal, &relation) && addLink(word(IDS_VERTICAL), vertical, &relation);
}

bool NetworkBuilder::Add(int typeId, IBrevic* item) {
  if (!takeComponent(typeId, vornserver_util::checked(item))) {
    refuse("a direction component cannot be taken from item of type", IntToStr(typeId));
    return false;
  }
  return AddItem(word(typeId), item);
}

const CStdString& NetworkBuilder::word(int id) const {
  if (const auto type = typeSlot(id)) {
    std::optional<CStdString>& known = typeWords_[*type];
    return known ? *known : known.emplace(LoadResString(id));
  }
  const auto known = words_.find(id);
  if (known != words_.end()) return known->second;
  return words_.emplace(id, LoadResString(id)).first->second;
}

BSTR NetworkBuilder::componentKey(std::string_view component) {
  for (const auto& [text, key] : componentKeys_)
    if (text == component) return key.get();
  return componentKeys_.emplace_back(std::string(component), com::ComBSTR(component)).second.get();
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

std::optional<std::size_t> NetworkBuilder::typeSlot(int id) {
  if (id < IDS_RELATION || id > IDS_DIRDIST) return std::nullopt;
  return static_cast<std::size_t>(id - IDS_RELATION);
}

com::ComPtr<IBrevic> NetworkBuilder::groupOf(int typeId) const {
  const auto type = typeSlot(typeId);
  if (!type) return group(word(typeId));
  std::optional<com::ComPtr<IBrevic>>& known = typeGroups_[*type];
  return known ? *known : known.emplace(group(word(typeId)));
}

com::ComPtr<IBrevic> NetworkBuilder::makeGroupOf(int typeId) {
  if (com::ComPtr<IBrevic> found = groupOf(typeId)) return found;
  return makeGroup(word(typeId));
}

com::ComPtr<IBrevic> NetworkBuilder::group(std::string_view word) const {
  if (const auto known = groups_.find(word); known != groups_.end()) return known->second;
  const auto network = Root();
  if (!network) return nullptr;
  com::ComPtr<IBrevic> found = childOf(network.get(), com::ComBSTR(word), false);
  groups_.emplace(std::string(word), found);
  return found;
}

com::ComPtr<IBrevic> NetworkBuilder::makeGroup(std::string_view word) {
  if (com::ComPtr<IBrevic> found = group(word)) return found;
  com::ComPtr<IBrevic> made = childOf(root().get(), com::ComBSTR(word), true);
  groups_.insert_or_assign(std::string(word), made);
  typeGroups_.fill(std::nullopt);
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
  } else if (const auto known = groups_.find(path); known != groups_.end()) {
    groups_.erase(known);  // the root's field of that word changes here
    typeGroups_.fill(std::nullopt);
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
  const com::ComPtr<IBrevic> entry = subItemOf(from.get(), fromKey);
  const com::ComPtr<IBrevic> taken = hasField(to.get(), toKey) ? subItemOf(to.get(), toKey) : nullptr;
  placeEntry(entry.get(), to.get(), toKey, taken.get());
  com::check(from->Remove(fromKey), IID_IBrevic);
}

void NetworkBuilder::placeEntry(IBrevic* entry, IBrevic* to, BSTR toKey, IBrevic* taken) {
  if (!taken) {
    com::check(to->putref_subItem(toKey, entry), IID_IBrevic);
    return;
  }
  // A place already taken keeps its record and takes the entry's fields.
  for (const CStdString& key : keysOf(entry))
    com::check(taken->put_Field(com::ComBSTR(key), fieldOf(entry, key)), IID_IBrevic);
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
