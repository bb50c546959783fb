#pragma once

#include <string_view>

#include "EngineLinePattern.h"

namespace corvane::engine {

// The linePattern of the pattern with Key `formatKey` in the embedded pattern
// document; empty when there is none. Read once per process and kept: the
// document is embedded and never changes.
const LinePattern& LinePatternOf(std::string_view formatKey);

}  // namespace corvane::engine
