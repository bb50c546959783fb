/*
 * Checks the text that the trace functions and writers produce, by sending it to a string stream
 * and comparing whole outputs. The fixture saves the process-wide trace pointer, each of its tests
 * redirects the trace or writes to the stream directly, and traced flushes before reading because
 * text is buffered. TearDown puts the old pointer back, so no later test writes to a destroyed
 * stream. The last test needs no stream and checks time stamps alone.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "com/com_variant.h"
#include "com/safearray.h"
#include "shared/util_trace.h"

namespace {

// Points the process-wide trace at a string for the duration of a test.
class Trace : public ::testing::Test {
protected:
  void SetUp() override { previous = GetTraceStream(); }
  void TearDown() override { GetTraceStream() = previous; }
  std::string traced() {
    stream.Flush();
    return output.str();
  }
  // Must come before stream, which is built with its address; members are destroyed in reverse
  // order, so the target outlives its writer.
  std::ostringstream output;
  TraceStream stream{&output};
  TraceStream* previous = nullptr;
};

// The u argument redirects the trace to the stream it is given, so the calls after the first need
// no stream.
TEST_F(Trace, LineFormat) {
  TraceFormat("x", "uii", stream, 1, 2);
  EXPECT_EQ(&stream, GetTraceStream());
  // The underscore ends the call with a separator instead of a line feed, so the 3 and the next
  // call share one line: "3, t  (4, 5)".
  TraceFormat("", "i_", 3);
  TraceFormat("t", "(ii)", 4, 5);
  TraceFormat("Parse Error", "c", "At line 3:\nbad tag");
  TraceFormat("only", "");
  TraceFormat("m", "IlDb", 6, 70000L, 0.1, static_cast<unsigned char>(200));
  TraceFormat("g", "rps", TraceRect{1, 2, 3, 4}, TracePoint{5, 6}, TraceSize{7, 8});
  TraceFormat("y", "y|", std::vector<CStdString>{"a", "b"});
  // A string where the format expects an integer prints as a question mark.
  TraceFormat("w", "ci", "text", "not a number");
  EXPECT_EQ(
      "x  1, 2\n"
      "3, t  (4, 5)\n"
      "Parse Error  At line 3:\nbad tag\n"
      "only\n"
      "m  6, 70000, 0.1, 200\n"
      "g  ( 1, 2, 3, 4 ), ( 5, 6 ), ( 7, 8 )\n"
      "y  a|b| |"
      "w  text, ?\n",
      traced());
}

TEST_F(Trace, Variants) {
  GetTraceStream() = &stream;
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  // The array's lower bound is 1, so this fills the first of two elements. The second stays empty
  // and prints as EMPTY.
  LONG index = 1;
  com::ComVariant first(int32_t{7});
  SafeArrayPutElement(array, &index, &first);
  com::ComVariant elements;
  elements.vt = VT_ARRAY | VT_VARIANT;
  elements.parray = array;
  com::ComVariant numbers;
  numbers.vt = VT_ARRAY | VT_I4;
  numbers.parray = SafeArrayCreateVector(VT_I4, 0, 1);

  // A true value prints only VARIANT, and the VT_I4 array adds no text between its separator and
  // the line feed.
  TraceFormat("v", "vvvvvvvv", com::ComVariant(), com::ComVariant(int16_t{-2}),
              com::ComVariant(2.5), com::ComVariant("Zürich"), com::ComVariant::error(E_FAIL),
              com::ComVariant(true), elements, numbers);
  EXPECT_EQ("v  EMPTY, -2, 2.5, Zürich, ERROR, VARIANT, 7, EMPTY, , \n", traced());
}

TEST_F(Trace, StreamWritersAndBuffering) {
  // A float shows 6 significant digits and a double 15.
  stream << static_cast<const char*>(nullptr) << " " << TraceHex{255} << " " << 1.0f / 3.0f << " "
         << 1.0 / 3.0;
  EXPECT_EQ("", output.str());  // no line feed yet: still buffered
  stream << "\n";
  EXPECT_EQ("(NULL) 0xFF 0.333333 0.333333333333333\n", output.str());

  output.str("");
  const std::string longText(600, 'a');
  stream << longText;
  EXPECT_FALSE(output.str().empty());  // parts that no longer fit went out
  EXPECT_EQ(longText, traced());
}

TEST_F(Trace, ComErrorDump) {
  GetTraceStream() = &stream;
  try {
    com::check(com::reportError(E_INVALIDARG, GUID_NULL, "Key holds |", "BrevicLib.Brevic"));
    FAIL() << "no error raised";
  } catch (const com::ComError& error) {
    DumpComError(error);
  }
  // An error without details still gets its Source and Description lines. The number 256 is the
  // code's distance from 0x80040200: 0x300 - 0x200 = 0x100.
  DumpComError(com::ComError(com::makeHresult(0x80040300)));
  EXPECT_EQ("Com_Error\n\tCode = 80070057\n\tCode meaning = " + com::errorMessage(E_INVALIDARG) +
                "\n\tSource = BrevicLib.Brevic\n\tDescription = Key holds |\n"
                "Com_Error\n\tCode = 80040300\n\tCode meaning = IDispatch error #256\n"
                "\tSource = \n\tDescription = \n",
            traced());
}

TEST(TraceStamp, DayAndMonthNames) {
  std::tm thursday{};
  thursday.tm_wday = 4;
  thursday.tm_mon = 11;
  thursday.tm_mday = 17;
  thursday.tm_hour = 9;
  thursday.tm_min = 5;
  thursday.tm_sec = 3;
  EXPECT_EQ("[Thr Dec 17 09:05:03-123000]", TraceTimeStamp(thursday, 123));
  EXPECT_EQ('[', TraceTimeStamp()[0]);
  // The length can only hold on every date and time if short numbers are padded.
  EXPECT_EQ(28, TraceTimeStamp().GetLength());
}

}  // namespace
