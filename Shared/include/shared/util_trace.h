#pragma once

#include <ctime>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "com/error.h"
#include "com/variant.h"
#include "shared/stdstring.h"

// The debug trace: diagnostic lines for developers, never shown to the user.
// Without an output of its own a trace stream writes to the debug output,
// which is standard error when the environment variable VESK_TRACE is set and
// nowhere otherwise.

// Writes text to the debug output as it is.
void DebugOutput(std::string_view text);

struct TraceRect {
  long left, top, right, bottom;
};
struct TracePoint {
  long x, y;
};
struct TraceSize {
  long cx, cy;
};
struct TraceHex {
  unsigned long value;
};

// Collects trace text in a line buffer of 260 characters and sends it on at
// every line feed and before it would overflow; a last line without line feed
// stays in the buffer until one comes (or the stream is destroyed).
class TraceStream {
public:
  static constexpr std::size_t lineSize = 260;

  // Writes to `output` (not owned) instead of the debug output when given.
  explicit TraceStream(std::ostream* output = nullptr) : output_(output) {}
  ~TraceStream();
  TraceStream(const TraceStream&) = delete;
  TraceStream& operator=(const TraceStream&) = delete;

  TraceStream& operator<<(const char* text);  // null as "(NULL)"
  TraceStream& operator<<(std::string_view text);
  TraceStream& operator<<(int value);          // "%d"
  TraceStream& operator<<(long value);         // "%ld"
  TraceStream& operator<<(TraceHex value);     // "0x%X"
  TraceStream& operator<<(float value);        // 6 significant digits
  TraceStream& operator<<(double value);       // 15 significant digits
  TraceStream& operator<<(const TraceRect& r); // "( l, t, r, b )"
  TraceStream& operator<<(const TracePoint& p);
  TraceStream& operator<<(const TraceSize& s);
  // EMPTY, numbers, text, ERROR, UNKNOWN, a one-dimensional variant array
  // element by element (each followed by ", "), VARIANT for anything else.
  TraceStream& operator<<(const VARIANT& value);

  void Flush();
  // Whether what is written goes anywhere: callers that format a trace line
  // per item of a large network ask first.
  bool IsHeard() const;

private:
  void append(std::string_view text);

  std::ostream* output_;
  std::string line_;
};

// The process-wide trace stream, created on first use. The slot may be pointed
// at another stream (not owned), e.g. by TraceFormat's "u" letter.
TraceStream*& GetTraceStream();

// One value of a TraceFormat call; made implicitly from the argument.
class TraceArg {
public:
  enum class Kind { Integer, Real, Text, Rect, Point, Size, Variant, Texts, Stream };

  TraceArg(int v) : kind_(Kind::Integer), integer_(v) {}
  TraceArg(long v) : kind_(Kind::Integer), integer_(v) {}
  TraceArg(unsigned char v) : kind_(Kind::Integer), integer_(v) {}
  TraceArg(double v) : kind_(Kind::Real), real_(v) {}
  TraceArg(const char* v) : kind_(Kind::Text), text_(v) {}
  TraceArg(const std::string& v) : kind_(Kind::Text), text_(v.c_str()) {}
  TraceArg(const TraceRect& v) : kind_(Kind::Rect), rect_(v) {}
  TraceArg(const TracePoint& v) : kind_(Kind::Point), rect_{v.x, v.y, 0, 0} {}
  TraceArg(const TraceSize& v) : kind_(Kind::Size), rect_{v.cx, v.cy, 0, 0} {}
  TraceArg(const VARIANT& v) : kind_(Kind::Variant), variant_(&v) {}
  TraceArg(const std::vector<CStdString>& v) : kind_(Kind::Texts), texts_(&v) {}
  TraceArg(TraceStream& v) : kind_(Kind::Stream), stream_(&v) {}

  Kind kind() const { return kind_; }
  long integer() const { return kind_ == Kind::Real ? static_cast<long>(real_) : integer_; }
  double real() const { return kind_ == Kind::Real ? real_ : static_cast<double>(integer_); }
  const char* text() const { return text_; }
  const TraceRect& rect() const { return rect_; }
  const VARIANT& variant() const { return *variant_; }
  const std::vector<CStdString>& texts() const { return *texts_; }
  TraceStream& stream() const { return *stream_; }

private:
  Kind kind_;
  long integer_ = 0;
  double real_ = 0.0;
  const char* text_ = nullptr;
  TraceRect rect_{};
  const VARIANT* variant_ = nullptr;
  const std::vector<CStdString>* texts_ = nullptr;
  TraceStream* stream_ = nullptr;
};

// Writes one trace line: the prefix, then (after two blanks when the prefix is
// not empty) one value per letter of `types`, in any case:
//   i int, b byte, l long, c text, d double, r rectangle, p point, s size,
//   v variant, y list of texts (each followed by "|"); "(" , ")" and "|" are
//   written as they are; any other letter ("_", "o") takes no value.
// Values are separated by ", " (by " " before "|", by nothing next to a
// parenthesis). The line ends with a line feed unless the last letter is "_",
// "|" or "o". A first letter "u" takes a TraceStream that replaces the
// process-wide one from then on. A value that does not suit its letter is
// written as "?"; missing values are written as nothing.
void TraceFormatArgs(std::string_view prefix, std::string_view types,
                     std::initializer_list<TraceArg> values);

template <typename... Values>
void TraceFormat(std::string_view prefix, std::string_view types, Values&&... values) {
  TraceFormatArgs(prefix, types, {TraceArg(values)...});
}

// Writes a COM error to the process-wide trace stream: "Com_Error", its code,
// the code's meaning, and the source and description of its error information
// (empty without one), one per line.
void DumpComError(const com::ComError& error);

// "[Thr Dec 17 09:05:03-123000]": day, month, day of the month, local time and
// the milliseconds times 1000.
CStdString TraceTimeStamp();
CStdString TraceTimeStamp(const std::tm& localTime, int milliseconds);
