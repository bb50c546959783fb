/*
 * Checks the number parsing, rounding, text and console helpers, mostly through tables of inputs
 * and expected results. Two kinds of number reading are kept apart: IsNumber and
 * StrToDoubleChecked accept only a text that is a number as a whole, while StrToDouble and
 * StrToInt take a leading number and use a default when there is no value. VariantFromText follows
 * the strict kind when it chooses between a double and a string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "shared/util_text.h"
#include "shared/util_variant.h"

namespace {

TEST(Numbers, IsNumberWantsTheWholeText) {
  struct Case {
    const char* text;
    bool number;
    double value;  // what the out argument receives either way
  };
  // A refused text still yields the number it begins with: "1-2" gives 1 and "0x10" gives 16. A
  // dot without digits after it is refused, but one without digits before it is not.
  const Case cases[] = {
      {" 12.5 ", true, 12.5}, {"-3", true, -3.0},    {"1e5", true, 1e5},    {"+7", true, 7.0},
      {"1E-3", true, 1e-3},   {".5", true, 0.5},     {"", false, 0.0},      {"1 2", false, 1.0},
      {"abc", false, 0.0},    {"1-2", false, 1.0},   {"e5", false, 0.0},    {"12.", false, 12.0},
      {"   ", false, 0.0},    {"1,5", false, 1.0},   {"1.2.3", false, 1.2}, {"--1", false, 0.0},
      {"1e", false, 1.0},     {"0x10", false, 16.0}, {"1e5 m", false, 1e5},   {"#N/A", false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -99.0;
    EXPECT_EQ(c.number, IsNumber(c.text, &value));
    // For an empty text the stored value is not checked, so the 0.0 in its row promises nothing.
    if (*c.text != '\0') {
      EXPECT_DOUBLE_EQ(c.value, value);
    }
    EXPECT_EQ(c.number, IsNumber(c.text));
  }
}

TEST(Numbers, ReadsEachValueToTheBitAsTheCLibraryDoes) {
  // These sit at the edges of double: 9007199254740993 is 2^53 + 1 and has no exact double,
  // 1.7976931348623159e308 overflows to infinity, and 2.47e-324 lies near half the smallest
  // positive double.
  const char* const texts[] = {
      "0.1", "9007199254740993", "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
      "1e-400", "1e400", "1.7976931348623158e308", "1.7976931348623159e308", "-0.0", "123456.78901234567",
      "0.30000000000000004", "inf", "-Infinity", "5e-1", "00012.5000",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    double value = 0.0;
    IsNumber(text, &value);
    const double expected = std::strtod(text, nullptr);
    // Equality alone would let 0.0 pass for -0.0.
    EXPECT_EQ(std::signbit(expected), std::signbit(value));
    EXPECT_TRUE(value == expected || (std::isnan(value) && std::isnan(expected)));
  }
}

// A false result has two meanings for value: an empty text leaves it as it was, and any other
// refused text here overwrites it, with 1.0 for "1-2" and 0.0 for "#N/A".
TEST(Numbers, CheckedConversionTellsWhetherTheTextWasANumber) {
  double value = 5.0;
  EXPECT_FALSE(StrToDoubleChecked("", value));
  EXPECT_EQ(5.0, value);
  EXPECT_TRUE(StrToDoubleChecked("2.25", value));
  EXPECT_EQ(2.25, value);
  EXPECT_FALSE(StrToDoubleChecked("1-2", value));
  EXPECT_EQ(1.0, value);
  EXPECT_FALSE(StrToDoubleChecked("#N/A", value));
  EXPECT_EQ(0.0, value);
}

TEST(Numbers, ValueTextsAndDefaults) {
  EXPECT_FALSE(IsValue(""));
  EXPECT_FALSE(IsValue("#n/a"));
  EXPECT_FALSE(IsValue("#N/A"));
  EXPECT_TRUE(IsValue("0"));
  double d = 0;
  EXPECT_FALSE(StrToDouble("#N/A", d, 5.0));
  EXPECT_EQ(5.0, d);
  // Leading blanks and trailing letters are tolerated: 2.5e1 is read as 25 and the x is ignored.
  EXPECT_TRUE(StrToDouble(" 2.5e1x", d, 5.0));
  EXPECT_EQ(25.0, d);
  int i = 0;
  EXPECT_FALSE(StrToInt("", i, -1));
  EXPECT_EQ(-1, i);
  EXPECT_TRUE(StrToInt("42.9", i, -1));
  EXPECT_EQ(42, i);
  EXPECT_TRUE(StrToInt("-7", i, -1));
  EXPECT_EQ(-7, i);
}

TEST(Numbers, RoundTo3HalvesAwayFromZero) {
  // 2.0625 is exact in binary, so 2062.5 thousandths is a true half. Rounding halves to even would
  // give 2.062.
  EXPECT_EQ(2.063, RoundTo3(2.0625));
  EXPECT_EQ(-2.063, RoundTo3(-2.0625));
  EXPECT_EQ(0.0, RoundTo3(0.0));
  EXPECT_EQ(1.234, RoundTo3(1.2344));
  EXPECT_EQ(3e9, RoundTo3(3e9));  // beyond 32 bits: unrounded
  EXPECT_TRUE(std::isnan(RoundTo3(std::nan(""))));
}

TEST(Numbers, KeepMinAndMax) {
  double m = 1.0;
  EXPECT_TRUE(KeepMin(m, 0.5));
  // An equal value does not count as a new minimum, so the result is false.
  EXPECT_FALSE(KeepMin(m, 0.5));
  EXPECT_EQ(0.5, m);
  EXPECT_TRUE(KeepMax(m, 2.0));
  EXPECT_FALSE(KeepMax(m, 1.0));
  EXPECT_EQ(2.0, m);
}

TEST(Text, IdsTrimAndDigits) {
  // A negative argument asks for the next number of a count kept between calls; 7 is returned as
  // it is and does not advance it. The expected 1 needs these to be the first such calls in the
  // process.
  EXPECT_EQ("1", NextId(-1));
  EXPECT_EQ("2", NextId(-1));
  EXPECT_EQ("7", NextId(7));
  EXPECT_EQ("3", NextId(-1));
  EXPECT_EQ("-12", IntToStr(-12));
  EXPECT_EQ("a b", Trim(" \ta b\r\n"));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(Text, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // Letters before the first star must match in case (A* refuses abc), while those after it need
  // not (*.TXT takes notes.txt). For *ab against aab the match must try again from the second a,
  // since the first is not followed by b.
  const Case cases[] = {
      {"*.TXT", "notes.txt", true}, {"A*", "abc", false},        {"a*", "aBC", true},
      {"a?c", "abc", true},         {"*", "", true},             {"", "", true},
      {"", "a", false},             {"a*b*c", "axxbyyc", true},  {"a*b*c", "axxbyy", false},
      {"*ab", "aab", true},         {"?", "", false},            {"run.*", "run.out", true},
      {"Run.*", "run.out", false},  {"*.inp", "net.inp.bak", false}, {"**", "x", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.matches, WildcardMatch(c.pattern, c.text)) << c.pattern << " / " << c.text;
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_TRUE(HasWildcard("*"));
  EXPECT_FALSE(HasWildcard("abc"));
}

TEST(Text, ConsoleAnswerTakesTheFirstTwoCharacters) {
  // Each call consumes a whole line: " rest" is dropped, and the second call starts at the next
  // line.
  std::istringstream input("yn rest\ny\n\n");
  std::streambuf* previous = std::cin.rdbuf(input.rdbuf());
  char second = 'x';
  EXPECT_EQ('y', ReadConsoleAnswer(second));
  EXPECT_EQ('n', second);
  EXPECT_EQ('y', ReadConsoleAnswer(second));
  EXPECT_EQ('\0', second);
  EXPECT_EQ('\0', ReadConsoleAnswer(second));
  EXPECT_EQ('\0', ReadConsoleAnswer(second));  // at the end of the input
  // input is destroyed at the end of the test, so std::cin must not keep its buffer. Setting a
  // buffer also clears the end-of-input state.
  std::cin.rdbuf(previous);
}

TEST(Text, VariantFromTextKeepsNumbersAsDoubles) {
  const com::ComVariant number = VariantFromText(" 12.5 ");
  EXPECT_EQ(VT_R8, number.vt);
  EXPECT_EQ(12.5, number.dblVal);
  const com::ComVariant text = VariantFromText("1-2");
  EXPECT_EQ(VT_BSTR, text.vt);
  EXPECT_EQ("1-2", com::toUtf8(text.bstrVal));
}

}  // namespace
