// The servers' form of the data-error report: error information for the
// client, and DISP_E_EXCEPTION for the interface method to return.
#include "com/errorinfo.h"
#include "data_util/DataErrors.h"

HRESULT ThrowDataError(int, std::string_view text) {
  return com::reportError(DISP_E_EXCEPTION, GUID_NULL, text);
}
