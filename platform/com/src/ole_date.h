#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/types.h"

namespace com::detail {

// Dates that automation can hold: years 100 to 9999.
inline constexpr double minDate = -657434.0;
inline constexpr double maxDate = 2958465.99999999;

// ISO text of a date: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", or "HH:MM:SS" for a
// time on day 0. The date must lie in minDate..maxDate.
std::string formatDate(DATE date);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (a "T" may stand for the blank)
// or "HH:MM[:SS]"; nothing for other texts or impossible dates and times.
std::optional<DATE> parseDate(std::string_view text);

}  // namespace com::detail
