/*
 * Checks counting, extracting and replacing tokens in UTF-16 text, mostly through tables of cases.
 * Tokens are numbered from 1, and -1 stands for the last one. The final checks pass a result of
 * replaceTokens to countTokens and tokenRange, so the three functions must agree on what a token
 * is.
 */
#include <gtest/gtest.h>

#include "TokenText.h"

namespace brevic {
namespace {

TEST(TokenText, CountsTokensSeparatedByRunsOfBlanksTabsAndLineEnds) {
  EXPECT_EQ(3, countTokens(u"one  two\tthree"));
  // Separators at either end make no empty tokens: only a and b count.
  EXPECT_EQ(2, countTokens(u"\r\n a\n\rb \t"));
  EXPECT_EQ(0, countTokens(u""));
  EXPECT_EQ(0, countTokens(u" \t\r\n"));
}

TEST(TokenText, RangeKeepsTheTextsOwnSeparators) {
  const std::u16string_view text = u"one  two\tthree";
  struct Case {
    int first, last;
    std::u16string expected;
  };
  const Case cases[] = {
      {2, 0, u"two"},
      {1, 3, u"one  two\tthree"},
      {2, -1, u"two\tthree"},
      {3, 2, u"three"},   // a last index not above the first gives one token
      {-1, 0, u"three"},
      {4, 0, u""},
      {2, 9, u""},        // a range ending past the text is empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, tokenRange(text, c.first, c.last)) << c.first << "," << c.last;
  }
}

TEST(TokenText, ReplaceEditsInPlaceAndPadsMissingTokens) {
  struct Case {
    std::u16string text;
    int first, last;
    std::u16string value, expected;
  };
  // Separators inside the replaced range go with it and those outside stay. Tokens missing before
  // the target are filled in: setting token 3 of "one" gives "one #N/A x".
  const Case cases[] = {
      {u"one  two\tthree", 2, 0, u"2", u"one  2\tthree"},
      {u"one  two\tthree", 1, 2, u"x", u"x\tthree"},
      {u"one  two\tthree", 2, -1, u"tail", u"one  tail"},
      {u"one two", 3, 0, u"three", u"one two three"},
      {u"one", 3, 0, u"x", u"one #N/A x"},
      {u"", 1, 0, u"x", u"x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, replaceTokens(c.text, c.first, c.last, c.value));
  }
  const std::u16string padded = replaceTokens(u"", 3, 0, u"x");
  EXPECT_EQ(3, countTokens(padded));
  EXPECT_EQ(u"#N/A", tokenRange(padded, 1, 0));
  EXPECT_EQ(u"#N/A", tokenRange(padded, 2, 0));
  EXPECT_EQ(u"x", tokenRange(padded, 3, 0));
}

}  // namespace
}  // namespace brevic
