#pragma once

#include <string_view>

#include "vesk/import/TextFileImporter.h"

namespace vesk {

// The importer of the engine's parameter files: the text importer in direct
// mode, with the parameter files' filter (data format 9).
class ParFileImporter : public TextFileImporter {
public:
  ParFileImporter(std::string_view path, bool exportMode);
};

}  // namespace vesk
