#pragma once

#include <stdexcept>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

// A failed COM call inside a component: the status code, the interface it was
// made on (GUID_NULL when none is known) and a text for people. Caught at the
// component's method boundary and returned there as an HRESULT with error info
// (see com/errorinfo.h).
class ComError : public std::runtime_error {
public:
  explicit ComError(HRESULT hr, const IID& iid = GUID_NULL, const std::string& description = {});

  HRESULT hr() const { return hr_; }
  const IID& iid() const { return iid_; }
  // The description given, else the system's text of the code.
  const std::string& description() const { return description_; }

private:
  HRESULT hr_;
  IID iid_;
  std::string description_;
};

// Throws ComError when `hr` is a failure; returns successes (S_FALSE included)
// unchanged. The description is taken from the thread's error info when the
// failing call left one, else the system's text of the code.
HRESULT check(HRESULT hr, const IID& iid = GUID_NULL);

}  // namespace com
