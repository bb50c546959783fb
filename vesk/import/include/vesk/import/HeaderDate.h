#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk {

// The date of an engine file's header ("DATE = Friday, March 14, 2003"): the
// text after its first ",", or the whole text without one, read as a date of
// the user's locale, in English ("March 14, 2003", "14 March 2003") or by
// numbers (month/day/year, year-month-day, day.month.year). The result is
// that day at 00:00:00 local time in seconds since 1970, as the parameter
// block stores dates; none for a text that is no date within that range.
std::optional<std::uint32_t> ReadHeaderDate(std::string_view value);

}  // namespace vesk
