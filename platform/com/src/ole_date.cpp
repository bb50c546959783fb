/*
 * Converts between automation dates and ISO text. A DATE counts days from 1899-12-30 in its whole
 * part and holds the time of day in its fraction. Both directions go through a day count based on
 * 1970-01-01, shifted by epochOffset, and the calendar arithmetic uses integers only. Parsing
 * consumes a string_view from the front, each reader removing what it accepted.
 */
#include "ole_date.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace com::detail {
namespace {

constexpr int64_t secondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // therefore belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 gives era
  // -1 and yoe 399, keeping yoe in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Month lengths from March on follow the 153/5 pattern. For 1899-12-30 the shifted month is 9
  // and doy is 275 + 29 = 304; with era 4 and yoe 299, doe is 109511 and the result -25569.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, unsigned& month, unsigned& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe before dividing by 365. For doe 109511 that is (109511 - 75 + 2
  // - 0) / 365 = 299, and the lines below give doy 304, mp 9 and so December 30.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

// This is -25569. Adding it turns a DATE's day number into a 1970-based one, subtracting it goes
// back.
const int64_t epochOffset = daysFromCivil(1899, 12, 30);

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1..12, as it indexes the table.
unsigned daysInMonth(int year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Reads exactly `digits` decimal digits at the front of `text`.
bool readNumber(std::string_view& text, std::size_t digits, int& value) {
  // All digits are checked before anything is removed, so a failed read leaves `text` and `value`
  // unchanged. Signs and blanks are refused.
  if (text.size() < digits) return false;
  for (std::size_t i = 0; i < digits; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return true;
}

bool readSeparator(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

// "HH:MM[:SS]" as seconds of the day; the whole text must be used.
std::optional<int> parseTime(std::string_view text) {
  int hour = 0, minute = 0, second = 0;
  if (!readNumber(text, 2, hour) || !readSeparator(text, ':') || !readNumber(text, 2, minute))
    return std::nullopt;
  // Seconds are optional, but a second colon must be followed by them: "13:45" gives 49500 and
  // "13:45:" is refused.
  if (!text.empty() && (!readSeparator(text, ':') || !readNumber(text, 2, second)))
    return std::nullopt;
  if (!text.empty() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

}  // namespace

std::string formatDate(DATE date) {
  auto days = static_cast<int64_t>(std::trunc(date));
  // The fraction is a distance from the whole day whatever the sign, so -1.25 is 06:00 on
  // 1899-12-29.
  auto seconds = static_cast<int64_t>(std::llround(std::fabs(date - static_cast<double>(days)) *
                                                   secondsPerDay));
  if (seconds >= secondsPerDay) {
    seconds -= secondsPerDay;
    days += date < 0 ? -1 : 1;
  }
  char text[32];
  const int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);
  // Day 0 with a time is written as the time alone, which parseDate reads back to the same day. A
  // plain 0 has no time and comes out as 1899-12-30.
  if (days == 0 && seconds != 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
  }
  int year = 0;
  unsigned month = 0, day = 0;
  civilFromDays(days + epochOffset, year, month, day);
  if (seconds == 0)
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
  else
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
  return text;
}

std::optional<DATE> parseDate(std::string_view text) {
  // A colon in third place can only be a time, since a date has a year digit there.
  if (text.size() >= 3 && text[2] == ':') {
    const std::optional<int> time = parseTime(text);
    if (!time) return std::nullopt;
    return static_cast<double>(*time) / secondsPerDay;
  }
  int year = 0, month = 0, day = 0;
  if (!readNumber(text, 4, year) || !readSeparator(text, '-') || !readNumber(text, 2, month) ||
      !readSeparator(text, '-') || !readNumber(text, 2, day))
    return std::nullopt;
  // Four digits already cap the year at 9999, so only the lower limit is tested. The month is
  // checked before daysInMonth uses it as an index.
  if (year < 100 || month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)))
    return std::nullopt;
  int seconds = 0;
  if (!text.empty()) {
    if (text.front() != ' ' && text.front() != 'T') return std::nullopt;
    const std::optional<int> time = parseTime(text.substr(1));
    if (!time) return std::nullopt;
    seconds = *time;
  }
  // "1900-01-01 06:00" gives day 2 and 2.25; "1899-12-29 06:00" gives day -1 and -1.25.
  const auto days = static_cast<double>(
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epochOffset);
  const double fraction = static_cast<double>(seconds) / secondsPerDay;
  // Before 1899-12-30 the time still counts forward from midnight of the day.
  return days < 0 ? days - fraction : days + fraction;
}

}  // namespace com::detail
