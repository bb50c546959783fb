/*
 * Implements the ordered collection over a list that holds both the elements and the single
 * enumeration cursor. Enumeration, Reset and Skip move that cursor, while access by index, Values
 * and CommonKeys leave it alone. Elements are kept as IDispatch and asked for the record interface
 * when needed, so members that work on records pass over null and foreign elements. Members that
 * add, insert or remove elements mark the collection as changed once they succeed.
 */
#include "CBrevics.h"

#include <vector>

#include "Diag.h"
#include "KeyArray.h"
#include "VariantArgs.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/safearray.h"
#include "shared/util_trace.h"

namespace brevic {
namespace {

// Takes the strings out of a key array that a record handed back.
std::vector<com::ComBSTR> takeKeys(VARIANT& keyArray) {
  std::vector<com::ComBSTR> keys;
  if (keyArray.vt != (VT_ARRAY | VT_VARIANT) || SafeArrayGetDim(keyArray.parray) != 1) return keys;
  // These bounds describe an empty array, so the loop does nothing should a bound not be readable.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(keyArray.parray, 1, &lower);
  SafeArrayGetUBound(keyArray.parray, 1, &upper);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(keyArray.parray, &data))) return keys;
  auto* elements = static_cast<VARIANT*>(data);
  // The data starts at the lower bound, so indexing runs from 0: bounds 1 to 3 visit elements 0, 1
  // and 2.
  for (LONG i = 0; i <= upper - lower; ++i) {
    if (elements[i].vt != VT_BSTR) continue;
    keys.push_back(com::ComBSTR::attach(elements[i].bstrVal));
    // The string now belongs to `keys`; marking the element empty keeps the array from freeing it
    // a second time.
    elements[i].vt = VT_EMPTY;
  }
  SafeArrayUnaccessData(keyArray.parray);
  return keys;
}

}  // namespace

com::ComPtr<IBrevic> CBrevics::recordAt(std::size_t index) const {
  return items_.at(index).as<IBrevic>();
}

HRESULT CBrevics::get__NewEnum(IUnknown** pVal) {
  if (!pVal) return E_POINTER;
  // Rewinds the only cursor, since the enumerator handed out is this very object.
  items_.reset();
  *pVal = controllingUnknown();
  (*pVal)->AddRef();
  return S_OK;
}

HRESULT CBrevics::Item(LONG index, IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = nullptr;
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
  const com::ComPtr<IDispatch>& item = items_.at(static_cast<std::size_t>(index));
  if (!item) return E_INVALIDARG;
  return item->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

HRESULT CBrevics::get_Count(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(items_.size());
  return S_OK;
}

HRESULT CBrevics::Add(IDispatch* pNewVal) {
  return com::guarded([&] {
    // A null element is accepted and counts towards the size; Item refuses it and Next steps over
    // it.
    items_.append(com::ComPtr<IDispatch>(pNewVal));
    markChanged();
  });
}

HRESULT CBrevics::Remove(LONG index) {
  if (!items_.remove(index)) return E_INVALIDARG;
  markChanged();
  return S_OK;
}

HRESULT CBrevics::RemoveAll() {
  if (items_.size() == 0) return S_OK;
  items_.clear();
  markChanged();
  return S_OK;
}

HRESULT CBrevics::Reset() {
  items_.reset();
  return S_OK;
}

HRESULT CBrevics::Skip(ULONG celt) { return items_.skip(celt) ? S_OK : E_INVALIDARG; }

HRESULT CBrevics::Values(BSTR key, VARIANT* pVal) {
  if (!pVal) return E_INVALIDARG;
  VariantInit(pVal);
  return com::guarded([&] {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items_.size()));
    if (!array) return E_OUTOFMEMORY;
    com::ComVariant values;
    values.vt = VT_ARRAY | VT_VARIANT;
    // From here `values` owns the array and destroys it on every early return.
    values.parray = array;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return E_OUTOFMEMORY;
    auto* elements = static_cast<VARIANT*>(data);
    HRESULT hr = S_OK;
    for (std::size_t i = 0; i < items_.size() && SUCCEEDED(hr); ++i) {
      // An element that is no record leaves its slot VT_EMPTY, as the new array was zeroed; a
      // record without the key puts VT_ERROR there. Positions therefore match those of the
      // collection.
      if (const auto record = recordAt(i)) hr = record->get_Field(key, &elements[i]);
    }
    // Must come before `values` can go out of scope, because a locked array can't be destroyed.
    SafeArrayUnaccessData(array);
    if (FAILED(hr)) return E_OUTOFMEMORY;
    *pVal = values.detach();
    return S_OK;
  });
}

