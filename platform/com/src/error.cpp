#include "com/error.h"

namespace com {

ComError::ComError(HRESULT hr, const IID& iid, const std::string& description)
    : std::runtime_error(description.empty() ? errorMessage(hr) : description),
      hr_(hr),
      iid_(iid),
      description_(description.empty() ? errorMessage(hr) : description) {}

HRESULT check(HRESULT hr, const IID& iid) {
  if (FAILED(hr)) throw ComError(hr, iid);
  return hr;
}

}  // namespace com
