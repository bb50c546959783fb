#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/com_variant.h"
#include "com/dispatch.h"
#include "com/ptr.h"

// Late binding for dual interfaces. An interface lists its members once, with
// their DISPIDs and names, in a DispatchTable:
//
//   const com::DispatchTable& IBrevic::dispatchTable() {
//     static const com::DispatchTable table{
//         com::get<&IBrevic::get_Field>(0, "Field"),
//         com::put<&IBrevic::put_Field>(0, "Field"),
//         com::function<&IBrevic::ExistsField>(1, "ExistsField"),
//         com::method<&IBrevic::diag>(10, "diag", {.optional = 1, .defaults = {int16_t{0}}}),
//     };
//     return table;
//   }
//
// and a server class implements IDispatch for it by listing
// com::DispatchImpl<IBrevic> among its interfaces (com/object.h). Arguments
// are converted to the parameter types with VariantChangeType: integers,
// floating point, BSTR, VARIANT (lent, not copied), VARIANT* (the caller's
// variant when passed by reference, else a copy) and interface pointers
// (asked for with QueryInterface). A `get` or `function` hands its last
// parameter back as the call's result: VT_I4 for LONG, VT_I2 for SHORT (and
// VARIANT_BOOL), VT_R8 for double (and DATE), VT_BSTR, the VARIANT itself, and
// VT_DISPATCH or VT_UNKNOWN for interfaces. A `put` or `putRef` takes the new
// value as its last parameter.
namespace com {

enum class MemberKind { Method, Function, Get, Put, PutRef };

// The trailing parameters (before a put's value) that a caller may omit, and
// the values that stand in for them, aligned to the last ones. An omitted
// VARIANT parameter without a default receives VT_ERROR (DISP_E_PARAMNOTFOUND);
// an omitted typed parameter without one fails with DISP_E_PARAMNOTOPTIONAL.
struct MemberOptions {
  int optional = 0;
  std::vector<ComVariant> defaults = {};
};

// The arguments of one call in parameter order; null for an omitted one.
struct CallArguments {
  std::vector<const VARIANT*> values;
  std::optional<std::size_t> failedSlot;  // set when an argument does not convert
};

using MemberInvoker = HRESULT (*)(void* self, CallArguments& args, VARIANT* result);

struct DispatchMember {
  DISPID id;
  std::u16string name;
  MemberKind kind;
  MemberInvoker invoke;
  std::size_t parameterCount;  // without the result, with a put's value
  MemberOptions options;
};

class DispatchTable {
public:
  DispatchTable(std::initializer_list<DispatchMember> members);

  // The DISPID of a member name (ASCII case ignored); further names are
  // parameter names, which this table does not know (DISPID_UNKNOWN).
  HRESULT idsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  // Calls a member of `self` (the interface the table describes). A member that
  // fails is reported as DISP_E_EXCEPTION with its code and error information
  // in `excepInfo` when one is given, else by its own HRESULT.
  HRESULT invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) const;

private:
  const DispatchMember* find(DISPID id, WORD flags) const;
  std::vector<DispatchMember> members_;
};

// IDispatch for interface I, which declares
// `static const com::DispatchTable& dispatchTable();`.
template <class I>
class DispatchImpl : public WithoutTypeInfo<I> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return I::dispatchTable().idsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return I::dispatchTable().invoke(static_cast<I*>(this), id, flags, params, result, excepInfo,
                                     argErr);
  }
};

