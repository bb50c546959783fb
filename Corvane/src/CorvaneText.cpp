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

}  // namespace corvane
