/*
 * Formats VARIANT values as short text and sends finished lines to a replaceable sink. traceLine
 * puts the line together and hands it over in a single write; traceText formats the value and, for
 * arrays, is called again by arrayText for each element.
 */
#include "Trace.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

#include "com/bstr.h"
#include "com/safearray.h"

namespace brevic {
namespace {

class DefaultSink final : public TraceSink {
public:
  void write(std::string_view text) override {
    if (enabled_) std::cerr << text << std::flush;
  }

private:
  // Read once, when the fallback sink is constructed, so a later change of the variable has no
  // effect.
  bool enabled_ = std::getenv("VESK_TRACE") != nullptr;
};

// Tracing runs on the apartment's thread, like every call of the container.
TraceSink* installedSink = nullptr;

TraceSink& sink() {
  static DefaultSink fallback;
  return installedSink ? *installedSink : fallback;
}

template <class Number>
std::string formatGeneral(Number value, int digits) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return std::string(buffer, result.ptr);
}

std::string arrayText(SAFEARRAY* array) {
  if (!array || SafeArrayGetDim(array) != 1) return {};
  VARTYPE elementType = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &elementType)) || elementType != VT_VARIANT) return {};
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return {};
  std::string text;
  const auto* elements = static_cast<const VARIANT*>(data);
  // The data pointer addresses the first element whatever the lower bound is, so the loop counts
  // from 0: bounds 1 to 3 give i = 0, 1, 2. An empty array has its upper bound one below the lower
  // and gives no step.
  for (LONG i = 0; i <= upper - lower; ++i) {
    text += traceText(elements[i]);
    text += ", ";
  }
  SafeArrayUnaccessData(array);
  return text;
}

}  // namespace

TraceSink* setTraceSink(TraceSink* newSink) {
  TraceSink* previous = installedSink;
  // The pointer is used by each later traceLine, so a sink must be replaced before it is
  // destroyed.
  installedSink = newSink;
  return previous;
}

std::string traceText(const VARIANT& value) {
  // The array flag is combined with an element type, so it has to be tested before the switch.
  // With VT_BYREF the union holds a pointer to the array pointer, and parray must not be read.
  if (value.vt & VT_ARRAY) return (value.vt & VT_BYREF) ? std::string{} : arrayText(value.parray);
  switch (value.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_I2: return std::to_string(value.iVal);
    case VT_I4: return std::to_string(value.lVal);
    case VT_R4: return formatGeneral(value.fltVal, 6);
    case VT_R8: return formatGeneral(value.dblVal, 15);
    case VT_BSTR: return com::toUtf8(value.bstrVal);
    case VT_ERROR: return "ERROR";
    case VT_UNKNOWN: return "UNKNOWN";
    default: return "VARIANT";
  }
}

void traceLine(std::string_view prefix, const VARIANT* value) {
  std::string line(prefix);
  if (value) {
    if (!prefix.empty()) line += "  ";
    line += traceText(*value);
  }
  line += '\n';
  sink().write(line);
}

}  // namespace brevic
