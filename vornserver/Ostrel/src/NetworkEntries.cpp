#include "NetworkEntries.h"

#include <algorithm>
#include <exception>

#include "EngineFields.h"
#include "RecordChecks.h"
#include "RecordValues.h"
#include "brevic/IBrevicFields.h"
#include "com/bstr.h"
#include "com/error.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

com::ComPtr<IBrevic> RecordOrNull(const VARIANT& value) {
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return nullptr;
  com::ComPtr<IBrevic> record;
  if (FAILED(value.punkVal->QueryInterface(IID_IBrevic, record.putVoid()))) return nullptr;
  return record;
}

const std::vector<PartName>& partNames() {
  static const std::vector<PartName> names = [] {
    std::vector<PartName> made;
    for (const int id : {IDS_DISTANCE, IDS_HORIZONTAL, IDS_VERTICAL}) {
      std::string text = LoadResString(id);
      com::ComBSTR key(text);
      made.push_back({std::move(text), std::move(key)});
    }
    std::sort(made.begin(), made.end(),
              [](const PartName& a, const PartName& b) { return a.key.view() < b.key.view(); });
    return made;
  }();
  return names;
}

bool ViewObservationParts(IBrevic* entry, std::array<const VARIANT*, 3>& parts) {
  const auto view = com::ComPtr<IUnknown>(entry).as<IBrevicFields>();
  if (!view) return false;
  const std::vector<PartName>& names = partNames();
  std::array<BSTR, 3> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = names[i].key.get();
  parts = {};
  com::check(view->ViewFields(static_cast<LONG>(keys.size()), keys.data(), parts.data()), IID_IBrevic);
  LONG size = 0;
  com::check(entry->get_Size(&size), IID_IBrevic);
  return std::count_if(parts.begin(), parts.end(), [](const VARIANT* part) { return part; }) == size;
}

namespace {

// As a network's filing takes a record of the collection: filed as it is
// when it passes the checks and links two known ends (with `names`) or is an
// object (without), whose name it then registers into `read`.
bool clearRecord(IBrevic* record, int collection, const ItemFiling::Names* names, ClearEntry& read) {
  const EngineFields fields(TypeIndexFromStringId(collection), record);
  if (!fields.view()) return false;
  const RecordIdentity identity(record, fields);
  if (identity.kind() != (names ? ITEM_KIND_LINK : ITEM_KIND_OBJECT)) return false;
  if (!names) {
    if (!RecordValuesPass(fields)) return false;
    read.object = true;
    read.name = identity.text(keys::name);
    read.name16 = com::toUtf16(read.name);
    return true;
  }
  for (const RecordKey* end : {&keys::source, &keys::target}) {
    const VARIANT* name = identity.found(*end);
    if (!name || name->vt != VT_BSTR || !names->contains(com::view(name->bstrVal))) return false;
  }
  return RecordValuesPass(fields);
}

ClearEntry clearEntry(const EntryShape& shape, IBrevic* entry, const ItemFiling::Names* names) {
  ClearEntry read;
  if (!entry) return read;
  if (shape.collection != 0) {
    if (!clearRecord(entry, shape.collection, names, read)) return {};
    read.records[0] = entry;
    read.types[0] = TypeIndexFromStringId(shape.collection);
    read.count = 1;
    read.clear = true;
    return read;
  }
  // An object holds no observations.
  if (!shape.parts || !names) return read;
  // An entry that holds its observations alone, as the filing reads it.
  std::array<const VARIANT*, 3> values{};
  if (!ViewObservationParts(entry, values)) return read;
  const std::vector<PartName>& parts = partNames();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i]) continue;
    const VARIANT& value = *values[i];
    if (shape.partCollections[i] == 0 || (value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal)
      return read;
    // The entry holds the part, so the pointer stays good without a reference.
    const auto part = com::ComPtr<IUnknown>(value.punkVal).as<IBrevic>();
    if (!part || !clearRecord(part.get(), shape.partCollections[i], names, read)) return read;
    read.records[read.count] = part.get();
    read.types[read.count] = TypeIndexFromStringId(shape.partCollections[i]);
    read.parts[read.count] = &parts[i].text;
    ++read.count;
  }
  read.clear = true;
  return read;
}

}  // namespace

ClearEntry ClearEntryOf(const EntryShape& shape, IBrevic* entry, const ItemFiling::Names* names) {
  try {
    return clearEntry(shape, entry, names);
  } catch (const std::exception&) {
    // The filing proper meets the failure again and says what it was.
    return {};
  }
}

}  // namespace ostrel
