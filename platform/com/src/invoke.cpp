/*
 * Calls members of automation objects through IDispatch and turns failures into ComError. A call
 * by name first asks the object for the member's id, then takes the same path as a call by id.
 */
#include "com/invoke.h"

#include <algorithm>

#include "com/com_bstr.h"
#include "com/error.h"

namespace com {

DISPID dispidOf(IDispatch* object, std::string_view name) {
  if (!object) throw ComError(E_POINTER, IID_IDispatch);
  ComBSTR wide(name);
  LPOLESTR names[] = {wide.get()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw ComError(hr, IID_IDispatch, errorMessage(hr) + " '" + std::string(name) + "'");
  return id;
}

ComVariant invoke(IDispatch* object, DISPID id, WORD flags, std::vector<ComVariant> args) {
  if (!object) throw ComError(E_POINTER, IID_IDispatch);
  // DISPPARAMS holds the arguments last to first, so (1, 2, 3) is sent as 3, 2, 1. For a put this
  // brings the new value, given last, to the front, where the one named argument, putId, refers to
  // it.
  std::reverse(args.begin(), args.end());
  DISPID putId = DISPID_PROPERTYPUT;
  const bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  DISPPARAMS params{args.data(), isPut ? &putId : nullptr, static_cast<UINT>(args.size()),
                    isPut ? 1u : 0u};
  ComVariant result;
  EXCEPINFO exception{};
  UINT argErr = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result,
                                    &exception, &argErr);
  // Taken over before hr is examined, so the strings are freed on every way out, including the
  // throws; source and helpFile are kept only for that.
  ComBSTR source = ComBSTR::attach(exception.bstrSource);
  ComBSTR description = ComBSTR::attach(exception.bstrDescription);
  ComBSTR helpFile = ComBSTR::attach(exception.bstrHelpFile);
  if (hr == DISP_E_EXCEPTION) {
    const HRESULT code = exception.scode ? exception.scode : hr;
    throw ComError(code, IID_IDispatch, description.str());
  }
  check(hr, IID_IDispatch);
  return result;
}

ComVariant invoke(IDispatch* object, std::string_view name, WORD flags, std::vector<ComVariant> args) {
  return invoke(object, dispidOf(object, name), flags, std::move(args));
}

}  // namespace com
