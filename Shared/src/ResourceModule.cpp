/*
 * Looks up embedded bytes by resource id; the first entry with the id decides, and `bytes` is
 * untouched on failure.
 */
#include "shared/ResourceModule.h"

bool ResourceModule::findRawData(int id, std::string_view& bytes) const {
  if (embedded == nullptr) return false;
  for (const RawDataResource& resource : rawData) {
    if (resource.id != id) continue;
    const std::string_view found = embedded(resource.fileName);
    if (found.data() == nullptr) return false;
    bytes = found;
    return true;
  }
  return false;
}
