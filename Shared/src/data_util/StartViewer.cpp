#include "data_util/DataFormats.h"

long StartViewer(std::string_view, std::string_view fileName) {
  if (fileName.empty()) return 0;
  // No data-format table names a viewer yet.
  return -1;
}
