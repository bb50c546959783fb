/*
 * Reads text lines that carry a name in the first eight columns and up to four numbers after it.
 * Every line reaches the visitor, blank ones included. Bad input raises no error: reading stops at
 * the first word that is not a finite number, and the count tells how many came before it.
 */
#include "vorn/image_lines.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t name_columns = 8;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The next white-space separated word of `text`, removed from it.
std::string_view next_word(std::string_view& text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && !blank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

bool read_number(std::string_view word, double& value) {
  // A leading plus sign is a number's sign in these files, as in C input.
  if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+')
    word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const auto [stop, error] =
      std::from_chars(word.data(), end, value, std::chars_format::general);
  // A partly read word such as "1.5abc" fails, and so do "inf" and "nan", which from_chars itself
  // accepts.
  return error == std::errc{} && stop == end && std::isfinite(value);
}

}  // namespace

image_line parse_image_line(std::string_view line) {
  image_line parsed;
  const std::string_view name = trimmed(line.substr(0, name_columns));
  if (name.find('\0') == std::string_view::npos) parsed.name = name;
  // The cut goes by column, not by space: "STATION12 5.0" gives the name "STATION1" and 2 as the
  // first number.
  std::string_view rest = line.size() > name_columns ? line.substr(name_columns) : "";
  double value = 0.0;
  // At the end of the line next_word returns an empty word, which is no number and ends the loop.
  while (parsed.count < 4 && read_number(next_word(rest), value))
    parsed.values[parsed.count++] = value;
  return parsed;
}

void for_each_image_line(std::istream& in, const std::function<void(const image_line&)>& visit) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    visit(parse_image_line(line));
  }
}
