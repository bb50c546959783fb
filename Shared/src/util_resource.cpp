/*
 * Fetches strings and raw data from resources by their id and shows message boxes through the UI
 * service.
 */
#include "shared/util_resource.h"

#include "ui/UiService.h"

CStdString LoadResString(int id) {
  CStdString text;
  text.Load(id);
  return text;
}

BSTR LoadResBstr(int id) { return com::allocBstr(std::string_view(LoadResString(id))); }

bool LoadRcData(int id, CStdString& text) {
  const ResourceModule* module = CStdString::DefaultModule();
  std::string_view bytes;
  if (module == nullptr || !module->findRawData(id, bytes)) return false;
  // Keeps the bytes before the first NUL; without a NUL, substr takes them all.
  text = bytes.substr(0, bytes.find('\0'));
  return true;
}

int MessageBoxStr(std::string_view text, std::string_view caption, unsigned type) {
  return ui::service().messageBox(text, caption, type);
}
