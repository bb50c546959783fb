// Item intake: filing records into the type collections and the Objects
// record, and what a client reads of them.
#include <array>
#include <utility>
#include <vector>

#include "CProject.h"
#include "EntriesAhead.h"
#include "NetworkEntries.h"
#include "RecordChecks.h"
#include "RecordValues.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "ostrel_resources_strings.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "shared/util_trace.h"
#include "threads/allowed_cpus.h"
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/ItemRecord.h"

namespace ostrel {

using vornserver_util::hasField;
using vornserver_util::keysOf;
using vornserver_util::subItemOf;

namespace {

// Groups nest a level or two; a deeper tree is a record holding itself.
constexpr int maxGroupDepth = 32;

void checkDepth(int depth) {
  if (depth <= maxGroupDepth) return;
  CStdString text;
  text.Format(ostrel_resources::IDS_TOO_DEEP, maxGroupDepth);
  throw com::ComError(E_INVALIDARG, IID_IProject, text);
}

com::ComPtr<IBrevic> recordOf(IUnknown* object) {
  if (!object) throw com::ComError(E_POINTER, IID_IProject);
  auto record = com::ComPtr<IUnknown>(object).as<IBrevic>();
  if (!record)
    throw com::ComError(E_NOINTERFACE, IID_IProject,
                        LoadResString(ostrel_resources::IDS_NOT_RECORD));
  return record;
}

// The record a field holds; a plain value where a record must be is refused.
com::ComPtr<IBrevic> recordIn(const VARIANT& value, std::string_view key) {
  if (com::ComPtr<IBrevic> record = RecordOrNull(value)) return record;
  CStdString text;
  text.Format(ostrel_resources::IDS_NO_RECORD_AT, std::string(key).c_str());
  throw com::ComError(DISP_E_TYPEMISMATCH, IID_IProject, text);
}

com::ComPtr<IBrevic> recordIn(const FieldSnapshot::Field& field) { return recordIn(field.value, field.key.str()); }

}  // namespace

com::ComPtr<IBrevic> CProject::objects() {
  com::ComPtr<IBrevic> record;
  com::check(objectsInner_->QueryInterface(IID_IBrevic, record.putVoid()), IID_IBrevic);
  return record;
}

IBrevics& CProject::collection(int typeIndex) {
  IBrevics* items = collections_.at(static_cast<std::size_t>(typeIndex)).get();
  if (!items) throw com::ComError(E_POINTER, IID_IProject);
  return *items;
}

HRESULT CProject::AddItem(BSTR sType, IDispatch* pVal) {
  return com::guarded([&] {
    // Clients file records one by one, by the tens of thousands and under a
    // few type names: the plan's lists keep their room from call to call, and
    // each type name is converted once.
    struct Emptied {
      ItemFiling& filing;
      ~Emptied() { filing.clear(); }
    } emptied{addFiling_};
    return filed(addFiling_, [&] { return addItem(typeText(sType), recordOf(pVal).get(), 0, addFiling_); });
  });
}

const std::string& CProject::typeText(BSTR type) {
  // An observation's components come in turn under their own type names.
  constexpr std::size_t keptTypes = 16;
  const std::u16string_view text = type ? std::u16string_view(type) : std::u16string_view();
  for (const auto& [known, utf8] : typeTexts_)
    if (known == text) return utf8;
  if (typeTexts_.size() == keptTypes) typeTexts_.clear();
  return typeTexts_.emplace_back(std::u16string(text), com::toUtf8(text)).second;
}

HRESULT CProject::addItem(std::string_view type, IBrevic* record, int depth, ItemFiling& filing) {
  checkDepth(depth);
  const NamedType named = typeNamed(type);
  if (named.collection != 0) {
    addTopTypedItem(record, named.collection, depth, filing);
    return S_OK;
  }
  const bool composite = named.shape == IDS_DIRECTION || named.shape == IDS_DIRDIST;
  // An entry that holds its observations alone has nothing that names or
  // marks it: its parts are all there is to read.
  if (composite && addObservationParts(record, true, depth, filing)) return S_OK;
  // Read before the record is filed: the filing does not change it.
  const RecordIdentity identity(record);
  if (filing.network) RefuseMarked(identity, record);
  if (composite) addCompositeFields(record, true, depth, filing);
  registerObject(identity, record, filing);
  return composite ? S_OK : S_FALSE;
}

void CProject::addTopTypedItem(IBrevic* record, int stringId, int depth, ItemFiling& filing) {
  if (!filing.network) {
    const RecordIdentity identity(record);
    addTypedItem(record, identity, nullptr, stringId, depth, filing);
    registerObject(identity, record, filing);
    return;
  }
  // A network's records are checked: the fields that name a record are read
  // with those its rows take, in one go.
  const EngineFields fields(TypeIndexFromStringId(stringId), record);
  const RecordIdentity identity(record, fields);
  RefuseMarked(identity, record);
  addTypedItem(record, identity, &fields, stringId, depth, filing);
  registerObject(identity, record, filing);
}

void CProject::registerObject(const RecordIdentity& identity, IBrevic* record, ItemFiling& filing) {
  if (identity.kind() != ITEM_KIND_OBJECT) return;
  std::string name = identity.text(keys::name);
  filing.names.insert(com::toUtf16(name));
  filing.objects.emplace_back(std::move(name), record);
}

void CProject::addTypedItem(IBrevic* record, const RecordIdentity& identity, const EngineFields* fields,
                            int stringId, int depth, ItemFiling& filing) {
  checkDepth(depth);
  if (const int kind = identity.kind(); kind != ITEM_KIND_NONE) {
    const int type = TypeIndexFromStringId(stringId);
    if (filing.network) {
      if (kind == ITEM_KIND_LINK && !endsKnown(identity, filing)) return;
      if (fields)
        CheckRecordValues(*fields, record);
      else
        CheckRecordValues(EngineFields(type, record), record);
    }
    fileItem(type, record, filing);
    return;
  }
  const FieldSnapshot parts(record);
  for (const FieldSnapshot::Field& field : parts.fields()) {
    const auto part = recordIn(field);
    addTypedItem(part.get(), RecordIdentity(part.get()), nullptr, stringId, depth + 1, filing);
  }
}

void CProject::addComposite(IBrevic* record, bool topLevel, int depth, ItemFiling& filing) {
  checkDepth(depth);
  if (!addObservationParts(record, topLevel, depth, filing)) addCompositeFields(record, topLevel, depth, filing);
}

void CProject::addCompositeFields(IBrevic* record, bool topLevel, int depth, ItemFiling& filing) {
  const FieldSnapshot fields(record);
  for (const FieldSnapshot::Field& field : fields.fields())
    addPart(field.key.str(), field.value, topLevel, depth, filing);
}

bool CProject::addObservationParts(IBrevic* record, bool topLevel, int depth, ItemFiling& filing) {
  // A network holds an entry per observation with nothing but its parts:
  // they are read in place, their keys known, instead of a copy of each.
  std::array<const VARIANT*, 3> values{};
  if (!ViewObservationParts(record, values)) return false;
  const std::vector<PartName>& names = partNames();
  // The filing changes no record, so the values hold throughout.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) addPart(names[i].text, *values[i], topLevel, depth, filing);
  return true;
}

void CProject::addPart(std::string_view key, const VARIANT& value, bool topLevel, int depth, ItemFiling& filing) {
  try {
    if (const NamedType named = typeNamed(key); named.collection != 0 || named.shape != 0) {
      addItem(key, recordIn(value, key).get(), depth + 1, filing);
    } else if (topLevel) {
      addComposite(recordIn(value, key).get(), false, depth + 1, filing);
    } else {
      TraceFormat("CProject::AddComposite: dismissed", "c", std::string(key));
    }
  } catch (const com::ComError& failure) {
    if (!filing.network) throw;
    RethrowAbout(key, failure);
  }
}

CProject::NamedType CProject::typeNamed(std::string_view name) {
  for (const auto& [known, type] : typeNames_)
    if (known == name) return type;
  const NamedType type{CollectionStringIdFromName(name), TypeStringIdFromName(name)};
  // Only the few names of types are kept, whatever else a client sends.
  if (type.collection != 0 || type.shape != 0) typeNames_.emplace_back(name, type);
  return type;
}

bool CProject::endsKnown(const RecordIdentity& identity, ItemFiling& filing) {
  std::u16string room;
  std::size_t slot = 0;
  for (const RecordKey* end : {&keys::source, &keys::target}) {
    // The parts of an observation share their ends, and a group's entries
    // mostly their source: the name known last is tried first.
    const std::u16string*& last = filing.lastEnds[slot++];
    const std::u16string_view name = identity.text16(*end, room);
    if (last && *last == name) continue;
    if (const auto known = filing.names.find(name); known != filing.names.end()) {
      last = &*known;
      continue;
    }
    CStdString line;
    const std::string link = RelationName(identity.text(keys::source), identity.text(keys::target));
    line.Format(ostrel_resources::IDS_END_UNKNOWN, link.c_str(), identity.text(*end).c_str());
    filing.refused.emplace_back(line);
    return false;
  }
  return true;
}

HRESULT CProject::AddNetwork(IDispatch* pVal) {
  return com::guarded([&]() -> HRESULT {
    const auto network = recordOf(pVal);
    ItemFiling filing;
    filing.network = true;
    for (const CStdString& name : keysOf(objects().get())) filing.names.insert(com::toUtf16(name));
    struct Group {
      std::string name;
      com::ComPtr<IBrevic> entries;
    };
    std::vector<Group> groups;
    for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) {
      const int id = NetworkStringIdFromTypeIndex(type);
      if (id == type) continue;
      std::string name = LoadResString(id);
      if (!hasField(network.get(), name)) continue;
      com::ComPtr<IBrevic> entries = subItemOf(network.get(), name);
      groups.push_back({std::move(name), std::move(entries)});
    }
    filed(filing, [&] {
      for (const Group& group : groups) addNetworkType(group.name, group.entries.get(), filing);
      return S_OK;
    });
    if (filing.refused.empty()) return S_OK;
    for (const std::string& line : filing.refused) feedback_.feedback(line.c_str());
    CStdString text;
    text.Format(ostrel_resources::IDS_NOT_FILED, filing.refused.front().c_str(),
                static_cast<int>(filing.refused.size()));
    return com::reportError(S_FALSE, IID_IProject, text);
  });
}

