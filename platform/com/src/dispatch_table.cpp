/*
 * Serves late-bound calls from a list of member descriptions. A caller turns a name into an id
 * with idsOfNames(), then invoke() picks the member by id and call flags, lays the arguments out
 * in declaration order and runs the member's function on self. Omitted optional arguments are
 * filled from the defaults or passed as null pointers. A failure is reported through the return
 * code, argErr or excepInfo, depending on where it arose.
 */
#include "com/dispatch_table.h"

#include "com/error.h"
#include "com/errorinfo.h"

namespace com {
namespace detail {

const VARIANT& missingValue() {
  static const VARIANT missing = missingArgument();
  return missing;
}

// Unwraps one level of VT_VARIANT | VT_BYREF; with a null pvarVal the outer variant itself is
// returned.
const VARIANT& referredValue(const VARIANT& v) {
  return v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal ? *v.pvarVal : v;
}

// The pointer handed out is borrowed: no reference is added, so it is good only while the variant
// keeps the object. Empty and null variants count as a null object, not as a mismatch.
HRESULT objectOf(const VARIANT& v, IUnknown** object) {
  switch (v.vt) {
    case VT_EMPTY: case VT_NULL: *object = nullptr; return S_OK;
    case VT_UNKNOWN: *object = v.punkVal; return S_OK;
    case VT_DISPATCH: *object = v.pdispVal; return S_OK;
    case VT_UNKNOWN | VT_BYREF: *object = *v.ppunkVal; return S_OK;
    case VT_DISPATCH | VT_BYREF: *object = *v.ppdispVal; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace detail

namespace {

// An argument can be left out in two ways: no entry at all, or an explicit DISP_E_PARAMNOTFOUND
// marker that keeps its position.
bool isOmitted(const VARIANT* v) {
  return !v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

bool isPutKind(MemberKind kind) { return kind == MemberKind::Put || kind == MemberKind::PutRef; }

// Hands a member's failure to a caller that asked for exception details.
HRESULT toException(HRESULT hr, EXCEPINFO* excepInfo) {
  *excepInfo = EXCEPINFO{};
  // The member's own code travels in scode, because the return value becomes DISP_E_EXCEPTION.
  excepInfo->scode = hr;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) == S_OK) {
    info->GetSource(&excepInfo->bstrSource);
    info->GetDescription(&excepInfo->bstrDescription);
    info->GetHelpFile(&excepInfo->bstrHelpFile);
    info->GetHelpContext(&excepInfo->dwHelpContext);
  }
  if (!excepInfo->bstrDescription) excepInfo->bstrDescription = allocBstr(errorMessage(hr));
  return DISP_E_EXCEPTION;
}

}  // namespace

DispatchTable::DispatchTable(std::initializer_list<DispatchMember> members) : members_(members) {}

HRESULT DispatchTable::idsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  HRESULT hr = DISP_E_UNKNOWNNAME;
  ids[0] = DISPID_UNKNOWN;
  if (names[0])
    for (const DispatchMember& member : members_)
      if (equalsIgnoreAsciiCase(member.name, names[0])) {
        ids[0] = member.id;
        hr = S_OK;
        break;
      }
  // Names after the first would be argument names, which the table does not hold. Asking for one
  // makes the whole call fail, yet ids[0] keeps the member id if that was found.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

const DispatchMember* DispatchTable::find(DISPID id, WORD flags) const {
  // The outer loop runs over kinds, so the order of kinds beats the order of the table: for a
  // property get, a Get entry wins over a Function entry with the same id even if it is listed
  // later.
  auto first = [&](std::initializer_list<MemberKind> kinds) -> const DispatchMember* {
    for (MemberKind kind : kinds)
      for (const DispatchMember& member : members_)
        if (member.id == id && member.kind == kind) return &member;
    return nullptr;
  };
  if (flags & DISPATCH_PROPERTYPUT) return first({MemberKind::Put, MemberKind::PutRef});
  if (flags & DISPATCH_PROPERTYPUTREF) return first({MemberKind::PutRef, MemberKind::Put});
  if (flags & DISPATCH_METHOD)
    return first({MemberKind::Method, MemberKind::Function, MemberKind::Get});
  if (flags & DISPATCH_PROPERTYGET) return first({MemberKind::Get, MemberKind::Function});
  return nullptr;
}

HRESULT DispatchTable::invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const {
  static DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
  if (!params) params = &noArguments;
  if ((params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs) ||
      params->cNamedArgs > params->cArgs)
    return E_INVALIDARG;
  const DispatchMember* member = find(id, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;

  const bool isPut = isPutKind(member->kind);
  if (isPut) {
    if (params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTFOUND;
  } else if (params->cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }

  // Parameter slots in declaration order: the positional arguments come last
  // first in rgvarg, a put's value is rgvarg[0].
  const std::size_t slotCount = member->parameterCount;
  // A put's value takes the last slot and is not counted here, so a put member needs a
  // parameterCount of at least 1.
  const std::size_t leading = slotCount - (isPut ? 1 : 0);
  const std::size_t positional = params->cArgs - (isPut ? 1 : 0);
  if (positional > leading) return DISP_E_BADPARAMCOUNT;
  const std::size_t optionalCount = static_cast<std::size_t>(member->options.optional);
  const std::size_t firstOptional = leading > optionalCount ? leading - optionalCount : 0;
  const std::vector<ComVariant>& defaults = member->options.defaults;
  // Defaults line up with the last leading slots. With 4 slots, 2 optional and 1 default,
  // firstOptional is 2 and firstDefault is 3; a call with 2 arguments gives slot 2 a null pointer
  // and slot 3 defaults[0].
  const std::size_t firstDefault = leading - std::min(defaults.size(), leading);

  CallArguments args;
  args.values.resize(slotCount, nullptr);
  auto rgvargIndex = [&](std::size_t slot) -> UINT {
    // For a put with 2 arguments, slot 0 maps to rgvarg[1] and the value in slot 1 to rgvarg[0].
    return static_cast<UINT>(isPut && slot == leading ? 0 : params->cArgs - 1 - slot);
  };
  for (std::size_t slot = 0; slot < slotCount; ++slot) {
    const bool given = slot < positional || (isPut && slot == leading);
    const VARIANT* value = given ? &params->rgvarg[rgvargIndex(slot)] : nullptr;
    if (isOmitted(value) && slot < leading) {
      if (slot < firstOptional) {
        if (argErr && value) *argErr = rgvargIndex(slot);
        return value ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
      }
      value = slot >= firstDefault ? &defaults[slot - firstDefault] : nullptr;
    }
    args.values[slot] = value;
  }

  if (result) VariantInit(result);
  const HRESULT hr = guarded([&] { return member->invoke(self, args, result); });
  // A failure tied to an argument keeps its own code and is not wrapped as an exception. argErr is
  // set only for a slot the caller really filled, since a defaulted one has no rgvarg index.
  if (args.failedSlot) {
    const std::size_t slot = *args.failedSlot;
    if (argErr && (slot < positional || (isPut && slot == leading))) *argErr = rgvargIndex(slot);
    return hr;
  }
  if (FAILED(hr) && excepInfo) return toException(hr, excepInfo);
  return hr;
}

}  // namespace com
