#pragma once

#include <string_view>

#include "shared/stdstring.h"

namespace corvane {

// The module's string-table entry `id` with its one "%s" filled by `value`.
CStdString CorvaneText(int id, std::string_view value = {});

}  // namespace corvane
