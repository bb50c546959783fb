// The application's form of the data-error report: an exception that ends
// the current operation, carrying code and text.
#include "com/error.h"
#include "data_util/DataErrors.h"

HRESULT ThrowDataError(int code, std::string_view text) {
  throw com::ComError(DataErrorHresult(code), GUID_NULL, std::string(text));
}
