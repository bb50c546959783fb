#pragma once

#include <string_view>

#include "HandleFile.h"

namespace corvane {

// Makes the handler of the data format that `format` names (a part of a
// format Name), or, failing that, of the file's extension, the one current
// handler, replacing any earlier one. `mode` 0 reads, 1 writes.
void CreateHandler(int mode, std::string_view fileName, std::string_view format);
// The current handler; null when there is none.
HandleFile* CurrentHandler();
void DeleteHandler();

}  // namespace corvane
