#include "CBrevicPersistImpl.h"

namespace brevic {

HRESULT CBrevicPersistImpl::getInfo(VARIANT* pVal) const {
  if (!pVal) return E_POINTER;
  VariantInit(pVal);
  return VariantCopy(pVal, &info_);
}

HRESULT CBrevicPersistImpl::putInfo(const VARIANT& value) {
  com::ComVariant copy;
  const HRESULT hr = VariantCopyInd(&copy, &value);
  if (FAILED(hr)) return hr;
  info_ = std::move(copy);
  return hr;
}

HRESULT CBrevicPersistImpl::getNode(VARIANT* pVal) const {
  if (pVal) VariantInit(pVal);
  return E_NOTIMPL;
}

HRESULT CBrevicPersistImpl::putNode(const VARIANT&) { return E_NOTIMPL; }

HRESULT CBrevicPersistImpl::saveAs(BSTR) { return E_NOTIMPL; }

HRESULT CBrevicPersistImpl::loadFrom(BSTR, VARIANT*) { return E_NOTIMPL; }

}  // namespace brevic
