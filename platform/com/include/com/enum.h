#pragma once

#include <vector>

#include "com/com_variant.h"
#include "com/enumerator.h"
#include "com/unknown.h"

// Walks a collection's elements as variants (what `_NewEnum` hands out).
struct IEnumVARIANT : IUnknown {
  static constexpr IID iid = com::guid("00020404-0000-0000-C000-000000000046");
  using Base = IUnknown;
  // Copies up to `celt` elements into rgVar (the receiver clears them);
  // S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;

protected:
  ~IEnumVARIANT() = default;
};

inline constexpr const IID& IID_IEnumVARIANT = IEnumVARIANT::iid;

namespace com {

struct VariantEnumTraits {
  using Interface = IEnumVARIANT;
  using Item = VARIANT;
  using Stored = ComVariant;
  static void copyOut(const ComVariant& from, VARIANT* to) {
    VariantInit(to);
    VariantCopy(to, &from);
  }
};

// An enumerator over a snapshot of values.
inline ComPtr<IEnumVARIANT> makeVariantEnumerator(std::vector<ComVariant> items) {
  return makeEnumerator<VariantEnumTraits>(std::move(items));
}

}  // namespace com
