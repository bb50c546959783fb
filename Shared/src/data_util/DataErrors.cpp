/*
 * Turns data failures into coded reports with texts from the string table. The helpers build a
 * text with DataText and pass it with a code to ThrowDataError, which either records error
 * information and returns DISP_E_EXCEPTION or throws. Callers must therefore be ready for both a
 * returned HRESULT and an exception.
 */
#include "data_util/DataErrors.h"

#include <cassert>
#include <cerrno>

#include "com/memory.h"
#include "data_util_strings.h"
#include "shared/atlwfile.h"
#include "shared/util_text.h"

// Takes the offset 0x80040200 off a failure code, so 0x80040205 gives 5. The offset itself and
// values outside the range give 0.
int DataErrorCode(HRESULT hr) {
  const auto bits = static_cast<uint32_t>(hr);
  return bits > 0x80040200u && bits <= 0x8004FFFFu ? static_cast<int>(bits - 0x80040200u) : 0;
}

// Fills placeholders in order, whether %s or %d: "%s: 5%%" with "a" gives "a: 5%". Surplus values
// are ignored, a placeholder without a value vanishes, and an unknown id gives an empty text.
CStdString DataText(int id, std::initializer_list<std::string_view> values) {
  const char* pattern = data_util::loadString(id);
  if (pattern == nullptr) return {};
  // Placeholders are filled as text, so a key holding "%" cannot reach a
  // format routine.
  CStdString text;
  auto next = values.begin();
  for (const char* c = pattern; *c != '\0'; ++c) {
    if (c[0] == '%' && (c[1] == 's' || c[1] == 'd')) {
      if (next != values.end()) text += *next++;
      ++c;
    } else if (c[0] == '%' && c[1] == '%') {
      text += '%';
      ++c;
    } else {
      text += *c;
    }
  }
  return text;
}

HRESULT ThrowErrorFile(int cause, std::string_view fileName, std::string_view reason) {
  if (cause == CFileException::fileNotFound)
    return ThrowDataError(DATA_ERROR_FILE_NOT_FOUND,
                          DataText(data_util::IDS_FILE_NOTFOUND, {fileName}));
  CStdString text = DataText(data_util::IDS_FILE_ERROR, {fileName});
  if (!reason.empty()) text += ": " + std::string(reason);
  return ThrowDataError(DATA_ERROR_FILE, text);
}

HRESULT ThrowErrorFile(const files::FileError& error) {
  // Only ENOENT met while reading means a missing file; met in another action it is reported as a
  // general file error with its reason.
  const bool missing = error.action() == files::FileError::Action::reading && error.systemError() == ENOENT;
  return ThrowErrorFile(missing ? CFileException::fileNotFound : CFileException::genericException, error.path(),
                        error.reason());
}

HRESULT ThrowValueNotFound(int index, std::string_view key) {
  return ThrowDataError(DATA_ERROR_VALUE_NOT_FOUND,
                        DataText(data_util::IDS_VALUE_NOT_FOUND, {IntToStr(index), key}));
}

HRESULT ThrowFieldNotFound(int index, std::string_view key) {
  CStdString text = DataText(data_util::IDS_FIELD_NOTFOUND, {key});
  // A negative index leaves the index part out of the text.
  if (index >= 0) text += DataText(data_util::IDS_INDEX_NOTFOUND, {IntToStr(index)});
  return ThrowDataError(DATA_ERROR_FIELD_NOT_FOUND, text);
}

HRESULT ThrowOutOfBound(int index, std::string_view key) {
  return ThrowDataError(DATA_ERROR_OUT_OF_BOUND,
                        DataText(data_util::IDS_OUTBOUND, {IntToStr(index), key}));
}

HRESULT ThrowInvalidNumeric(int index, std::string_view key) {
  return ThrowDataError(DATA_ERROR_INVALID_NUMERIC,
                        DataText(data_util::IDS_INVALID_NUMERIC, {IntToStr(index), key}));
}

namespace {

std::string progIdOf(REFCLSID classId) {
  LPOLESTR progId = nullptr;
  if (FAILED(ProgIDFromCLSID(classId, &progId))) return {};
  std::string text = com::toUtf8(std::u16string_view(progId));
  // ProgIDFromCLSID allocates the string and the caller has to free it, so it is copied to UTF-8
  // first.
  CoTaskMemFree(progId);
  return text;
}

}  // namespace

HRESULT CreateComponent(com::ComPtr<IUnknown>& slot, REFCLSID classId, DWORD classContext,
                        IUnknown* outer) {
  // The slot is filled by CoCreateInstance and must not hold a component yet; builds with NDEBUG
  // do not check this.
  assert(!slot && "CreateComponent needs an empty slot");
  const HRESULT hr = CoCreateInstance(classId, outer, classContext, IID_IUnknown, slot.putVoid());
  if (SUCCEEDED(hr)) return hr;
  return ThrowDataError(DATA_ERROR_COMPONENT_NOT_AVAILABLE,
                        DataText(data_util::IDS_COMPONENT_NOTAVAIL, {progIdOf(classId)}));
}

void ReleaseComponent(com::ComPtr<IUnknown>& slot) { slot.reset(); }
