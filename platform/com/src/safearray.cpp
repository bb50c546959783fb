/*
 * Implements safe arrays: typed blocks of elements with one or more bounded dimensions. The header
 * and its bounds share one allocation and the elements have another, zeroed at creation so that
 * each unset element is a null pointer, an empty VARIANT or 0. The array owns its strings,
 * variants and interface references: elements are copied in and out by copyElement and released by
 * freeElements, both choosing by the array's vt. While the lock count is above zero, the array
 * can't be destroyed or resized.
 */
#include "com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/dispatch.h"
#include "variant_types.h"

namespace {

// A size of 0 marks a type that arrays can't hold, and SafeArrayCreate refuses it. A new type that
// owns something also needs a case in featuresOf, freeElements and copyElement.
ULONG elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
  }
}

// Number of elements of the bounds; false when the product overflows what one
// allocation can hold.
bool countElements(const SAFEARRAYBOUND* bounds, UINT cDims, ULONG size, std::size_t& count) {
  count = 1;
  for (UINT d = 0; d < cDims; ++d) {
    const std::size_t n = bounds[d].cElements;
    // Dividing instead of multiplying keeps the test itself from overflowing; it holds when count
    // * n * size would exceed size_t. An empty dimension skips the division by zero and makes the
    // count 0.
    if (n != 0 && count > std::numeric_limits<std::size_t>::max() / size / n) return false;
    count *= n;
  }
  return true;
}

std::size_t elementCount(const SAFEARRAY* psa) {
  std::size_t count = 0;
  // The result can be ignored, because create and redim accept only bounds that passed this check.
  countElements(psa->rgsabound, psa->cDims, psa->cbElements, count);
  return count;
}

void* elementAt(const SAFEARRAY* psa, std::size_t index) {
  return static_cast<char*>(psa->pvData) + index * psa->cbElements;
}

// Releases the elements from `first` up to but not including `last`, then zeroes them, so that a
// slot can be reused or released again without freeing anything twice.
void freeElements(SAFEARRAY* psa, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    void* element = elementAt(psa, i);
    switch (psa->vt) {
      case VT_BSTR: SysFreeString(*static_cast<BSTR*>(element)); break;
      case VT_VARIANT: VariantClear(static_cast<VARIANT*>(element)); break;
      case VT_UNKNOWN:
        if (auto* unknown = *static_cast<IUnknown**>(element)) unknown->Release();
        break;
      case VT_DISPATCH:
        if (auto* dispatch = *static_cast<IDispatch**>(element)) dispatch->Release();
        break;
      default: break;
    }
  }
  std::memset(elementAt(psa, first), 0, (last - first) * psa->cbElements);
}

// Copies one element of the array's type from `from` into the zeroed `to`.
HRESULT copyElement(VARTYPE vt, ULONG size, const void* from, void* to) {
  switch (vt) {
    case VT_BSTR: {
      BSTR text = *static_cast<const BSTR*>(from);
      if (!text) return S_OK;
      // Copied by its stored length, so characters after an embedded null survive.
      BSTR copy = SysAllocStringLen(text, SysStringLen(text));
      if (!copy) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(to) = copy;
      return S_OK;
    }
    case VT_VARIANT:
      // VariantCopy clears its destination first, which is why `to` must arrive zeroed.
      return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
    case VT_UNKNOWN:
      // Both copies of the pointer will be released one day, so the new one needs its own
      // reference before the memcpy below.
      if (auto* unknown = *static_cast<IUnknown* const*>(from)) unknown->AddRef();
      break;
    case VT_DISPATCH:
      if (auto* dispatch = *static_cast<IDispatch* const*>(from)) dispatch->AddRef();
      break;
    default: break;
  }
  std::memcpy(to, from, size);
  return S_OK;
}

