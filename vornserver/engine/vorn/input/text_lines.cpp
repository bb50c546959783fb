/*
 * Reads lines, splits them into words and converts whole words to numbers. Trimmed text and words
 * are views into the caller's text, so they become invalid once that string changes, for instance
 * when the next line is read into it.
 */
#include "input/text_lines.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view blanks = " \t\r\n\f\v";

}  // namespace

bool read_text_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = text.find_first_not_of(blanks);
  while (at != std::string_view::npos) {
    const std::size_t end = text.find_first_of(blanks, at);
    // The last word may have no blank after it; substr with npos then runs to the end of the text.
    words.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
  }
  return words;
}

bool parse_number(std::string_view word, double& value) {
  // from_chars takes no leading '+', which printf-style writers may produce.
  if (word.size() > 1 && word.front() == '+' && word[1] != '-') word.remove_prefix(1);
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  // Trailing text as in 12x fails, and so do inf and nan, which from_chars accepts. The value may
  // have been written even then.
  return error == std::errc() && stop == end && std::isfinite(value);
}

// Unlike parse_number, this refuses a leading plus sign.
bool parse_int(std::string_view word, int& value) {
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  return error == std::errc() && stop == end;
}
