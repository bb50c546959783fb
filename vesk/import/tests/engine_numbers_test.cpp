/*
 * Checks the conversion between gon and radian text, and number text with a trailing state letter.
 * One test sends gon values out through RadiansText and back through ReadGonOfRadians; the other
 * takes state letters off, puts them on and checks the digits NumberText chooses.
 */
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vesk/import/EngineNumbers.h"
#include "vesk/model/items/Location.h"

namespace vesk {
namespace {

TEST(EngineNumbers, RotationsReadBackExactlyAndAgreeWithTheConversion) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> gon(-400.0, 400.0);
  for (int i = 0; i < 20000; ++i) {
    // The first ten values are the multiples of 0.1 from 0 to 0.9, so zero is covered; the fixed
    // seed makes a failure among the rest repeat.
    const double value = i < 10 ? i * 0.1 : gon(random);
    const std::string text = RadiansText(value);
    double back = 0.0;
    ASSERT_TRUE(ReadGonOfRadians(text, back)) << text;
    // Compared exactly: the text must carry enough digits to restore the very same double.
    ASSERT_EQ(back, value) << text;
    // The text is the rotation in radians, whatever digits it took.
    EXPECT_NEAR(std::stod(text), value * std::numbers::pi / 200.0, 1e-15 * std::abs(value) + 1e-300);
  }
  EXPECT_EQ(RadiansText(0.0), "0");
  EXPECT_EQ(RadiansText(100.0), "1.5707963267948966");
}

TEST(EngineNumbers, StateLettersAndShortestNumbers) {
  struct Case {
    std::string_view word;
    int state;
    std::string_view rest;
  };
  for (const Case& c : {Case{"1.5f", Location::stateFixed, "1.5"}, Case{"2w", Location::stateWeighted, "2"},
                        Case{"3", Location::stateUnknown, "3"}, Case{"f", Location::stateUnknown, "f"},
                        Case{"1.5F", Location::stateUnknown, "1.5F"}}) {
    // A copy, because TakeStateLetter shortens the view it is given.
    std::string_view word = c.word;
    EXPECT_EQ(TakeStateLetter(word), c.state) << c.word;
    EXPECT_EQ(word, c.rest) << c.word;
  }
  EXPECT_EQ(StatedText("1.5", Location::stateFixed), "1.5f");
  EXPECT_EQ(StatedText("1.5", Location::stateUnknown), "1.5");
  EXPECT_EQ(NumberText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(NumberText(1e-7), "1e-07");
}

}  // namespace
}  // namespace vesk