void CProject::addNetworkType(std::string_view name, IBrevic* entries, ItemFiling& filing) {
  // A group holds an entry per observation: its keys are read only to name a
  // refused entry, not copied for every one.
  LONG size = 0;
  com::check(entries->get_Size(&size), IID_IBrevic);
  const EntryShape shape = entryShape(name);
  const int threads = allowed_cpu_count();
  // Most entries are observations or objects filed as they are: they are
  // read on the other allowed CPUs while this thread files those read before,
  // in order; any other entry is filed as one at a time would be. Whether a
  // group is read for observations or for objects, its first entry tells: an
  // object's filing changes the names known, which the reading of
  // observations asks.
  const ItemFiling::Names* names = nullptr;
  if (threads >= 2 && size >= 2 && readAhead(shape, entries, filing, names)) {
    if (!names) {
      filing.names.reserve(filing.names.size() + static_cast<std::size_t>(size));
      filing.objects.reserve(filing.objects.size() + static_cast<std::size_t>(size));
    }
    EntriesAhead ahead(shape, entries, size, names, threads - 1);
    for (LONG i = 0; i < size; ++i) {
      EntriesAhead::Entry& entry = ahead.at(i);
      if (entry.clear.clear) {
        try {
          fileClearEntry(entry.clear, filing);
        } catch (const com::ComError& failure) {
          ahead.hold();
          rethrowAboutEntry(name, entries, i, {}, failure);
        }
        continue;
      }
      ahead.hold();
      addNetworkEntry(name, entries, i, entry.record.get(), filing);
      ahead.resume();
    }
    return;
  }
  for (LONG i = 0; i < size; ++i) addNetworkEntry(name, entries, i, nullptr, filing);
}

