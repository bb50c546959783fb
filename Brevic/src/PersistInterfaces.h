#pragma once

#include <string>

#include "CompoundPersistence.h"
#include "ObjectStreams.h"
#include "com/error.h"
#include "com/storage.h"

namespace brevic {

// The standard persistence interfaces of records and collections on top of
// their object base `Base`, which lists IPersistStreamInit, IPersistStorage
// and IPersistFile and offers the class's `compoundState()`. A stream holds
// the XML or the plain form (ObjectStreams.h); a file is a compound file.
// A completed save or load leaves the object unchanged for IsDirty, except a
// stream save told not to clear.
template <class Base>
class PersistInterfaces : public Base {
public:
  HRESULT GetClassID(CLSID* pClassID) override {
    if (!pClassID) return E_POINTER;
    *pClassID = Base::compoundState().clsid;
    return S_OK;
  }
  // S_OK when the object, or anything it holds, changed since it was last
  // saved or loaded; S_FALSE otherwise.
  HRESULT IsDirty() override { return Base::changedSinceSaved() ? S_OK : S_FALSE; }

  HRESULT Load(IStream* pStm) override {
    if (!pStm) return E_POINTER;
    return saved(LoadObjectStream(self(), pStm));
  }
  HRESULT Save(IStream* pStm, bool fClearDirty) override {
    if (!pStm) return E_POINTER;
    const HRESULT hr = SaveObjectStream(self(), Base::compoundState(), pStm);
    return fClearDirty ? saved(hr) : hr;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT InitNew() override { return S_OK; }

  HRESULT InitNew(IStorage*) override {
    com::ComPtr<IPersistStreamInit> stream;
    if (FAILED(self()->QueryInterface(IID_IPersistStreamInit, stream.putVoid()))) return E_FAIL;
    return stream->InitNew();
  }
  HRESULT Load(IStorage* pStg) override {
    return saved(LoadObjectStorage(self(), pStg));
  }
  HRESULT Save(IStorage* pStgSave, bool) override {
    return saved(SaveObjectStorage(self(), Base::compoundState(), pStgSave));
  }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override {
    if (!pszFileName) return E_POINTER;
    std::string* const name = Base::storageName();
    if (!name) return E_OUTOFMEMORY;
    return saved(LoadCompoundFile(self(), Base::compoundState(), *name, pszFileName, dwMode));
  }
  HRESULT Save(LPCOLESTR pszFileName, bool) override {
    if (!pszFileName) return E_POINTER;
    std::string* const name = Base::storageName();
    if (!name) return E_OUTOFMEMORY;
    return saved(SaveCompoundFile(self(), Base::compoundState(), *name, pszFileName));
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

private:
  IUnknown* self() { return this->controllingUnknown(); }
  // A save or load that went through whole leaves the object unchanged.
  HRESULT saved(HRESULT hr) {
    if (hr == S_OK) Base::markSaved();
    return hr;
  }
};

}  // namespace brevic
