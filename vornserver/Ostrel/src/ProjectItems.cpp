// Item intake: filing records into the type collections and the Objects
// record, and what a client reads of them.
#include "CProject.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "ostrel_resources_strings.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "shared/util_trace.h"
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
    return addItem(CStdString(static_cast<const char16_t*>(sType)), recordOf(pVal).get(), 0);
  });
}

HRESULT CProject::addItem(std::string_view type, IBrevic* record, int depth) {
  checkDepth(depth);
  HRESULT result = S_OK;
  const int shape = TypeStringIdFromName(type);
  if (const int typed = CollectionStringIdFromName(type))
    addTypedItem(record, typed, depth);
  else if (shape == IDS_DIRECTION || shape == IDS_DIRDIST)
    addComposite(record, true, depth);
  else
    result = S_FALSE;
  if (ItemKind(record) == ITEM_KIND_OBJECT)
    com::check(objects()->putref_subItem(com::ComBSTR(ItemEndName(record, 0)), record),
               IID_IBrevic);
  return result;
}

void CProject::addTypedItem(IBrevic* record, int stringId, int depth) {
  checkDepth(depth);
  if (ItemKind(record) != ITEM_KIND_NONE) {
    com::check(collection(TypeIndexFromStringId(stringId)).Add(record), IID_IBrevics);
    return;
  }
  for (const CStdString& key : keysOf(record))
    addTypedItem(subItemOf(record, key).get(), stringId, depth + 1);
}

void CProject::addComposite(IBrevic* record, bool topLevel, int depth) {
  checkDepth(depth);
  for (const CStdString& key : keysOf(record)) {
    if (CollectionStringIdFromName(key) != 0 || TypeStringIdFromName(key) != 0)
      addItem(key, subItemOf(record, key).get(), depth + 1);
    else if (topLevel)
      addComposite(subItemOf(record, key).get(), false, depth + 1);
    else
      TraceFormat("CProject::AddComposite: dismissed", "c", std::string(key));
  }
}

HRESULT CProject::AddNetwork(IDispatch* pVal) {
  return com::guarded([&] {
    const auto network = recordOf(pVal);
    for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) {
      const int id = NetworkStringIdFromTypeIndex(type);
      if (id != type) addNetworkType(LoadResString(id), network.get());
    }
  });
}

int CProject::addNetworkType(std::string_view name, IBrevic* network) {
  if (!hasField(network, name)) return 0;
  const auto group = subItemOf(network, name);
  const auto registered = objects();
  LONG size = 0;
  com::check(group->get_Size(&size), IID_IBrevic);
  int added = 0;
  for (LONG i = 0; i < size; ++i) {
    com::ComVariant value;
    com::check(group->get_ValueAt(i, value.put()), IID_IBrevic);
    const auto record = ObjectFromVariant<IUnknown>(value).as<IBrevic>();
    if (!record) throw com::ComError(DISP_E_TYPEMISMATCH, IID_IBrevic);
    if (ItemKind(record.get()) == ITEM_KIND_LINK &&
        !(hasField(registered.get(), ItemEndName(record.get(), 1)) &&
          hasField(registered.get(), ItemEndName(record.get(), 2))))
      continue;
    addItem(name, record.get(), 0);
    ++added;
  }
  return added;
}

HRESULT CProject::RemoveAll() {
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
