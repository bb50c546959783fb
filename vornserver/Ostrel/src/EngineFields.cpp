#include "EngineFields.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "com/com_variant.h"
#include "com/error.h"

namespace ostrel {

namespace {

constexpr int stationType = 0, pointType = 1, relationType = 7, typeCount = 8;

struct KeyReading {
  const RecordKey* key;
  EngineFields::Reading reading;
};

// What the rows of one type take, in the records' key order, so that the first
// refusal is the one a walk over the record's fields meets first; `keys` are
// the same keys as the record calls take them.
struct Layout {
  std::vector<KeyReading> fields;
  std::vector<BSTR> keys;
  // The fields a record's identity holds, and the others with their keys.
  std::vector<std::size_t> named, others;
  std::vector<BSTR> otherKeys;
};

bool isIdentityKey(const RecordKey* key) {
  return key == &keys::name || key == &keys::source || key == &keys::target || key == &keys::problems;
}

Layout layoutOf(int typeIndex) {
  using Reading = EngineFields::Reading;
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
  std::sort(fields.begin(), fields.end(), [](const KeyReading& a, const KeyReading& b) {
    return a.key->text() < b.key->text();
  });
  Layout layout;
  layout.fields = std::move(fields);
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const RecordKey* key = layout.fields[i].key;
    layout.keys.push_back(key->bstr());
    if (isIdentityKey(key)) {
      layout.named.push_back(i);
    } else {
      layout.others.push_back(i);
      layout.otherKeys.push_back(key->bstr());
    }
  }
  return layout;
}

const Layout& layout(int typeIndex) {
  static const std::array<Layout, typeCount> byType = [] {
    std::array<Layout, typeCount> layouts;
    for (int type = 0; type < typeCount; ++type)
      layouts[static_cast<std::size_t>(type)] = layoutOf(type);
    return layouts;
  }();
  if (typeIndex < 0 || typeIndex >= typeCount) throw com::ComError(E_INVALIDARG, IID_IBrevic);
  return byType[static_cast<std::size_t>(typeIndex)];
}

// What get_Field hands out for a missing key.
const VARIANT& missingValue() {
  static const com::ComVariant missing = com::ComVariant::error(E_INVALIDARG);
  return missing;
}

}  // namespace

EngineFields::EngineFields(int typeIndex, IBrevic* record)
    : type_(typeIndex), count_(layout(typeIndex).fields.size()) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  read(record);
}

void EngineFields::read(IBrevic* record) {
  const Layout& fields = layout(type_);
  if (auto view = com::ComPtr<IUnknown>(record).as<IBrevicFields>()) {
    com::check(view->ViewFields(static_cast<LONG>(count_), fields.keys.data(), found_.data()),
               IID_IBrevic);
    for (std::size_t i = 0; i < count_; ++i)
      if (!found_[i]) found_[i] = &missingValue();
    view_ = std::move(view);
    return;
  }
  for (std::size_t i = 0; i < count_; ++i) {
    VariantInit(&copies_[i]);
    found_[i] = &copies_[i];
  }
  for (std::size_t i = 0; i < count_; ++i) {
    const HRESULT hr = record->get_Field(fields.keys[i], &copies_[i]);
    if (SUCCEEDED(hr)) continue;
    clear();
    com::check(hr, IID_IBrevic);
  }
}

EngineFields::EngineFields(int typeIndex, IBrevic* record, const RecordIdentity& identity)
    : type_(typeIndex), count_(layout(typeIndex).fields.size()) {
  if (!record) throw com::ComError(E_POINTER, IID_IBrevic);
  IBrevicFields* const view = identity.view();
  if (!view) {
    read(record);
    return;
  }
  const Layout& fields = layout(type_);
  std::array<const VARIANT*, maxFields> others{};
  com::check(view->ViewFields(static_cast<LONG>(fields.otherKeys.size()), fields.otherKeys.data(), others.data()),
             IID_IBrevic);
  for (std::size_t i = 0; i < fields.others.size(); ++i) found_[fields.others[i]] = others[i];
  for (const std::size_t i : fields.named) found_[i] = identity.found(*fields.fields[i].key);
  for (std::size_t i = 0; i < count_; ++i)
    if (!found_[i]) found_[i] = &missingValue();
  view_ = view;
}

EngineFields::~EngineFields() { clear(); }

void EngineFields::clear() noexcept {
  if (view_) return;
  for (std::size_t i = 0; i < count_; ++i) VariantClear(&copies_[i]);
}

const RecordKey& EngineFields::keyAt(std::size_t i) const { return *layout(type_).fields[i].key; }

EngineFields::Reading EngineFields::readingAt(std::size_t i) const {
  return layout(type_).fields[i].reading;
}

const VARIANT& EngineFields::operator[](const RecordKey& key) const {
  const std::vector<KeyReading>& fields = layout(type_).fields;
  for (std::size_t i = 0; i < count_; ++i)
    if (fields[i].key == &key) return *found_[i];
  return missingValue();
}

}  // namespace ostrel
