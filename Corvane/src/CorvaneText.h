#pragma once

#include <initializer_list>
#include <string_view>

#include "shared/stdstring.h"

namespace corvane {

// The module's string-table entry `id` with its one "%s" filled by `value`.
CStdString CorvaneText(int id, std::string_view value = {});
// The entry with its "%s" filled by `values` in order, each as text.
CStdString CorvaneText(int id, std::initializer_list<std::string_view> values);

}  // namespace corvane
