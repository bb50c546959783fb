#pragma once

#include <cstdint>

#include "com/bstr.h"
#include "com/hresult.h"
#include "com/types.h"
#include "com/unknown.h"

struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// Flags of VariantChangeType.
inline constexpr uint16_t VARIANT_NOVALUEPROP = 0x01;  // no default-member call on objects
inline constexpr uint16_t VARIANT_ALPHABOOL = 0x02;    // booleans as "True"/"False"

// A tagged value. `vt` says which member is valid; VT_BYREF values point into
// memory the variant does not own; VT_ARRAY values own a SAFEARRAY whose
// elements have the type vt & VT_TYPEMASK.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t llVal;
    uint64_t ullVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    int8_t* pcVal;
    uint8_t* pbVal;
    int16_t* piVal;
    uint16_t* puiVal;
    int32_t* plVal;
    uint32_t* pulVal;
    int32_t* pintVal;
    uint32_t* puintVal;
    int64_t* pllVal;
    uint64_t* pullVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
  };
};

using VARIANTARG = VARIANT;

// Makes a variant VT_EMPTY without looking at what it held.
void VariantInit(VARIANT* v);
// Frees what the variant owns (string, array, interface reference) and makes it
// VT_EMPTY; DISP_E_BADVARTYPE for a type this layer does not know (nothing freed).
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then copies `src` deeply: strings and arrays are duplicated and
// interfaces AddRef'd; a VT_BYREF value is copied as the same reference.
// `dest` may equal `src`. On failure `dest` is left VT_EMPTY.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Converts `src` (a VT_BYREF value is read through) into type `vt` in `dest`,
// which may equal `src`; on failure `dest` is unchanged.
// - Numbers, VT_BOOL (-1 or 0), VT_CY and VT_DATE convert into one another;
//   reals round half to even into integers; a value outside the target's range
//   (NaN included) gives DISP_E_OVERFLOW.
// - Text is read and written in the C locale whatever the user's locale:
//   numbers as an optional sign, digits with "." and an optional exponent
//   (shortest exact form when written), booleans also as "True"/"False" (written
//   as "-1"/"0", or "True"/"False" with VARIANT_ALPHABOOL), dates as ISO
//   "YYYY-MM-DD[ HH:MM[:SS]]" or "HH:MM[:SS]". Other text gives
//   DISP_E_TYPEMISMATCH.
// - VT_EMPTY becomes 0, "", false or VT_NULL; VT_NULL, VT_ERROR and arrays convert
//   only to their own type and to VT_EMPTY (else DISP_E_TYPEMISMATCH).
// - VT_UNKNOWN and VT_DISPATCH convert into each other by QueryInterface; where
//   a plain value is wanted, a VT_DISPATCH object stands for the value of its
//   default member (DISPID 0), unless VARIANT_NOVALUEPROP is given.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);
// The same; the locale is accepted for callers written against it and ignored.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, uint16_t flags,
                            VARTYPE vt);

namespace com {

// The variant that stands for an argument that was not given.
VARIANT missingArgument();
// True for VT_ERROR, which stands for an omitted optional argument.
inline bool isMissing(const VARIANT& v) { return v.vt == VT_ERROR; }

}  // namespace com