// Turns one index per dimension into a position in the element block, the first dimension varying
// fastest. With 3 elements from 0 and 4 from 1, the indices {2, 3} have offsets 2 and 2, giving 2
// + 2 * 3 = 8.
HRESULT flatIndex(const SAFEARRAY* psa, const LONG* rgIndices, std::size_t& index) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  index = 0;
  std::size_t stride = 1;
  for (UINT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& bound = psa->rgsabound[d];
    // Taken in 64 bits, since an index minus a negative lower bound can exceed a LONG.
    const int64_t offset = int64_t{rgIndices[d]} - bound.lLbound;
    if (offset < 0 || offset >= int64_t{bound.cElements}) return DISP_E_BADINDEX;
    index += static_cast<std::size_t>(offset) * stride;
    stride *= bound.cElements;
  }
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  const ULONG size = elementSize(vt);
  // cDims is stored in a USHORT, so a larger count would be cut off.
  if (size == 0 || cDims == 0 || cDims > std::numeric_limits<USHORT>::max() || !rgsabound)
    return nullptr;
  std::size_t count = 0;
  if (!countElements(rgsabound, cDims, size, count)) return nullptr;
  auto* psa = static_cast<SAFEARRAY*>(
      std::malloc(sizeof(SAFEARRAY) + std::size_t{cDims} * sizeof(SAFEARRAYBOUND)));
  if (!psa) return nullptr;
  // At least one element's room, so that locked data is never a null pointer.
  void* data = std::calloc(count ? count : 1, size);
  if (!data) {
    std::free(psa);
    return nullptr;
  }
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = featuresOf(vt);
  psa->cbElements = size;
  psa->cLocks = 0;
  psa->pvData = data;
  psa->vt = vt;
  // The bounds lie right behind the header, so freeing psa frees them too. They keep the caller's
  // order: dimension 1 is entry 0.
  psa->rgsabound = reinterpret_cast<SAFEARRAYBOUND*>(psa + 1);
  std::memcpy(psa->rgsabound, rgsabound, std::size_t{cDims} * sizeof(SAFEARRAYBOUND));
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  // Destroying null succeeds, so cleanup code needs no test.
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  freeElements(psa, 0, elementCount(psa));
  std::free(psa->pvData);
  std::free(psa);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  // Copying no array succeeds and yields none.
  if (!psa) return S_OK;
  // The copy starts unlocked, whatever the lock count of the source.
  SAFEARRAY* copy = SafeArrayCreate(psa->vt, psa->cDims, psa->rgsabound);
  if (!copy) return E_OUTOFMEMORY;
  const std::size_t count = elementCount(psa);
  for (std::size_t i = 0; i < count; ++i) {
    const HRESULT hr = copyElement(psa->vt, psa->cbElements, elementAt(psa, i), elementAt(copy, i));
    if (FAILED(hr)) {
      // Elements not yet copied are still zero, so this releases just those already made.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Wrapping to 0 would make a locked array look free to destroy.
  if (psa->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // An unlock without a lock is refused, as the count would wrap to its maximum and block destroy
  // and redim.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

// Each success adds a lock and must be matched by SafeArrayUnaccessData; on failure there is no
// lock to undo.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(psa);
  *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = psa->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  // Dimensions are numbered from 1 here.
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[nDim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // The bound is inclusive: 4 elements from 1 end at 4, and an empty dimension from 0 gives -1.
  const SAFEARRAYBOUND& bound = psa->rgsabound[nDim - 1];
  *plUbound = static_cast<LONG>(int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

// Gives the address inside the array, without a copy or a lock. A redim may move the block, so
// hold a lock while using the pointer.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData) {
  if (!ppvData) return E_INVALIDARG;
  std::size_t index = 0;
  const HRESULT hr = flatIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  *ppvData = elementAt(psa, index);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (!pv) return E_INVALIDARG;
  std::size_t index = 0;
  const HRESULT hr = flatIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  // copyElement needs a zeroed target. Whatever `pv` held is overwritten without being released,
  // and the caller owns the copy it receives.
  std::memset(pv, 0, psa->cbElements);
  return copyElement(psa->vt, psa->cbElements, elementAt(psa, index), pv);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv) {
  std::size_t index = 0;
  HRESULT hr = flatIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  void* element = elementAt(psa, index);
  // For strings and interfaces `pv` is the pointer value itself, so its own address is what
  // copyElement reads, and null is a valid element. For the other types `pv` points to the value
  // and must not be null.
  const bool passedByValue = psa->vt == VT_BSTR || psa->vt == VT_UNKNOWN || psa->vt == VT_DISPATCH;
  if (!pv && !passedByValue) return E_INVALIDARG;
  // Copy first, then free the old element: `pv` may be the element itself.
  alignas(VARIANT) unsigned char copy[sizeof(VARIANT)] = {};
  hr = copyElement(psa->vt, psa->cbElements, passedByValue ? static_cast<const void*>(&pv) : pv,
                   copy);
  // The old element is still in place if the copy failed.
  if (FAILED(hr)) return hr;
  freeElements(psa, index, index + 1);
  // A plain byte copy moves ownership from the buffer into the array; nothing is to be released
  // from `copy` afterwards.
  std::memcpy(element, copy, psa->cbElements);
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // Only the last dimension can change. It varies slowest, so the elements that remain keep their
  // positions: going from 3x4 to 3x5 adds elements 12 to 14 behind the old ones.
  SAFEARRAYBOUND& last = psa->rgsabound[psa->cDims - 1];
  const SAFEARRAYBOUND old = last;
  const std::size_t oldCount = elementCount(psa);
  // The new bound is put in place before counting, so each failure below has to restore the old
  // one.
  last = *psaboundNew;
  std::size_t newCount = 0;
  if (!countElements(psa->rgsabound, psa->cDims, psa->cbElements, newCount)) {
    last = old;
    return E_OUTOFMEMORY;
  }
  if (newCount < oldCount) {
    // The surplus elements are released but the block keeps its size, so this path can't fail and
    // pvData stays non-null even at 0 elements.
    freeElements(psa, newCount, oldCount);
  } else if (newCount > oldCount) {
    void* data = std::realloc(psa->pvData, newCount * psa->cbElements);
    if (!data) {
      last = old;
      return E_OUTOFMEMORY;
    }
    psa->pvData = data;
    // realloc leaves the added bytes undefined, and later releases would take them for live
    // pointers.
    std::memset(elementAt(psa, oldCount), 0, (newCount - oldCount) * psa->cbElements);
  }
  return S_OK;
}
