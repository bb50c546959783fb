/*
 * Turns values into trace text and writes it to a stream's output or, without one, to standard
 * error if VESK_TRACE is set. The operators pass their text to append, which gathers it in line_
 * and flushes at a newline or when the line grows too long; the destructor writes out the rest.
 * TraceFormatArgs drives the operators from a string of type letters. It and DumpComError write to
 * the process-wide stream behind GetTraceStream.
 */
#include "shared/util_trace.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "com/safearray.h"

namespace {

// Indexed by tm_wday, which counts from 0 for Sunday.
constexpr const char* dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};
constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The values have to fit the printf-style format, since nothing here compares the two.
CStdString formatted(const char* format, auto... values) {
  CStdString text;
  text.Format(format, values...);
  return text;
}

// Writes the elements of a one-dimensional array of variants.
void writeVariantArray(TraceStream& stream, SAFEARRAY* array) {
  void* data = nullptr;
  if (array == nullptr || SafeArrayGetDim(array) != 1 || array->vt != VT_VARIANT ||
      FAILED(SafeArrayAccessData(array, &data)))
    return;
  const auto* elements = static_cast<const VARIANT*>(data);
  // An element that is itself an array comes back here through the VARIANT operator. The separator
  // also follows the last element, so 1 and 2 give "1, 2, ".
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) stream << elements[i] << ", ";
  SafeArrayUnaccessData(array);
}

// Writes one value by its type letter; false when the value does not suit it.
bool writeValue(TraceStream& stream, char letter, const TraceArg& value) {
  using Kind = TraceArg::Kind;
  // Whole and real numbers can stand in for each other under the number letters.
  const bool number = value.kind() == Kind::Integer || value.kind() == Kind::Real;
  switch (letter) {
    case 'i':
    case 'b':
      if (!number) return false;
      stream << static_cast<int>(value.integer());
      return true;
    case 'l':
      if (!number) return false;
      stream << value.integer();
      return true;
    case 'd':
      if (!number) return false;
      stream << value.real();
      return true;
    case 'c':
      if (value.kind() != Kind::Text) return false;
      stream << value.text();
      return true;
    case 'r':
      if (value.kind() != Kind::Rect) return false;
      stream << value.rect();
      return true;
    case 'p':
      if (value.kind() != Kind::Point) return false;
      // A point travels in the left and top members of the rectangle, and so does a size below.
      stream << TracePoint{value.rect().left, value.rect().top};
      return true;
    case 's':
      if (value.kind() != Kind::Size) return false;
      stream << TraceSize{value.rect().left, value.rect().top};
      return true;
    case 'v':
      if (value.kind() != Kind::Variant) return false;
      stream << value.variant();
      return true;
    case 'y':
      if (value.kind() != Kind::Texts) return false;
      for (const CStdString& text : value.texts()) stream << text << "|";
      return true;
    default:
      return true;
  }
}

// Has to list the same letters as the cases in writeValue. A letter left out here would not use up
// its value, and the letters after it would get the wrong ones.
bool takesValue(char letter) {
  return std::string_view("iblcdrpsvy").find(letter) != std::string_view::npos;
}

bool DebugOutputEnabled() {
  // The environment is read once, at the first call; later changes have no effect.
  static const bool enabled = std::getenv("VESK_TRACE") != nullptr;
  return enabled;
}

}  // namespace

void DebugOutput(std::string_view text) {
  if (DebugOutputEnabled()) std::cerr << text << std::flush;
}

TraceStream::~TraceStream() { Flush(); }

// A stream with an output is heard regardless of VESK_TRACE.
bool TraceStream::IsHeard() const { return output_ != nullptr || DebugOutputEnabled(); }

void TraceStream::Flush() {
  if (line_.empty()) return;
  if (output_ != nullptr)
    *output_ << line_ << std::flush;
  else
    DebugOutput(line_);
  // Cleared even when nobody listens, or the text would pile up.
  line_.clear();
}

void TraceStream::append(std::string_view text) {
  while (!text.empty()) {
    // A part is kept below lineSize so that it fits an empty line. If lineSize were 8, ten
    // characters would go in as 7 and 3, with a flush between them.
    const std::string_view part = text.substr(0, lineSize - 1);
    text.remove_prefix(part.size());
    if (line_.size() + part.size() >= lineSize) Flush();
    line_ += part;
    // One newline anywhere sends the whole line, including what stands behind the newline.
    if (line_.find('\n') != std::string::npos) Flush();
  }
}

TraceStream& TraceStream::operator<<(const char* text) {
  append(text == nullptr ? "(NULL)" : text);
  return *this;
}

TraceStream& TraceStream::operator<<(std::string_view text) {
  append(text);
  return *this;
}

TraceStream& TraceStream::operator<<(int value) { return *this << formatted("%d", value); }

TraceStream& TraceStream::operator<<(long value) { return *this << formatted("%ld", value); }

TraceStream& TraceStream::operator<<(TraceHex value) {
  return *this << formatted("0x%lX", value.value);
}

TraceStream& TraceStream::operator<<(float value) {
  return *this << formatted("%.6g", static_cast<double>(value));
}

// Fifteen digits print 0.1 as "0.1"; seventeen would show its binary rounding error.
TraceStream& TraceStream::operator<<(double value) { return *this << formatted("%.15g", value); }

TraceStream& TraceStream::operator<<(const TraceRect& r) {
  return *this << formatted("( %ld, %ld, %ld, %ld )", r.left, r.top, r.right, r.bottom);
}