bool CProject::readAhead(const EntryShape& shape, IBrevic* entries, const ItemFiling& filing,
                         const ItemFiling::Names*& names) {
  com::ComVariant value;
  if (FAILED(entries->get_ValueAt(0, value.put()))) return false;
  const com::ComPtr<IBrevic> first = RecordOrNull(value);
  names = &filing.names;
  if (ClearEntryOf(shape, first.get(), names).clear) return true;
  names = nullptr;
  return ClearEntryOf(shape, first.get(), names).clear;
}

EntryShape CProject::entryShape(std::string_view group) {
  EntryShape shape;
  const NamedType named = typeNamed(group);
  shape.collection = named.collection;
  shape.parts = named.collection == 0 && (named.shape == IDS_DIRECTION || named.shape == IDS_DIRDIST);
  const std::vector<PartName>& parts = partNames();
  for (std::size_t i = 0; i < parts.size(); ++i) shape.partCollections[i] = typeNamed(parts[i].text).collection;
  return shape;
}

void CProject::addNetworkEntry(std::string_view name, IBrevic* entries, LONG index, IBrevic* read,
                               ItemFiling& filing) {
  FieldSnapshot::Field entry;
  try {
    com::ComPtr<IBrevic> record(read);
    if (!record) {
      com::check(entries->get_ValueAt(index, entry.value.put()), IID_IBrevic);
      record = RecordOrNull(entry.value);
    }
    if (!record) {
      com::check(entries->get_KeyAt(index, entry.key.put()), IID_IBrevic);
      record = recordIn(entry);
    }
    addItem(name, record.get(), 0, filing);
  } catch (const com::ComError& failure) {
    rethrowAboutEntry(name, entries, index, std::move(entry.key), failure);
  }
}