namespace detail {

template <class Method>
struct Signature;
template <class I, class... P>
struct Signature<HRESULT (I::*)(P...)> {
  using Interface = I;
  using Parameters = std::tuple<P...>;
  static constexpr std::size_t count = sizeof...(P);
};

template <class T>
constexpr VARTYPE scalarType() {
  if constexpr (std::is_same_v<T, int32_t>) return VT_I4;
  else if constexpr (std::is_same_v<T, uint32_t>) return VT_UI4;
  else if constexpr (std::is_same_v<T, int16_t>) return VT_I2;
  else if constexpr (std::is_same_v<T, uint16_t>) return VT_UI2;
  else if constexpr (std::is_same_v<T, int8_t>) return VT_I1;
  else if constexpr (std::is_same_v<T, uint8_t>) return VT_UI1;
  else if constexpr (std::is_same_v<T, int64_t>) return VT_I8;
  else if constexpr (std::is_same_v<T, uint64_t>) return VT_UI8;
  else if constexpr (std::is_same_v<T, double>) return VT_R8;
  else if constexpr (std::is_same_v<T, float>) return VT_R4;
  else static_assert(sizeof(T) == 0, "parameter type without an automation type");
}

template <class T>
T scalarValue(const VARIANT& v) {
  T value{};
  std::memcpy(&value, &v.bVal, sizeof value);  // every scalar starts the union
  return value;
}

template <class T>
constexpr bool isInterfacePointer = false;
template <class I>
constexpr bool isInterfacePointer<I*> = std::is_base_of_v<IUnknown, I>;

// A resolved argument: the caller's variant, a default, or null when omitted.
const VARIANT& missingValue();
const VARIANT& referredValue(const VARIANT& v);  // the value behind VT_BYREF|VT_VARIANT
HRESULT objectOf(const VARIANT& v, IUnknown** object);  // borrowed pointer of an object value

template <class T, class = void>
struct Argument;

template <class T>
struct Argument<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  T value{};
  HRESULT load(const VARIANT* given) {
    if (!given) return DISP_E_PARAMNOTOPTIONAL;
    ComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, given, 0, scalarType<T>());
    if (SUCCEEDED(hr)) value = scalarValue<T>(converted);
    return hr;
  }
  T get() const { return value; }
};

template <>
struct Argument<BSTR> {
  BSTR value = nullptr;
  ComVariant converted;
  HRESULT load(const VARIANT* given) {
    if (!given) return DISP_E_PARAMNOTOPTIONAL;
    const VARIANT& v = referredValue(*given);
    if (v.vt == VT_BSTR) return value = v.bstrVal, S_OK;
    if (v.vt == (VT_BSTR | VT_BYREF)) return value = *v.pbstrVal, S_OK;
    const HRESULT hr = VariantChangeType(&converted, &v, 0, VT_BSTR);
    if (SUCCEEDED(hr)) value = converted.bstrVal;
    return hr;
  }
  BSTR get() const { return value; }
};

template <>
struct Argument<VARIANT> {
  VARIANT value{};
  HRESULT load(const VARIANT* given) {
    value = given ? referredValue(*given) : missingValue();
    return S_OK;
  }
  VARIANT get() const { return value; }
};

template <>
struct Argument<VARIANT*> {
  VARIANT* value = nullptr;
  ComVariant local;
  HRESULT load(const VARIANT* given) {
    if (given && given->vt == (VT_VARIANT | VT_BYREF)) return value = given->pvarVal, S_OK;
    local = ComVariant(given ? *given : missingValue());
    value = &local;
    return S_OK;
  }
  VARIANT* get() const { return value; }
};

template <class I>
struct Argument<I*, std::enable_if_t<std::is_base_of_v<IUnknown, I>>> {
  ComPtr<I> value;
  HRESULT load(const VARIANT* given) {
    if (!given) return DISP_E_PARAMNOTOPTIONAL;
    IUnknown* object = nullptr;
    const HRESULT hr = objectOf(referredValue(*given), &object);
    if (FAILED(hr) || !object) return hr;
    if constexpr (std::is_same_v<I, IUnknown>) {
      value = object;
      return S_OK;
    } else {
      return SUCCEEDED(object->QueryInterface(I::iid, value.putVoid())) ? S_OK : DISP_E_TYPEMISMATCH;
    }
  }
  I* get() const { return value.get(); }
};

// The [out,retval] slot of a member and its hand-over into the call's result.
template <class R>
struct Result {
  R value{};
  R* slot() { return &value; }
  void store(VARIANT* out) {
    if (!out) return;
    out->vt = scalarType<R>();
    std::memcpy(&out->bVal, &value, sizeof value);
  }
};

