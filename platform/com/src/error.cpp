/*
 * Carries failed HRESULTs as C++ exceptions and turns them back into HRESULTs at an interface
 * boundary. check() collects the thread's error object into a ComError, and report() later puts it
 * back so that the next caller can read it. File errors are mapped to storage codes separately.
 */
#include "com/error.h"

#include <cerrno>

namespace com {
namespace {

std::string describe(IErrorInfo* info, HRESULT hr) {
  BSTR text = nullptr;
  std::string description;
  if (info && SUCCEEDED(info->GetDescription(&text))) description = toUtf8(text);
  SysFreeString(text);
  // A missing object, a failed read and an empty text all end in the standard message for hr.
  return description.empty() ? errorMessage(hr) : description;
}

}  // namespace

ComError::ComError(HRESULT hr, const IID& iid, const std::string& description)
    : std::runtime_error(description.empty() ? errorMessage(hr) : description),
      hr_(hr),
      iid_(iid),
      description_(what()),
      described_(!description.empty()) {}

ComError::ComError(HRESULT hr, const IID& iid, ComPtr<IErrorInfo> info)
    : std::runtime_error(describe(info.get(), hr)),
      hr_(hr),
      iid_(iid),
      description_(what()),
      info_(std::move(info)) {}

HRESULT ComError::report() const {
  if (info_) {
    SetErrorInfo(0, info_.get());
    return hr_;
  }
  if (described_) return reportError(hr_, iid_, description_);
  return hr_;
}

HRESULT check(HRESULT hr, const IID& iid) {
  if (SUCCEEDED(hr)) return hr;
  ComPtr<IErrorInfo> info;
  // This takes the error object off the thread, so it cannot be mistaken for the cause of a later
  // failure.
  GetErrorInfo(0, info.put());
  throw ComError(hr, iid, std::move(info));
}

void throwComError(HRESULT hr, const IID& iid) { throw ComError(hr, iid); }

HRESULT hresultOf(const files::FileError& error) {
  using Cause = files::FileError::Cause;
  const bool reading = error.action() == files::FileError::Action::reading;
  // A specific cause decides first; errno is consulted only for Cause::system.
  switch (error.cause()) {
    case Cause::writeProtected:
    case Cause::notRegular:
    case Cause::foreignLink: return STG_E_ACCESSDENIED;
    case Cause::busy: return STG_E_SHAREVIOLATION;
    case Cause::system: break;
  }
  switch (error.systemError()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return STG_E_ACCESSDENIED;
    // ENOENT depends on the action: when reading, the file is reported missing, otherwise its
    // path.
    case ENOENT: return reading ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    case ENAMETOOLONG: return STG_E_INVALIDNAME;
    default: return reading ? STG_E_READFAULT : STG_E_WRITEFAULT;
  }
}

}  // namespace com
