#pragma once

#include <string>

#include "CompoundPersistence.h"
#include "XmlPersistence.h"
#include "com/error.h"
#include "com/storage.h"

namespace brevic {

// The standard persistence interfaces of records and collections on top of
// their object base `Base`, which lists IPersistStreamInit, IPersistStorage
// and IPersistFile and offers the class's `compoundState()`. A stream holds
// the XML form; a file is a compound file.
template <class Base>
class PersistInterfaces : public Base {
public:
  HRESULT GetClassID(CLSID* pClassID) override {
    if (!pClassID) return E_POINTER;
    *pClassID = Base::compoundState().clsid;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }

  HRESULT Load(IStream* pStm) override {
    if (!pStm) return E_POINTER;
    return com::guarded([&] { return LoadXmlStream(self(), pStm); });
  }
  HRESULT Save(IStream* pStm, bool) override {
    if (!pStm) return E_POINTER;
    return com::guarded([&] { return SaveXmlStream(self(), pStm); });
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT InitNew() override { return S_OK; }

  HRESULT InitNew(IStorage*) override { return S_OK; }
  HRESULT Load(IStorage* pStg) override { return LoadObjectStorage(self(), pStg); }
  HRESULT Save(IStorage* pStgSave, bool) override { return SaveObjectStorage(self(), pStgSave); }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override {
    if (!pszFileName) return E_POINTER;
    return LoadCompoundFile(self(), Base::compoundState(), stgName_, pszFileName, dwMode);
  }
  HRESULT Save(LPCOLESTR pszFileName, bool) override {
    if (!pszFileName) return E_POINTER;
    return SaveCompoundFile(self(), Base::compoundState(), stgName_, pszFileName);
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

private:
  IUnknown* self() { return this->controllingUnknown(); }

  // The key under which the object was last saved or loaded.
  std::string stgName_;
};

}  // namespace brevic
