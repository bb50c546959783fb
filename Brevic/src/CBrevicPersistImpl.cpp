#include "CBrevicPersistImpl.h"

namespace brevic {

template <class I>
HRESULT CBrevicPersistImpl<I>::get_Info(VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  VariantInit(pVal);
  return VariantCopy(pVal, &info_);
}

template <class I>
HRESULT CBrevicPersistImpl<I>::put_Info(VARIANT newVal) {
  com::ComVariant copy;
  const HRESULT hr = VariantCopyInd(&copy, &newVal);
  if (FAILED(hr)) return hr;
  info_ = std::move(copy);
  return hr;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::get_Node(VARIANT* pVal) {
  if (pVal) VariantInit(pVal);
  return E_NOTIMPL;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::put_Node(VARIANT) {
  return E_NOTIMPL;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::SaveAs(BSTR) {
  return E_NOTIMPL;
}

template <class I>
HRESULT CBrevicPersistImpl<I>::LoadFrom(BSTR, VARIANT*) {
  return E_NOTIMPL;
}

template class CBrevicPersistImpl<IBrevic>;
template class CBrevicPersistImpl<IBrevics>;

}  // namespace brevic
