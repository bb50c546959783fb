#pragma once

#include <initializer_list>
#include <string_view>

#include "com/error.h"
#include "files/file_error.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "shared/stdstring.h"

// The data layer's data-access errors. Each deliverable links one of two
// reporting forms (CMake targets data_util_app and data_util_server):
// - the application's form throws com::ComError whose HRESULT carries the
//   code (DataErrorHresult) and whose description is the text; the reporter
//   does not return;
// - the servers' form sets the thread's error information to the text (no
//   source, GUID_NULL) and returns DISP_E_EXCEPTION, which the calling
//   interface method returns; the code is not passed on.
// Callers write `return ThrowErrorFile(...)` (or report and then return their
// failure value) so that the same source serves both forms.

inline constexpr int DATA_ERROR_FILE_NOT_FOUND = 10000;
inline constexpr int DATA_ERROR_FILE = 10001;
inline constexpr int DATA_ERROR_VALUE_NOT_FOUND = 10002;
inline constexpr int DATA_ERROR_FIELD_NOT_FOUND = 10003;
inline constexpr int DATA_ERROR_OUT_OF_BOUND = 10004;
inline constexpr int DATA_ERROR_INVALID_NUMERIC = 10005;
inline constexpr int DATA_ERROR_COMPONENT_NOT_AVAILABLE = 10010;

// The HRESULT of the application's form for a data-error code: the dispatch
// error range, so that the code reads back as "IDispatch error #<code>".
constexpr HRESULT DataErrorHresult(int code) {
  return com::makeHresult(0x80040200u + static_cast<unsigned>(code));
}
// The data-error code an HRESULT of the application's form carries; 0 for any
// other HRESULT.
int DataErrorCode(HRESULT hr);

// The one reporting primitive (see above for the two forms).
HRESULT ThrowDataError(int code, std::string_view text);

// File errors by the cause of CFileException: 2 (file not found) gives 10000
// "File '<name>' not found", every other cause 10001 "Error in File '<name>'",
// followed by ": <reason>" when a reason is given.
HRESULT ThrowErrorFile(int cause, std::string_view fileName, std::string_view reason = {});
// A failure of the file writer or reader, with its reason; a file that does
// not exist where it was read gives 10000.
HRESULT ThrowErrorFile(const files::FileError& error);
// 10002 "Value not found for index '<index>' in key '<key>'".
HRESULT ThrowValueNotFound(int index, std::string_view key);
// 10003 "Value not found for key '<key>'", followed by " and index '<index>'"
// when the index is 0 or more.
HRESULT ThrowFieldNotFound(int index, std::string_view key);
// 10004 "Index '<index>' out of bound in '<key>'".
HRESULT ThrowOutOfBound(int index, std::string_view key);
// 10005 "Invalid Value for index '<index>' in key '<key>'".
HRESULT ThrowInvalidNumeric(int index, std::string_view key);

// The data layer's string-table entry `id` with its "%s" and "%d"
// placeholders filled, in order, by `values`; empty for an unknown id.
CStdString DataText(int id, std::initializer_list<std::string_view> values = {});

// Creates an object of `classId` into the empty slot, asking for IUnknown.
// When creation fails, reports 10010 "Component '<ProgID>' not available"
// (an empty ProgID when the class has none registered) and returns what the
// report gives.
HRESULT CreateComponent(com::ComPtr<IUnknown>& slot, REFCLSID classId,
                        DWORD classContext = CLSCTX_INPROC_SERVER, IUnknown* outer = nullptr);
// Releases what the slot holds, if anything, and empties it.
void ReleaseComponent(com::ComPtr<IUnknown>& slot);
