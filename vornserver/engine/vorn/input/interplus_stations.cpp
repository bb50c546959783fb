/*
 * Collects the first word of each non-blank line as a station name, in file order, duplicates
 * included.
 */
#include "vorn/interplus_stations.h"

#include "input/text_lines.h"

std::vector<std::string> read_interplus_stations(std::istream& in) {
  std::vector<std::string> names;
  std::string line;
  while (read_text_line(in, line)) {
    const std::vector<std::string_view> words = words_of(line);
    if (!words.empty()) names.emplace_back(words.front());
  }
  return names;
}
