// Saving the Project's items as an engine input file and loading one, both
// through one data connection that the Project keeps.
#include "CProject.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "data_util/TreeCopy.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "ui/UiService.h"
#include "vornserver_util/NetworkBuilder.h"

namespace ostrel {
namespace {

// The data format whose name selects the engine input file.
constexpr const char* kEngineFormat = "Vorn";

}  // namespace

HRESULT CProject::EnsureConnection() {
  if (connection_) return S_OK;
  com::ComPtr<IDataConnection> created;
  const HRESULT hr = CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_ALL, IID_IDataConnection,
                                      created.putVoid());
  if (FAILED(hr)) return hr;
  connection_ = created;
  connection_->put_Property(com::ComBSTR("showProgress"), com::ComVariant(int16_t{1}));
  return S_OK;
}

com::ComPtr<IBrevic> CProject::networkOfItems() {
  com::ComPtr<IBrevic> network = CreateBrevic();
  NetworkBuilder builder(network);
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) {
    const int id = StringIdFromTypeIndex(type);
    if (id == type) continue;
    const CStdString name = LoadResString(id);
    for (LONG i = 0; i < countOf(type); ++i) {
      const auto copy = CopyObject(recordAt(type, i).get()).as<IBrevic>();
      if (copy) builder.AddItem(name, copy.get());
    }
  }
  return network;
}

HRESULT CProject::SaveAs(BSTR fileName) {
  ui::WaitCursor waitCursor;
  HRESULT hr = EnsureConnection();
  if (FAILED(hr)) return hr;
  com::ComPtr<IBrevics> items;
  hr = connection_->get_Items(items.put());
  if (FAILED(hr)) return hr;
  hr = com::guarded([&] {
    const com::ComPtr<IDispatch> network = networkOfItems().as<IDispatch>();
    com::check(items->Insert(network.get(), 0), IID_IBrevics);
  });
  if (FAILED(hr)) return hr;
  LONG written = 0;
  hr = connection_->Export(com::ComVariant(static_cast<const char16_t*>(fileName)), com::ComVariant(kEngineFormat),
                           &written);
  items->Remove(0);
  if (FAILED(hr)) return hr;
  return written > 0 ? S_OK : E_FAIL;
}

HRESULT CProject::LoadFrom(BSTR fileName, VARIANT*) {
  ui::WaitCursor waitCursor;
  // The network of a load before is let go first: the import reuses its memory.
  importedRelease_.wait();
  HRESULT hr = EnsureConnection();
  if (FAILED(hr)) return hr;
  com::ComPtr<IBrevics> items;
  hr = connection_->get_Items(items.put());
  if (FAILED(hr)) return hr;
  LONG held = 0;
  hr = items->get_Count(&held);
  if (FAILED(hr)) return hr;
  // What the import adds is let go once filed: the filed records stay in the
  // collections, and a Project that loads again does not pile up networks.
  // Only the network's own groups and entries die with it: that takes a
  // while at a large network, and the caller need not wait for it.
  struct Imported {
    IBrevics& items;
    LONG held;
    DeferredRelease& release;
    ~Imported() {
      LONG count = 0;
      if (FAILED(items.get_Count(&count))) return;
      for (; count > held; --count) {
        com::ComPtr<IDispatch> item;
        items.Item(0, item.put());
        items.Remove(0);
        release.release(com::ComPtr<IUnknown>::attach(item.detach()));
      }
    }
  } imported{*items, held, importedRelease_};
  LONG read = 0;
  hr = connection_->Import(com::ComVariant(static_cast<const char16_t*>(fileName)), com::ComVariant(kEngineFormat),
                           &read);
  if (FAILED(hr)) return hr;
  if (read == 0) return E_FAIL;
  // Every file read goes in at position 0: the network just read is there.
  com::ComPtr<IDispatch> network;
  hr = items->Item(0, network.put());
  if (FAILED(hr)) return hr;
  return AddNetwork(network.get());
}

}  // namespace ostrel
