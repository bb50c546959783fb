/*
 * Reads from a record the fields that the engine's rows of one type take, and finds them again by
 * key. A Layout per type, built once and shared, says which keys those are and how each is read. A
 * record that offers IBrevicFields is viewed in place, any other is copied field by field through
 * get_Field; both ways fill found_, which operator[] searches. What is cleared at the end depends
 * on the way taken.
 */
#include "EngineFields.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "com/com_variant.h"
#include "com/error.h"

namespace ostrel {

namespace {

// Types 2 to 6 have no name here: the code below treats whatever is not a station, point or
// relation alike, as a record with source, target and measured values.
constexpr int stationType = 0, pointType = 1, relationType = 7, typeCount = 8;

// The keys a record of the type holds as the input file's reader makes it:
// looked up first, so that once they are all there is, the rest need no look-up.
std::vector<const RecordKey*> commonKeys(int typeIndex) {
  if (typeIndex == stationType || typeIndex == pointType) {
    std::vector<const RecordKey*> held{&keys::name};
    const std::size_t components = typeIndex == stationType ? 6 : 3;
    for (std::size_t k = 0; k < components; ++k) held.push_back(&kCoordinateKeys[k]);
    return held;
  }
  if (typeIndex == relationType) return {&keys::source, &keys::target};
  return {&keys::source, &keys::target, &keys::real, &keys::std};
}

}  // namespace

// What the rows of one type take, in the records' key order, so that the first
// refusal is the one a walk over the record's fields meets first; `keys` are
// the same keys as the record calls take them.
struct EngineFields::Layout {
  struct KeyReading {
    const RecordKey* key;
    Reading reading;
  };
  // `fields` and `keys` run in parallel: keys[i] is the string of fields[i].key, so one index
  // serves both and found_ as well.
  std::vector<KeyReading> fields;
  std::vector<BSTR> keys;
  // What a record read in place is asked: the fields' keys and the identity's
  // keys they lack, the common ones (the first `common`) first. Each key's
  // field index and identity slot, `none` where it has none.
  static constexpr std::size_t none = ~std::size_t{0};
  std::vector<BSTR> viewKeys;
  std::vector<std::size_t> viewField, viewIdentity;
  std::size_t common = 0;
};

namespace {

// A relation gets 3 fields and types 2 to 6 get 8. A station gets 30: problems, name, 6 components
// of 4 fields each, three integers and typ; a point, with 3 components and no typ, gets 17. The
// arrays sized by maxFields must hold the largest of these.
EngineFields::Layout layoutOf(int typeIndex) {
  using Reading = EngineFields::Reading;
  using KeyReading = EngineFields::Layout::KeyReading;
  std::vector<KeyReading> fields{{&keys::problems, Reading::text}};
  if (typeIndex == relationType) {
    fields.push_back({&keys::source, Reading::text});
    fields.push_back({&keys::target, Reading::text});
  } else if (typeIndex != stationType && typeIndex != pointType) {
    for (const RecordKey* key : {&keys::source, &keys::target})
      fields.push_back({key, Reading::text});
    for (const RecordKey* key : {&keys::h1, &keys::h2, &keys::real, &keys::std})
      fields.push_back({key, Reading::number});
    fields.push_back({&keys::sel, Reading::integer});
  } else {
    fields.push_back({&keys::name, Reading::text});
    const std::size_t components = typeIndex == stationType ? 6 : 3;
    for (std::size_t k = 0; k < components; ++k) {
      fields.push_back({&kCoordinateKeys[k], Reading::number});
      fields.push_back({&kSigmaKeys[k], Reading::number});
      fields.push_back({&kStatusKeys[k], Reading::status});
      fields.push_back({&kCodeKeys[k], Reading::integer});
    }
    for (const RecordKey* key : {&keys::sel, &keys::ilump, &keys::iprimary})
      fields.push_back({key, Reading::integer});
    if (typeIndex == stationType) fields.push_back({&keys::typ, Reading::integer});
  }
  // The sort must come before the steps below, which take positions in `fields` as indexes.
  std::sort(fields.begin(), fields.end(), [](const KeyReading& a, const KeyReading& b) {
    return a.key->text() < b.key->text();
  });
  EngineFields::Layout layout;
  layout.fields = std::move(fields);
  for (const KeyReading& field : layout.fields) layout.keys.push_back(field.key->bstr());
  // For a relation this starts with source and target, so `common` is 2; problems follows, then
  // the identity keys not yet listed. Keys are compared by address, so each must be the one shared
  // RecordKey object.
  std::vector<const RecordKey*> viewed = commonKeys(typeIndex);
  layout.common = viewed.size();
  for (const KeyReading& field : layout.fields)
    if (std::find(viewed.begin(), viewed.end(), field.key) == viewed.end()) viewed.push_back(field.key);
  for (const RecordKey* key : kIdentityKeys)
    if (std::find(viewed.begin(), viewed.end(), key) == viewed.end()) viewed.push_back(key);
  for (const RecordKey* key : viewed) {
    layout.viewKeys.push_back(key->bstr());
    const auto field = std::find_if(layout.fields.begin(), layout.fields.end(),
                                    [key](const KeyReading& f) { return f.key == key; });
    layout.viewField.push_back(field == layout.fields.end() ? EngineFields::Layout::none
                                                            : static_cast<std::size_t>(field - layout.fields.begin()));
    const auto slot = std::find(kIdentityKeys.begin(), kIdentityKeys.end(), key);
    layout.viewIdentity.push_back(slot == kIdentityKeys.end() ? EngineFields::Layout::none
                                                             : static_cast<std::size_t>(slot - kIdentityKeys.begin()));
  }
  return layout;
}

const EngineFields::Layout& layout(int typeIndex) {
  // The layouts of all eight types are made together on first use, and EngineFields objects keep
  // pointers into them, so they must not move or change.
  static const std::array<EngineFields::Layout, typeCount> byType = [] {
    std::array<EngineFields::Layout, typeCount> layouts;
    for (int type = 0; type < typeCount; ++type)
      layouts[static_cast<std::size_t>(type)] = layoutOf(type);
    return layouts;
  }();
  if (typeIndex < 0 || typeIndex >= typeCount) throw com::ComError(E_INVALIDARG, IID_IBrevic);
  return byType[static_cast<std::size_t>(typeIndex)];
}

// What get_Field hands out for a missing key.
const VARIANT& missingValue() {
  // Static, so that found_ may point at it whatever becomes of the record.
  static const com::ComVariant missing = com::ComVariant::error(E_INVALIDARG);
  return missing;
}

}  // namespace

EngineFields::EngineFields(int typeIndex, IBrevic* record)
    : layout_(&layout(typeIndex)), count_(layout_->fields.size()) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  read(record);
}