void CProject::rethrowAboutEntry(std::string_view name, IBrevic* entries, LONG index, com::ComBSTR key,
                                 const com::ComError& failure) {
  if (!key.get()) entries->get_KeyAt(index, key.put());
  RethrowAbout(std::string(name) + " '" + key.str() + "'", failure);
}

void CProject::fileClearEntry(ClearEntry& clear, ItemFiling& filing) {
  for (std::size_t i = 0; i < clear.count; ++i) {
    try {
      fileItem(clear.types[i], clear.records[i], filing);
    } catch (const com::ComError& failure) {
      // Named after its part, as a part filed on its own is.
      if (!clear.parts[i]) throw;
      RethrowAbout(*clear.parts[i], failure);
    }
  }
  if (!clear.object) return;
  filing.names.insert(std::move(clear.name16));
  filing.objects.emplace_back(std::move(clear.name), clear.records[0]);
}

template <class Walk>
HRESULT CProject::filed(ItemFiling& filing, Walk&& walk) {
  try {
    const HRESULT result = walk();
    fileObjects(filing);
    return result;
  } catch (...) {
    unfileItems(filing);
    throw;
  }
}

void CProject::fileItem(int type, IBrevic* record, ItemFiling& filing) {
  LONG& before = filing.countsBefore[static_cast<std::size_t>(type)];
  if (before < 0) before = countOf(type);
  com::check(collection(type).Add(record), IID_IBrevics);
}

void CProject::unfileItems(const ItemFiling& filing) {
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) {
    const LONG before = filing.countsBefore[static_cast<std::size_t>(type)];
    if (before < 0) continue;
    for (LONG count = countOf(type); count > before; --count) collection(type).Remove(count - 1);
  }
}

void CProject::fileObjects(const ItemFiling& filing) {
  // Most filings hold one observation and no object.
  if (filing.objects.empty()) return;
  const auto registered = objects();
  // What the Objects record held under each name before, VT_ERROR for none.
  std::vector<com::ComVariant> replaced;
  try {
    for (const auto& [name, record] : filing.objects) {
      const com::ComBSTR key(name);
      com::check(registered->get_Field(key, replaced.emplace_back().put()), IID_IBrevic);
      com::check(registered->putref_subItem(key, record.get()), IID_IBrevic);
    }
  } catch (...) {
    for (std::size_t i = replaced.size(); i-- > 0;) {
      const com::ComBSTR key(filing.objects[i].first);
      if (replaced[i].vt == VT_ERROR)
        registered->Remove(key);
      else
        registered->put_Field(key, replaced[i]);
    }
    throw;
  }
}

HRESULT CProject::RemoveAll() {
  // The records removed are held by no network the Project let go of.
  importedRelease_.wait();
  return com::guarded([&] {
    com::check(objects()->RemoveAll(), IID_IBrevic);
    for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type)
      com::check(collection(type).RemoveAll(), IID_IBrevics);
  });
}

HRESULT CProject::Items(LONG type, IBrevics** ppItems) {
  if (!ppItems) return E_POINTER;
  *ppItems = nullptr;
  const LONG index = TypeIndexFromStringId(type);
  if (index < 0 || index >= TYPE_COLLECTION_COUNT) return S_FALSE;
  IBrevics* items = collections_[static_cast<std::size_t>(index)].get();
  if (!items) return E_POINTER;
  items->AddRef();
  *ppItems = items;
  return S_OK;
}

HRESULT CProject::Objects(IBrevic** ppItem) {
  if (!ppItem) return E_POINTER;
  return objectsInner_->QueryInterface(IID_IBrevic, reinterpret_cast<void**>(ppItem));
}

HRESULT CProject::get_LBound(SHORT coord, double* pVal) { return extremeCoordinate(coord, false, pVal); }

HRESULT CProject::get_UBound(SHORT coord, double* pVal) { return extremeCoordinate(coord, true, pVal); }

HRESULT CProject::extremeCoordinate(SHORT coord, bool maximum, double* pVal) {
  if (!pVal) return E_POINTER;
  return com::guarded([&] {
    if (coord < 1 || coord > 3) {
      CStdString text;
      text.Format(ostrel_resources::IDS_COORDINATE_RANGE, static_cast<int>(coord));
      throw com::ComError(E_INVALIDARG, IID_IProject, text);
    }
    *pVal = ExtremeCoordinate(coord, objects().get(), maximum);
  });
}

}  // namespace ostrel