template <>
struct Result<BSTR> {
  BSTR value = nullptr;
  ~Result() { SysFreeString(value); }
  BSTR* slot() { return &value; }
  void store(VARIANT* out) {
    if (!out) return;
    out->vt = VT_BSTR;
    out->bstrVal = std::exchange(value, nullptr);
  }
};

template <>
struct Result<VARIANT> {
  ComVariant value;
  VARIANT* slot() { return &value; }
  void store(VARIANT* out) {
    if (out) *out = value.detach();
  }
};

template <class I>
struct Result<I*> {
  ComPtr<I> value;
  I** slot() { return value.put(); }
  void store(VARIANT* out) {
    if (!out) return;
    if constexpr (std::is_base_of_v<IDispatch, I>) {
      out->vt = VT_DISPATCH;
      out->pdispVal = value.detach();
    } else {
      out->vt = VT_UNKNOWN;
      out->punkVal = value.detach();
    }
  }
};

template <auto Method, bool WithResult, std::size_t... N>
HRESULT callMember(void* self, CallArguments& args, VARIANT* result, std::index_sequence<N...>) {
  using Sig = Signature<decltype(Method)>;
  std::tuple<Argument<std::tuple_element_t<N, typename Sig::Parameters>>...> arguments;
  HRESULT hr = S_OK;
  auto load = [&]<std::size_t K>() {
    hr = std::get<K>(arguments).load(args.values[K]);
    if (FAILED(hr)) args.failedSlot = K;
    return SUCCEEDED(hr);
  };
  (void)load;  // unused by members without arguments
  if (!(load.template operator()<N>() && ...)) return hr;
  auto* object = static_cast<typename Sig::Interface*>(self);
  if constexpr (WithResult) {
    using Out = std::tuple_element_t<Sig::count - 1, typename Sig::Parameters>;
    Result<std::remove_pointer_t<Out>> out;
    hr = (object->*Method)(std::get<N>(arguments).get()..., out.slot());
    if (SUCCEEDED(hr)) out.store(result);
  } else {
    hr = (object->*Method)(std::get<N>(arguments).get()...);
  }
  return hr;
}

template <auto Method, bool WithResult>
HRESULT invokeMember(void* self, CallArguments& args, VARIANT* result) {
  constexpr std::size_t inputs = Signature<decltype(Method)>::count - (WithResult ? 1 : 0);
  return callMember<Method, WithResult>(self, args, result, std::make_index_sequence<inputs>());
}

template <auto Method, bool WithResult>
DispatchMember makeMember(DISPID id, std::string_view name, MemberKind kind,
                          MemberOptions options) {
  constexpr std::size_t inputs = Signature<decltype(Method)>::count - (WithResult ? 1 : 0);
  return DispatchMember{id, toUtf16(name), kind, &invokeMember<Method, WithResult>, inputs,
                        std::move(options)};
}

}  // namespace detail

// A method without result.
template <auto Method>
DispatchMember method(DISPID id, std::string_view name, MemberOptions options = {}) {
  return detail::makeMember<Method, false>(id, name, MemberKind::Method, std::move(options));
}
// A method whose last parameter is its [out,retval] result.
template <auto Method>
DispatchMember function(DISPID id, std::string_view name, MemberOptions options = {}) {
  return detail::makeMember<Method, true>(id, name, MemberKind::Function, std::move(options));
}
template <auto Method>
DispatchMember get(DISPID id, std::string_view name, MemberOptions options = {}) {
  return detail::makeMember<Method, true>(id, name, MemberKind::Get, std::move(options));
}
template <auto Method>
DispatchMember put(DISPID id, std::string_view name, MemberOptions options = {}) {
  return detail::makeMember<Method, false>(id, name, MemberKind::Put, std::move(options));
}
template <auto Method>
DispatchMember putRef(DISPID id, std::string_view name, MemberOptions options = {}) {
  return detail::makeMember<Method, false>(id, name, MemberKind::PutRef, std::move(options));
}

}  // namespace com
