#pragma once

#include <type_traits>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/types.h"

// Every interface derives from IUnknown. Each interface names its identifier
// (`iid`) and its direct base interface (`Base`), which lets the helpers of
// com/object.h answer QueryInterface for the whole chain and lets ComPtr ask
// for the right interface.
//
// Reference rule: a method that hands out an interface pointer (an out
// parameter) AddRefs it, and the receiver Releases it; an [in] pointer is
// borrowed for the call and AddRef'd by the callee when it keeps it.
struct IUnknown {
  static constexpr IID iid = com::guid("00000000-0000-0000-C000-000000000046");
  using Base = void;

  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::iid;

using LPUNKNOWN = IUnknown*;

namespace com {

// The identifier of interface I (what __uuidof gives elsewhere).
template <class I>
constexpr const IID& uuidof() {
  return I::iid;
}

// True when `riid` names I or one of the interfaces I derives from.
template <class I>
constexpr bool interfaceMatches(REFIID riid) {
  if (riid == I::iid) return true;
  if constexpr (std::is_void_v<typename I::Base>)
    return false;
  else
    return interfaceMatches<typename I::Base>(riid);
}

}  // namespace com
