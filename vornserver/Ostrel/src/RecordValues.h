#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"

namespace ostrel {

// A record's field converted to the type its engine field has; nothing when
// the key is missing or its value does not convert (a 32-bit 0 is a 16-bit 0,
// the text "abc" is no number). A failing record call throws com::ComError.
std::optional<int> ShortValue(IBrevic* record, std::string_view key);
std::optional<double> DoubleValue(IBrevic* record, std::string_view key);
std::optional<std::string> TextValue(IBrevic* record, std::string_view key);
// A coordinate status: "FIX", "FLT", "UNK" or a value that converts to a
// 16-bit integer (see StatusOf).
std::optional<int> StatusValue(IBrevic* record, std::string_view key);

}  // namespace ostrel
