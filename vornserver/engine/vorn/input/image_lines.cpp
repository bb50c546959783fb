/*
 * Splits text lines of image measurements into a point name, taken from the first eight columns,
 * and up to four numbers after it.
 */
#include "vorn/image_lines.h"

#include "input/text_lines.h"

namespace {

constexpr std::size_t name_columns = 8;

}  // namespace

image_line parse_image_line(std::string_view line) {
  image_line parsed;
  const std::string_view name = trimmed(line.substr(0, name_columns));
  if (name.find('\0') == std::string_view::npos) parsed.name = name;
  const std::string_view rest = line.size() > name_columns ? line.substr(name_columns) : "";
  double value = 0.0;
  // Stops at the first word that is no number: "1.5 2.5 x 4" leaves count at 2.
  for (const std::string_view word : words_of(rest)) {
    if (parsed.count == 4 || !parse_number(word, value)) break;
    parsed.values[parsed.count++] = value;
  }
  return parsed;
}

void for_each_image_line(std::istream& in, const std::function<void(const image_line&)>& visit) {
  std::string line;
  while (read_text_line(in, line)) visit(parse_image_line(line));
}
