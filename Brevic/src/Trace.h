#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"

namespace brevic {

// The container's debug trace: lines for developers, never shown to users.
// Without an installed sink, lines go to standard error when the environment
// variable VESK_TRACE is set, and nowhere otherwise.
class TraceSink {
public:
  virtual ~TraceSink() = default;
  virtual void write(std::string_view text) = 0;
};

// Installs a sink (not owned; null restores the default). Returns the previous one.
TraceSink* setTraceSink(TraceSink* sink);

// A value as the trace writes it: "EMPTY", 2- and 4-byte integers, floats with 6
// and doubles with 15 significant digits, the text of a string, "ERROR",
// "UNKNOWN", a one-dimensional array of variants element by element (each
// followed by ", "), nothing for other arrays, "VARIANT" for any other type.
std::string traceText(const VARIANT& value);

// One line: the prefix, then (when a value is given) two blanks, when the prefix
// is not empty, and the value; then a line end.
void traceLine(std::string_view prefix, const VARIANT* value = nullptr);

}  // namespace brevic