void EngineFields::read(IBrevic* record) {
  if (auto fieldsView = com::ComPtr<IUnknown>(record).as<IBrevicFields>()) {
    // Kept as long as this object, since found_ then points at values the record owns; a set view_
    // also tells clear() that there are no copies.
    view_ = std::move(fieldsView);
    view(record);
    return;
  }
  // All copies are initialised before the first is read, because clear() goes over all of them
  // even when an early read fails.
  for (std::size_t i = 0; i < count_; ++i) {
    VariantInit(&copies_[i]);
    found_[i] = &copies_[i];
  }
  for (std::size_t i = 0; i < count_; ++i) {
    const HRESULT hr = record->get_Field(layout_->keys[i], &copies_[i]);
    if (SUCCEEDED(hr)) continue;
    // The check below throws, and a constructor that throws gets no destructor call, so the copies
    // made so far are released here.
    clear();
    com::check(hr, IID_IBrevic);
  }
}

// Asks in up to two steps and spreads the answers over found_ and identity_; the copying way fills
// found_ alone.
void EngineFields::view(IBrevic* record) {
  const Layout& fields = *layout_;
  // Starts as all null, so keys that are never asked for count as missing.
  std::array<const VARIANT*, maxFields + kIdentityKeyCount> seen{};
  const BSTR* keys = fields.viewKeys.data();
  com::check(view_->ViewFields(static_cast<LONG>(fields.common), keys, seen.data()), IID_IBrevic);
  // A station has 7 common keys. If a record holds all 7 and its size is 7, the second look-up is
  // skipped; with a size of 9, two other fields exist and the remaining keys are asked for.
  const auto held = static_cast<LONG>(std::count_if(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(fields.common),
                                                    [](const VARIANT* value) { return value; }));
  LONG size = 0;
  com::check(record->get_Size(&size), IID_IBrevic);
  // Keys are unique: when the common ones are all the record holds, it lacks the rest.
  if (held < size)
    com::check(view_->ViewFields(static_cast<LONG>(fields.viewKeys.size() - fields.common), keys + fields.common,
                                 seen.data() + fields.common),
               IID_IBrevic);
  const VARIANT* const missing = &missingValue();
  for (std::size_t i = 0; i < fields.viewKeys.size(); ++i) {
    // A missing key becomes the shared error value in found_, so readers there never meet a null
    // pointer, but stays null in identity_.
    if (fields.viewField[i] != Layout::none) found_[fields.viewField[i]] = seen[i] ? seen[i] : missing;
    if (fields.viewIdentity[i] != Layout::none) identity_[fields.viewIdentity[i]] = seen[i];
  }
}

EngineFields::~EngineFields() { clear(); }

void EngineFields::clear() noexcept {
  // Viewed values belong to the record, and on that way copies_ never went through VariantInit, so
  // VariantClear must not touch it.
  if (view_) return;
  for (std::size_t i = 0; i < count_; ++i) VariantClear(&copies_[i]);
}

const RecordKey& EngineFields::keyAt(std::size_t i) const { return *layout_->fields[i].key; }

EngineFields::Reading EngineFields::readingAt(std::size_t i) const { return layout_->fields[i].reading; }

// Compares addresses, not texts. A key the type does not take gives the same error value as one
// the record lacks.
const VARIANT& EngineFields::operator[](const RecordKey& key) const {
  const std::vector<Layout::KeyReading>& fields = layout_->fields;
  for (std::size_t i = 0; i < count_; ++i)
    if (fields[i].key == &key) return *found_[i];
  return missingValue();
}

}  // namespace ostrel
