#include "CorvaneText.h"

#include <string>

#include "corvane_strings.h"

namespace corvane {

CStdString CorvaneText(int id, std::string_view value) {
  const char* pattern = loadString(id);
  if (pattern == nullptr) return {};
  CStdString text;
  // The pattern comes from the table; the value is passed as an argument, so
  // a "%" in a file name stays text.
  text.Format(pattern, std::string(value).c_str());
  return text;
}

CStdString CorvaneText(int id, std::initializer_list<std::string_view> values) {
  const std::string_view pattern = loadString(id) != nullptr ? loadString(id) : "";
  CStdString text;
  auto next = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern.substr(at, 2) == "%s" && next != values.end()) {
      text += *next++;
      ++at;
    } else {
      text += pattern[at];
    }
  }
  return text;
}

}  // namespace corvane
