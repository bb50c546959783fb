/*
 * Pins down how com::ComVariant converts between text, numbers, currency, booleans and dates, and
 * which error code a refused conversion gives. A table of cases drives the text-to-number test;
 * the other tests go from numbers to text, through dates, between numeric types, and over values
 * that have no conversion. changeType converts in place and returns an HRESULT, while as returns a
 * converted value, so the failure cases use the former and the value cases mostly the latter.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "com/com_variant.h"
#include "com/error.h"

namespace {

struct TextCase {
  const char* text;
  VARTYPE vt;
  HRESULT hr;
  // Failing cases put 0 here, which the test does not look at.
  double value;  // the converted value read as a double when hr is S_OK
};

class TextToNumber : public testing::TestWithParam<TextCase> {};

TEST_P(TextToNumber, ConvertsOrReports) {
  const TextCase& c = GetParam();
  com::ComVariant v(c.text);
  EXPECT_EQ(c.hr, v.changeType(c.vt)) << c.text;
  if (c.hr == S_OK) {
    EXPECT_EQ(c.vt, v.vt);
    // Reads the number from a copy, so that v itself keeps the type just checked.
    EXPECT_DOUBLE_EQ(c.value, com::ComVariant(v).toDouble());
  } else {
    EXPECT_EQ(VT_BSTR, v.vt) << "a failed conversion leaves the value alone";
  }
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range is
// checked after rounding, so 32767.5 becomes 32768 and overflows VT_I2. Text beyond a double's
// range, as 1e400, reads as infinity and passes even to VT_R4, but 1e39 is a finite double above
// the largest float and overflows. Currency keeps four decimals, hence 123.4568.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    testing::Values(TextCase{"12", VT_I4, S_OK, 12}, TextCase{"40000", VT_I2, DISP_E_OVERFLOW, 0},
                    TextCase{"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
                    TextCase{"-32768", VT_I2, S_OK, -32768}, TextCase{"32767.5", VT_I2, DISP_E_OVERFLOW, 0},
                    TextCase{" 2.5 ", VT_I4, S_OK, 2}, TextCase{"3.5", VT_I4, S_OK, 4},
                    TextCase{"-2.5", VT_I4, S_OK, -2}, TextCase{"1e3", VT_I4, S_OK, 1000},
                    TextCase{"+7", VT_UI1, S_OK, 7}, TextCase{"256", VT_UI1, DISP_E_OVERFLOW, 0},
                    TextCase{"-1", VT_UI4, DISP_E_OVERFLOW, 0}, TextCase{"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
                    TextCase{"", VT_R8, DISP_E_TYPEMISMATCH, 0}, TextCase{"nan", VT_R8, DISP_E_TYPEMISMATCH, 0},
                    TextCase{"0x10", VT_I4, DISP_E_TYPEMISMATCH, 0}, TextCase{"--1", VT_I4, DISP_E_TYPEMISMATCH, 0},
                    TextCase{"1e400", VT_R8, S_OK, HUGE_VAL}, TextCase{"1e400", VT_R4, S_OK, HUGE_VAL},
                    TextCase{"1e-400", VT_R8, S_OK, 0}, TextCase{"1e39", VT_R4, DISP_E_OVERFLOW, 0},
                    TextCase{"0.1", VT_R8, S_OK, 0.1}, TextCase{"123.45678", VT_CY, S_OK, 123.4568},
                    TextCase{"9223372036854775807", VT_I8, S_OK, 9223372036854775807.0},
                    TextCase{"1e19", VT_I8, DISP_E_OVERFLOW, 0}, TextCase{"true", VT_BOOL, S_OK, -1},
                    TextCase{"FALSE", VT_BOOL, S_OK, 0}, TextCase{"2", VT_BOOL, S_OK, -1},
                    TextCase{"yes", VT_BOOL, DISP_E_TYPEMISMATCH, 0}));

TEST(VariantConvert, NumbersToTextAreShortestAndLocaleIndependent) {
  // A decimal comma in the user's locale must not leak into stored text.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case {
    com::ComVariant value;
    const char* text;
  };
  // fromCurrency takes ten-thousandths, so 1234500 is 123.45 and -5 is -0.0005.
  const Case cases[] = {
      {com::ComVariant(0.1), "0.1"},
      {com::ComVariant(-1234.5), "-1234.5"},
      {com::ComVariant(1e20), "1e+20"},
      {com::ComVariant(2.5f), "2.5"},
      {com::ComVariant(int32_t{-7}), "-7"},
      {com::ComVariant(uint8_t{255}), "255"},
      {com::ComVariant::fromCurrency(1234500), "123.45"},
      {com::ComVariant::fromCurrency(-5), "-0.0005"},
      {com::ComVariant(true), "-1"},
      {com::ComVariant(false), "0"},
      {com::ComVariant(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.value.toString()) << c.text;
  // A boolean becomes "-1" or "0" unless this flag asks for words. The temporary from as owns the
  // string and lives until the whole statement ends, so toUtf8 can still read it.
  EXPECT_EQ("True", com::toUtf8(com::ComVariant(true).as(VT_BSTR, VARIANT_ALPHABOOL).bstrVal));
  // Round trip of awkward doubles through text is exact.
  for (double x : {0.1 + 0.2, 1.0 / 3.0, 6378137.123456789, -1e-300}) {
    com::ComVariant text = com::ComVariant(x).as(VT_BSTR);
    EXPECT_EQ(x, text.toDouble());
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

// A date counts days from 1899-12-30, with the time of day as its fraction. Before that day the
// fraction still counts forward within the day: 06:00 on 1899-12-29 is day -1 with 0.25, written
// -1.25 and not -0.75.
TEST(VariantConvert, DatesAreAutomationDays) {
  struct Case {
    const char* text;
    double date;
  };
  const Case cases[] = {
      {"1899-12-30", 0.0},
      {"1900-01-01", 2.0},
      {"2026-12-13", 46369.0},
      {"2000-02-29 12:00:00", 36585.5},
      {"1899-12-29 06:00:00", -1.25},
      {"06:00:00", 0.25},
  };
  for (const Case& c : cases) {
    com::ComVariant text(c.text);
    com::ComVariant date = text.as(VT_DATE);
    EXPECT_DOUBLE_EQ(c.date, date.date) << c.text;
    // The text must come back unchanged, so midnight drops the time and day 0 with a time drops
    // the date, as in "06:00:00".
    EXPECT_EQ(c.text, date.toString());
  }
  // A "T" separator and missing seconds are accepted on input but not kept on output.
  com::ComVariant t("2000-02-29T12:30");
  EXPECT_EQ("2000-02-29 12:30:00", t.as(VT_DATE).toString());
  // In turn: no leap day in 2001, no month 13, no hour 24, a bare number, and a year before 100.
  for (const char* bad : {"2001-02-29", "2000-13-01", "2000-01-01 24:00", "12", "0099-01-01"})
    EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant(bad).changeType(VT_DATE)) << bad;
  // Three million days lead past the year 9999, where automation dates end.
  EXPECT_EQ(DISP_E_OVERFLOW, com::ComVariant(3e6).changeType(VT_DATE));
}

TEST(VariantConvert, NumericRangesBetweenTypes) {
  EXPECT_EQ(DISP_E_OVERFLOW, com::ComVariant(40000).changeType(VT_I2));
  EXPECT_EQ(DISP_E_OVERFLOW, com::ComVariant(std::nan("")).changeType(VT_I4));
  EXPECT_EQ(DISP_E_OVERFLOW, com::ComVariant(1e300).changeType(VT_CY));
  EXPECT_EQ(-2, com::ComVariant(-1.5).as(VT_I1).cVal);
  EXPECT_EQ(25000, com::ComVariant::fromCurrency(25000).as(VT_CY).cyVal.int64);
  EXPECT_EQ(2, com::ComVariant::fromCurrency(25000).as(VT_I4).lVal);  // 2.5 rounds to even
  EXPECT_EQ(4, com::ComVariant::fromCurrency(35000).as(VT_I4).lVal);
  // Any non-zero number is true; rounding first would turn 0.5 into 0 and so into false.
  EXPECT_EQ(VARIANT_TRUE, com::ComVariant(0.5).as(VT_BOOL).boolVal);
  EXPECT_EQ(-1, com::ComVariant(true).as(VT_I2).iVal);
  EXPECT_EQ(0, com::ComVariant().as(VT_R8).dblVal);
  // toInt32 throws where changeType would return the code.
  EXPECT_THROW(com::ComVariant("abc").toInt32(), com::ComError);
}

TEST(VariantConvert, ObjectsNullsAndErrorsDoNotBecomeValues) {
  EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant::null().changeType(VT_I4));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant::null().changeType(VT_BSTR));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant::missing().changeType(VT_BSTR));
  // Even a null object pointer is refused rather than turned into empty text.
  EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant(static_cast<IUnknown*>(nullptr)).changeType(VT_BSTR));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, com::ComVariant(1).changeType(VT_ERROR));
  EXPECT_EQ(DISP_E_BADVARTYPE, com::ComVariant(1).changeType(VT_VARIANT));
  com::ComVariant empty;
  // An empty value does convert: to VT_NULL here, and to 0 or "" in the tests above.
  EXPECT_EQ(S_OK, empty.changeType(VT_NULL));
  EXPECT_EQ(VT_NULL, empty.vt);
}

}  // namespace
