#pragma once

#include <string_view>

#include "shared/stdstring.h"

// Number and text helpers of the shared utilities. Numbers are read and written
// in the C locale, whatever locale the process uses.

// The missing-value text; a value text is neither empty nor this (any case).
inline constexpr const char* MISSING_VALUE_TEXT = "#N/A";

CStdString IntToStr(int value);
// Decimal text of n; n = -1 takes the next value of a process-wide counter
// instead (1 on the first call). Not synchronised: call from one thread.
CStdString NextId(int n);
// Copy without leading and trailing white space (C-locale classes).
CStdString Trim(std::string_view text);
// The same, as a view into the text.
std::string_view TrimmedView(std::string_view text);

// True when the text, trimmed, is one whole decimal number: an optional sign,
// digits with at most one decimal point, an optional exponent, ending in a
// digit ("1-2", "e5", "12." and "1 2" are no numbers). When `value` is given
// it receives the conversion of the longest number at the start of the trimmed
// text (0 when there is none), whether or not the whole text is a number.
bool IsNumber(std::string_view text, double* value = nullptr);
// False for an empty text, `value` untouched. Otherwise `value` receives the
// conversion of the number at the start of the text (0 when there is none) and
// the result tells whether the whole text is a number (as IsNumber).
bool StrToDoubleChecked(std::string_view text, double& value);
bool IsValue(std::string_view text);
// `value` becomes `fallback`; for a value text it becomes the conversion of the
// number at the start of the text (0 when there is none) and the result is true.
bool StrToDouble(std::string_view text, double& value, double fallback);
bool StrToInt(std::string_view text, int& value, int fallback);
// The conversion of the number at the start of the text, after white space; 0
// when there is none. The integer form stops at the first non-digit.
double LeadingDouble(std::string_view text);
long LeadingLong(std::string_view text);
// Non-empty and decimal digits only.
bool IsAllDigits(std::string_view text);

// Rounded to 3 decimals, halves away from zero; values whose thousandfold does
// not fit 32 bits come back unrounded.
double RoundTo3(double x);
// When x is below (above) m, m becomes x and the result is true.
bool KeepMin(double& m, double x);
bool KeepMax(double& m, double x);

// "*" matches any run of characters (also none), "?" any one character.
// Characters before the pattern's first "*" compare with case, after it
// without (ASCII letters).
bool WildcardMatch(std::string_view pattern, std::string_view text);
bool HasWildcard(std::string_view text);

// Reads one line from standard input: returns its first character and puts the
// second into `second` (NUL where the line has none).
char ReadConsoleAnswer(char& second);
