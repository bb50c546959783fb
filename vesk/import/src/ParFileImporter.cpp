/*
 * Sets up a text importer for parameter files: their file filter, and direct mode from the start.
 */
#include "vesk/import/ParFileImporter.h"

#include "data_util/DataFormats.h"
#include "vesk/import/VornFileImport.h"

namespace vesk {

ParFileImporter::ParFileImporter(std::string_view path, bool exportMode)
    : TextFileImporter(path, exportMode) {
  AddFilter(FormatFilterByIndex(formatParameterFile) + "|", 0);
  directMode = true;
}

}  // namespace vesk
