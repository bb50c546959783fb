#include "com/error.h"

namespace com {
namespace {

std::string describe(IErrorInfo* info, HRESULT hr) {
  BSTR text = nullptr;
  std::string description;
  if (info && SUCCEEDED(info->GetDescription(&text))) description = toUtf8(text);
  SysFreeString(text);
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
  GetErrorInfo(0, info.put());
  throw ComError(hr, iid, std::move(info));
}

void throwComError(HRESULT hr, const IID& iid) { throw ComError(hr, iid); }

}  // namespace com
