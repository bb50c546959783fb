#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "shared/ResourceModule.h"

namespace vesk {

// The application's string table, for CStdString::SetDefaultModule at start-up.
const ResourceModule& ApplicationResources();
// The running program's module, where the shared utilities look up their
// resources: the default module once start-up set one, else the application's.
const ResourceModule& GetProgramModule();

// The text of an entry of the application's string table; empty when it has
// none. Model code reads its texts here, whatever module is the default.
std::string ModelString(int id);
// The entry with each "%s" replaced by the next argument, in order; a "%s"
// beyond the arguments is left as it stands.
std::string FormatModelString(int id, std::initializer_list<std::string_view> args);

}  // namespace vesk
