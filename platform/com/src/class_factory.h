#pragma once

#include "com/object.h"
#include "com/registry.h"

namespace com::detail {

// The class object of one class: creates its instances with its function.
class ClassFactory final : public Object<IClassFactory> {
public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    return create_(outer, riid, ppv);
  }
  HRESULT LockServer(bool) override { return S_OK; }

private:
  CreateFunction create_;
};

}  // namespace com::detail
