#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "com/errorinfo.h"
#include "files/file_error.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/ptr.h"

namespace com {

// A failed COM call inside a component: the status code, the interface it was
// made on (GUID_NULL when none is known), a text for people and the error
// information the failing call left, if any. Raised by check() and caught at
// the component's method boundary by guarded(), which returns it as an
// HRESULT with its error information.
class ComError : public std::runtime_error {
public:
  // With a description, report() sets error information with it; without one,
  // the text is the system's text of the code and report() sets none.
  explicit ComError(HRESULT hr, const IID& iid = GUID_NULL, const std::string& description = {});
  // A failure whose callee left error information; its description is the text.
  ComError(HRESULT hr, const IID& iid, ComPtr<IErrorInfo> info);

  HRESULT hr() const { return hr_; }
  const IID& iid() const { return iid_; }
  const std::string& description() const { return description_; }
  const ComPtr<IErrorInfo>& errorInfo() const { return info_; }

  // Hands the failure on at a method boundary: puts its error information on
  // the thread (the callee's, or a new one from an explicit description) and
  // returns the code.
  HRESULT report() const;

private:
  HRESULT hr_;
  IID iid_;
  std::string description_;
  bool described_ = false;
  ComPtr<IErrorInfo> info_;
};

// Throws ComError when `hr` is a failure, taking the error information the
// thread holds (the failing call's); returns successes, S_FALSE included.
HRESULT check(HRESULT hr, const IID& iid = GUID_NULL);

// The storage code of a file that could not be read or written:
// STG_E_MEDIUMFULL for a full disk, STG_E_ACCESSDENIED for missing rights and
// write-protected or irregular files, STG_E_PATHNOTFOUND, STG_E_FILENOTFOUND,
// STG_E_INVALIDNAME for a name too long, STG_E_SHAREVIOLATION while another
// program saves the file, else STG_E_WRITEFAULT or STG_E_READFAULT.
HRESULT hresultOf(const files::FileError& error);

// Runs the body of an interface method and turns what it throws into the
// method's HRESULT: ComError by report(), a files::FileError as hresultOf
// with its text as error information, std::bad_alloc as E_OUTOFMEMORY, other
// exceptions as E_FAIL with their text as error information. A body
// returning void gives S_OK.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (const ComError& error) {
    return error.report();
  } catch (const files::FileError& error) {
    return reportError(hresultOf(error), GUID_NULL, error.what());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& error) {
    return reportError(E_FAIL, GUID_NULL, error.what());
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace com