TraceStream& TraceStream::operator<<(const TracePoint& p) {
  return *this << formatted("( %ld, %ld )", p.x, p.y);
}

TraceStream& TraceStream::operator<<(const TraceSize& s) {
  return *this << formatted("( %ld, %ld )", s.cx, s.cy);
}

TraceStream& TraceStream::operator<<(const VARIANT& value) {
  if (value.vt & VT_ARRAY) {
    // Only arrays of variants held by value are written out; other arrays add no text.
    if ((value.vt & VT_TYPEMASK) == VT_VARIANT && !(value.vt & VT_BYREF))
      writeVariantArray(*this, value.parray);
    return *this;
  }
  // The whole type is compared, flags included, so a value held by reference ends up as "VARIANT".
  switch (value.vt) {
    case VT_EMPTY: return *this << "EMPTY";
    case VT_I2: return *this << static_cast<int>(value.iVal);
    case VT_I4: return *this << static_cast<long>(value.lVal);
    case VT_R4: return *this << value.fltVal;
    case VT_R8: return *this << value.dblVal;
    case VT_BSTR: return *this << std::string_view(com::toUtf8(value.bstrVal));
    case VT_ERROR: return *this << "ERROR";
    case VT_UNKNOWN: return *this << "UNKNOWN";
    default: return *this << "VARIANT";
  }
}

// Returns a reference to the pointer itself, so assigning to the result redirects tracing for the
// whole process. A stream put there must live as long as it is in use.
TraceStream*& GetTraceStream() {
  static TraceStream processStream;
  static TraceStream* slot = &processStream;
  return slot;
}

// Letters count regardless of case. The prefix "f" with types "i(dd)" and the values 1, 2 and 3
// gives "f  1(2, 3)" and a newline.
void TraceFormatArgs(std::string_view prefix, std::string_view types,
                     std::initializer_list<TraceArg> values) {
  const TraceArg* value = values.begin();
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // A leading "u" swaps the stream for later calls too, not just for this one. The letter is
  // dropped even if the first value is no stream, and that value then goes to the next letter.
  if (!types.empty() && lower(types[0]) == 'u') {
    if (value != values.end() && value->kind() == TraceArg::Kind::Stream)
      GetTraceStream() = &value++->stream();
    types.remove_prefix(1);
  }
  // Fetched after the swap, so that this line already goes to the new stream.
  TraceStream& stream = *GetTraceStream();
  if (!prefix.empty()) stream << prefix;
  if (types.empty()) {
    stream << "\n";
    return;
  }
  if (!prefix.empty()) stream << "  ";
  for (std::size_t i = 0; i < types.size(); ++i) {
    const char letter = lower(types[i]);
    // No separator goes next to a parenthesis, and a bar gets a blank before it instead of a
    // comma.
    if (i > 0 && letter != '(' && letter != ')' && types[i - 1] != '(' && types[i - 1] != ')')
      stream << (letter == '|' ? " " : ", ");
    if (letter == '(' || letter == ')' || letter == '|') {
      stream << std::string_view(&types[i], 1);
    } else if (takesValue(letter) && value != values.end()) {
      // A value of the wrong kind prints "?" but is still used up, which keeps the later letters
      // and values in step.
      if (!writeValue(stream, letter, *value++)) stream << "?";
    }
  }
  const char last = lower(types.back());
  // These endings leave the line open for the next call: "i_" with 1 writes "1, " and no newline.
  if (last != '_' && last != '|' && last != 'o') stream << "\n";
}

void DumpComError(const com::ComError& error) {
  std::string source, description;
  if (const com::ComPtr<IErrorInfo>& info = error.errorInfo()) {
    BSTR text = nullptr;
    if (SUCCEEDED(info->GetSource(&text))) source = com::toUtf8(text);
    SysFreeString(text);
    // Reset so that a failing GetDescription cannot lead to freeing the first string twice.
    // SysFreeString accepts null.
    text = nullptr;
    if (SUCCEEDED(info->GetDescription(&text))) description = com::toUtf8(text);
    SysFreeString(text);
  }
  TraceStream& stream = *GetTraceStream();
  stream << "Com_Error\n"
         << formatted("\tCode = %08lx\n", static_cast<unsigned long>(static_cast<uint32_t>(error.hr())))
         << formatted("\tCode meaning = %s\n", com::errorMessage(error.hr()).c_str())
         << formatted("\tSource = %s\n", source.c_str())
         << formatted("\tDescription = %s\n", description.c_str());
}

// The milliseconds are scaled to fill six digits, so 42 appears as "042000". The remainders keep
// the name lookups inside their tables.
CStdString TraceTimeStamp(const std::tm& localTime, int milliseconds) {
  CStdString stamp;
  stamp.Format("[%s %s %2.2d %2.2d:%2.2d:%2.2d-%6.6lu]", dayNames[localTime.tm_wday % 7],
               monthNames[localTime.tm_mon % 12], localTime.tm_mday, localTime.tm_hour,
               localTime.tm_min, localTime.tm_sec,
               static_cast<unsigned long>(milliseconds) * 1000UL);
  return stamp;
}

CStdString TraceTimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm localTime{};
  localtime_r(&seconds, &localTime);
  // Taken from the same clock reading as the seconds, so the two belong together.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return TraceTimeStamp(localTime, static_cast<int>(milliseconds));
}
