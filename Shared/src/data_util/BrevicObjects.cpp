/*
 * Creates the data layer's COM objects, attaches them to their parents and finds out what an
 * interface pointer or variant carries. Records and collections are made by class factories kept
 * after the first use, while the data connection goes through a plain CoCreateInstance. Objects
 * are told apart by the interfaces they answer to, not by their class.
 */
#include "data_util/BrevicObjects.h"

#include <atomic>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/registry.h"

namespace {

// Where the class factory may serve the data layer's objects.
constexpr DWORD kCreationContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

template <class I>
com::ComPtr<I> create(REFCLSID classId) {
  com::ComPtr<I> object;
  com::check(CoCreateInstance(classId, nullptr, kCreationContext, I::iid, object.putVoid()), I::iid);
  return object;
}

// The data layer creates records and collections by the tens of thousands
// while a file is read, and each class-registry lookup asks the file system
// whether the registry changed. Their class factories are therefore found
// once and kept for the life of the process (class modules are never
// unloaded, so the factories are never released either).
template <class I>
com::ComPtr<I> createContainer(REFCLSID classId, std::atomic<IClassFactory*>& kept) {
  // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
  // sees the factory behind it fully set up.
  IClassFactory* factory = kept.load(std::memory_order_acquire);
  if (!factory) {
    com::ComPtr<IClassFactory> found;
    com::check(CoGetClassObject(classId, kCreationContext, nullptr, IID_IClassFactory, found.putVoid()),
               I::iid);
    IClassFactory* expected = nullptr;
    factory = found.get();
    // Two threads may both look the factory up. The first to store it detaches its reference to
    // keep the factory alive; the other switches to the stored one, and its own is released with
    // found.
    if (kept.compare_exchange_strong(expected, factory, std::memory_order_acq_rel))
      found.detach();
    else
      factory = expected;
  }
  com::ComPtr<I> object;
  com::check(factory->CreateInstance(nullptr, I::iid, object.putVoid()), I::iid);
  return object;
}

// Pass a null out when only the answer matters. Otherwise out is overwritten even on a no, and is
// then null.
template <class I>
bool answers(const com::ComPtr<IUnknown>& object, com::ComPtr<I>* out) {
  com::ComPtr<I> typed = object.as<I>();
  const bool found = static_cast<bool>(typed);
  if (out) *out = std::move(typed);
  return found;
}

}  // namespace

// The order of the tests decides: an object that answers as both record and collection counts as a
// record. Outputs after the match are not touched.
int DispatchKind(IUnknown* object, com::ComPtr<IBrevic>* record,
                 com::ComPtr<IBrevics>* collection, com::ComPtr<IXMLDOMNode>* node) {
  if (object == nullptr) return KIND_NONE;
  const com::ComPtr<IUnknown> held(object);
  if (answers(held, record)) return KIND_RECORD;
  if (answers(held, collection)) return KIND_COLLECTION;
  if (answers(held, node)) return KIND_NODE;
  return KIND_NONE;
}

com::ComPtr<IXMLDOMElement> ElementFromObject(IUnknown* object) {
  return com::ComPtr<IUnknown>(object).as<IXMLDOMElement>();
}

com::ComPtr<IBrevic> CreateBrevic() {
  // Each creating function has its own static, so the two classes never share a kept factory.
  static std::atomic<IClassFactory*> factory{nullptr};
  return createContainer<IBrevic>(CLSID_Brevic, factory);
}

com::ComPtr<IBrevics> CreateBrevics() {
  static std::atomic<IClassFactory*> factory{nullptr};
  return createContainer<IBrevics>(CLSID_Brevics, factory);
}

com::ComPtr<IDispatch> CreateDataConnection() {
  return create<IDispatch>(data_util::CLSID_DataConnection);
}

com::ComPtr<IBrevic> NewChildItem(IBrevic* parent, std::string_view key) {
  if (parent == nullptr) return nullptr;
  com::ComPtr<IBrevic> child = CreateBrevic();
  // With an empty key the child is returned unattached, for the caller to place. NewSubCollection
  // below attaches under whatever key it gets.
  if (!key.empty()) com::check(parent->putref_subItem(com::ComBSTR(key), child.get()), IID_IBrevic);
  return child;
}

com::ComPtr<IBrevics> NewSubCollection(IBrevic* parent, std::string_view key) {
  if (parent == nullptr) return nullptr;
  com::ComPtr<IBrevics> collection = CreateBrevics();
  com::check(parent->putref_subCollection(com::ComBSTR(key), collection.get()), IID_IBrevic);
  return collection;
}

com::ComPtr<IBrevic> AppendNewItem(IBrevics* collection) {
  if (collection == nullptr) return nullptr;
  com::ComPtr<IBrevic> item = CreateBrevic();
  com::check(collection->Add(item.get()), IID_IBrevics);
  return item;
}

// A failed lookup counts as absent. With create set, true is also the answer for a sub-item just
// added, so it does not prove that one was there before.
bool HasSubItem(IBrevic* record, std::string_view key, bool create) {
  if (record == nullptr) com::throwComError(E_POINTER, IID_IBrevic);
  com::ComPtr<IBrevic> found;
  if (SUCCEEDED(record->get_subItem(com::ComBSTR(key), found.put())) && found) return true;
  if (!create) return false;
  com::check(record->putref_subItem(com::ComBSTR(key), CreateBrevic().get()), IID_IBrevic);
  return true;
}

// Asking for IUnknown yields the object's COM identity, the same pointer whichever interface was
// passed in.
com::ComVariant VariantFromObject(IUnknown* object) {
  return com::ComVariant(com::ComPtr<IUnknown>(object).as<IUnknown>().get());
}

template <class I>
com::ComPtr<I> ObjectFromVariant(const VARIANT& value) {
  IUnknown* carried = nullptr;
  switch (value.vt) {
    case VT_UNKNOWN:
    // IDispatch derives from IUnknown, so punkVal serves both types.
    case VT_DISPATCH: carried = value.punkVal; break;
    case VT_UNKNOWN | VT_BYREF:
    case VT_DISPATCH | VT_BYREF: carried = value.ppunkVal ? *value.ppunkVal : nullptr; break;
    default: return nullptr;
  }
  return com::ComPtr<IUnknown>(carried).as<I>();
}

// The template's body is in this source file, so each interface that other files ask for needs an
// instantiation here.
template com::ComPtr<IUnknown> ObjectFromVariant<IUnknown>(const VARIANT&);
template com::ComPtr<IDispatch> ObjectFromVariant<IDispatch>(const VARIANT&);
