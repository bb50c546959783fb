/*
 * Translates numbers between text and values: numbers with a state letter at the end, and angles
 * written in radians but held in gon. Radians are converted in extended precision, and RadiansText
 * tests its own output with ReadGonOfRadians, so that an angle written and read again gives the
 * same gon value.
 */
#include "vesk/import/EngineNumbers.h"

#include <charconv>
#include <numbers>
#include <system_error>

#include "shared/EngineWords.h"
#include "vesk/import/LineFields.h"
#include "vesk/model/items/Location.h"

namespace vesk {
namespace {

// Half a circle is 200 gon or pi radians, so 1.5707963267948966 radians give 100 gon.
constexpr long double gonPerRadian = 200.0L / std::numbers::pi_v<long double>;

// The word's value in extended precision; IsNumber also takes a leading "+",
// which the conversion does not.
bool ReadExtended(std::string_view word, long double& value) {
  double checked = 0.0;
  // ReadFieldNumber decides what counts as a number. The second conversion only adds digits, and
  // if it fails or leaves part of the word, the checked double is used.
  if (!ReadFieldNumber(word, checked)) return false;
  if (word.starts_with('+')) word.remove_prefix(1);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error == std::errc() && end == word.data() + word.size()) return true;
  value = checked;
  return true;
}

template <class Number, class... Format>
std::string ToText(Number value, Format... format) {
  char buffer[64];
  // Without a format this gives the shortest text that reads back to the same value.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  return std::string(buffer, result.ptr);
}

}  // namespace

int TakeStateLetter(std::string_view& word) {
  // A lone letter is no number with a state, so it stays whole. "12.5f" becomes "12.5" and fixed;
  // a word without a state letter is left unchanged.
  if (word.size() < 2 || (word.back() != 'f' && word.back() != 'w')) return Location::stateUnknown;
  const int state = word.back() == 'f' ? Location::stateFixed : Location::stateWeighted;
  word.remove_suffix(1);
  return state;
}

std::string StatedText(std::string_view number, int state) {
  std::string text(number);
  if (state == Location::stateFixed) text += 'f';
  if (state == Location::stateWeighted) text += 'w';
  return text;
}

std::string NumberText(double value) { return ToText(value); }

bool ReadGonOfRadians(std::string_view word, double& gon) {
  long double radians = 0.0L;
  if (!ReadExtended(word, radians)) return false;
  gon = static_cast<double>(radians * gonPerRadian);
  return true;
}

std::string RadiansText(double gon) {
  const long double radians = gon / gonPerRadian;
  const auto readsBack = [gon](const std::string& text) {
    double back = 0.0;
    return ReadGonOfRadians(text, back) && back == gon;
  };
  // The shortest text of the radians as a double is tried first, and more digits are spent only
  // when it reads back to another gon value.
  std::string text = ToText(static_cast<double>(radians));
  // Extended precision carries 21 significant digits at most.
  for (int digits = 17; !readsBack(text) && digits <= 21; ++digits)
    text = ToText(radians, std::chars_format::general, digits);
  return text;
}

}  // namespace vesk
