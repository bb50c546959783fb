#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/util_trace.h"

namespace vesk {

class Location;
class VeskItem;
class VeskObject;

// A posted message as the trace shows it.
struct TraceMessage {
  unsigned message = 0;
  long wParam = 0;
  long lParam = 0;
};

// One value of DumpTrace; made implicitly from the argument.
class DumpValue {
public:
  enum class Kind { basic, items, message, pair, location, object };

  // What a TraceFormat line takes: numbers, texts, rectangles, points,
  // sizes, lists of texts, a stream.
  template <class T>
    requires std::is_constructible_v<TraceArg, T&&>
  DumpValue(T&& v) : kind_(Kind::basic), basic_(std::forward<T>(v)) {}
  DumpValue(const std::vector<VeskItem*>& v) : kind_(Kind::items), pointer_(&v) {}
  // A pointer may be null; the trace then says "NULL".
  DumpValue(const TraceMessage* v) : kind_(Kind::message), pointer_(v) {}
  // Two doubles.
  DumpValue(const double* v) : kind_(Kind::pair), pointer_(v) {}
  DumpValue(const Location* v) : kind_(Kind::location), pointer_(v) {}
  DumpValue(const VeskObject* v) : kind_(Kind::object), pointer_(v) {}

  Kind kind() const { return kind_; }
  // The value of the basic kind.
  const TraceArg& basic() const { return *basic_; }
  // What the pointer value points to, of the type its kind says.
  template <class T>
  const T* pointer() const { return static_cast<const T*>(pointer_); }

private:
  Kind kind_;
  std::optional<TraceArg> basic_;
  const void* pointer_ = nullptr;
};

// Writes a diagnostic line to the trace (or, when the letters begin with "u",
// to the TraceStream given as the first value): the label, two blanks when
// it is not empty and values follow, then one value per letter:
//   i int, l long, b byte, c text, d double (15 significant digits),
//   r rectangle, p point, s size, y texts and w items (each text or display
//   name followed by "|"), g message ("msg m wParam w lParam l"), a two
//   doubles ("(a, b)" as "%-6.3e"), x location, o object (an undo action its
//   trace line, an action stack its listing, any other model object its
//   standard dump), | the text "|".
// Values are separated by ", ", by one blank before "|"; null pointers give
// "NULL" ("NULL\n" for an object). A line feed ends the output unless the last
// letter is "|", "o", "a" or "x". A value that does not suit its letter is
// written as "?". Diagnostics only: nothing depends on the output.
void DumpTraceValues(std::string_view label, std::string_view letters,
                     std::initializer_list<DumpValue> values);

template <typename... Values>
void DumpTrace(std::string_view label, std::string_view letters, Values&&... values) {
  DumpTraceValues(label, letters, {DumpValue(values)...});
}

}  // namespace vesk