HRESULT CBrevics::CommonKeys(VARIANT* pVal) {
  if (!pVal) return E_INVALIDARG;
  VariantInit(pVal);
  return com::guarded([&] {
    std::size_t index = 0;
    com::ComPtr<IBrevic> first;
    while (index < items_.size() && !(first = recordAt(index))) ++index;
    // Also the answer for a collection that has elements but no record among them.
    if (!first) return S_FALSE;

    com::ComVariant firstKeys;
    HRESULT hr = first->Keys(&firstKeys);
    if (FAILED(hr)) return hr;
    std::vector<com::ComBSTR> candidates = takeKeys(firstKeys);
    for (++index; index < items_.size() && !candidates.empty(); ++index) {
      const auto record = recordAt(index);
      if (!record) continue;
      // Runs backwards so that erasing shifts only keys already checked. With a, b, c and a record
      // lacking b: c stays, b goes, a stays, leaving a, c in their order.
      for (std::size_t j = candidates.size(); j-- > 0;) {
        LONG exists = 0;
        hr = record->ExistsField(candidates[j], &exists);
        if (FAILED(hr)) return hr;
        if (!exists) candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
      }
    }
    std::vector<FieldKeyView> keys;
    keys.reserve(candidates.size());
    // `candidates` must stay alive and unchanged until the array is made, as it owns the key
    // strings.
    for (const auto& key : candidates) keys.push_back(keyOf(key));
    return makeKeyArray(keys, pVal);
  });
}


HRESULT CBrevics::diag(SHORT indent) {
  return com::guarded([&] {
    const DiagVisit visit(controllingUnknown());
    if (!visit.first()) return;
    if (info().vt != VT_EMPTY) TraceFormat(diagPrefix(indent) + "Brevic", "v", info());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const auto record = recordAt(i);
      if (!record) continue;
      record->diag(static_cast<SHORT>(indent + 1));
      TraceFormat("", "");
    }
  });
}

HRESULT CBrevics::Append(IBrevics* pNewVal) {
  if (!pNewVal) return E_POINTER;
  // The count is read once, so appending a collection to itself doubles it once.
  LONG count = 0;
  HRESULT hr = pNewVal->get_Count(&count);
  for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
    com::ComPtr<IDispatch> item;
    // A null element makes Item fail, which ends the call with that error; the elements before it
    // remain appended.
    hr = pNewVal->Item(i, item.put());
    if (SUCCEEDED(hr)) {
      const HRESULT added = Add(item.get());
      if (FAILED(added)) return added;
    }
  }
  return hr;
}

HRESULT CBrevics::Insert(IDispatch* pNewVal, LONG index) {
  return com::guarded([&] {
    // The list checks the position, so a refused index leaves the collection unmarked.
    if (!items_.insert(index, com::ComPtr<IDispatch>(pNewVal))) return E_INVALIDARG;
    markChanged();
    return S_OK;
  });
}

void CBrevics::forEachHeld(const std::function<void(IUnknown*)>& visit) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (const com::ComPtr<IDispatch>& item = items_.at(i)) visit(item.get());
}

HRESULT CBrevics::Variant(VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  setIdentity(controllingUnknown(), pVal);
  return S_OK;
}

HRESULT CBrevics::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (pCeltFetched) *pCeltFetched = 0;
  // Elements are handed out one per call; a request for more is refused before the cursor moves.
  if (celt > 1) return E_INVALIDARG;
  if (celt == 0) return S_OK;
  if (!rgVar) return E_POINTER;
  // Initialises without releasing, so the caller must have cleared the previous element.
  VariantInit(rgVar);
  // Null elements are skipped: with A, null, B the calls give A, then B, then S_FALSE.
  const com::ComPtr<IDispatch>* item = items_.next();
  while (item && !*item) item = items_.next();
  if (!item) return S_FALSE;
  rgVar->vt = VT_UNKNOWN;
  rgVar->punkVal = item->get();
  // The caller gets its own reference and releases it by clearing the variant.
  rgVar->punkVal->AddRef();
  if (pCeltFetched) *pCeltFetched = 1;
  return S_OK;
}

HRESULT CBrevics::Clone(IEnumVARIANT** ppEnum) {
  // The position lives in the collection itself, so there is no separate enumerator state to
  // duplicate.
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

}  // namespace brevic
