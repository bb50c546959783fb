#pragma once

#include <cstdint>

#include "com/hresult.h"
#include "com/types.h"
#include "com/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// A multi-dimensional array of automation values. Elements lie with the first
// dimension varying fastest. `rgsabound` holds one bound per dimension in
// dimension order (rgsabound[0] is dimension 1). Created and destroyed only by
// the SafeArray* functions; the fields are for reading.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  VARTYPE vt;
  SAFEARRAYBOUND* rgsabound;
};

using LPSAFEARRAY = SAFEARRAY*;

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
// VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_ERROR, VT_BSTR,
// VT_VARIANT, VT_UNKNOWN, VT_DISPATCH. Elements start zeroed (empty variants,
// null strings and pointers). Null for another type, no dimensions, or when
// memory is out.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
// One dimension of `cElements` elements from `lLbound`.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the elements and the array; DISP_E_ARRAYISLOCKED while locked (nothing
// freed). Null is allowed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
// A deep copy (strings and variants duplicated, interfaces AddRef'd) with the
// same bounds; *ppsaOut is null on failure. A null source gives a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

// A lock keeps pvData valid and the array from being destroyed or resized;
// every lock is released by exactly one unlock.
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);  // E_UNEXPECTED when not locked
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// Bounds of dimension nDim, counted from 1; DISP_E_BADINDEX for another number.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);

// Element at the indexes (one per dimension, dimension 1 first); out of bounds
// gives DISP_E_BADINDEX. Get copies the element out: `pv` points to storage of
// the element type, and receives a new BSTR, a copied VARIANT (initialised by
// the caller or not: it is overwritten, not cleared) or an AddRef'd pointer.
// Put copies in and frees what the element held; for VT_BSTR, VT_UNKNOWN and
// VT_DISPATCH `pv` is the string or interface pointer itself, for every other
// type a pointer to the value.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
// Address of the element at the indexes inside the data.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData);

// New bounds for the last dimension (the one that varies slowest): elements
// beyond a shrunk bound are freed, elements of a grown bound start zeroed, and
// the others keep their indexes. DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew);
