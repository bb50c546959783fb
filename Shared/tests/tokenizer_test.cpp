/*
 * Checks the tokenizer, which reads a text token by token and edits single tokens in place. Its
 * last constructor argument selects the mode: false skips runs of separators, true makes every
 * separator end a token, so tokens can be empty. Tokens are numbered from 1, and negative numbers
 * count from the end. First, Next and SeekToken move a current token, which the relative
 * operations, GetPreceding and GetRemainder(0) start from. Later tests cover number layouts, dates
 * and pattern matching, and the last one runs the numbered operations over random texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "com/com_variant.h"
#include "shared/Tokenizer.h"

namespace {

constexpr const char* whiteSpace = " \t\n\r";

// Starts again with First, so the result does not depend on how far the tokenizer had read.
std::vector<CStdString> readAll(CTokenizer& tokenizer) {
  std::vector<CStdString> tokens;
  CStdString token;
  for (bool more = tokenizer.First(token); more; more = tokenizer.Next(token))
    tokens.push_back(token);
  return tokens;
}

using Tokens = std::vector<CStdString>;

TEST(Tokenizer, SkipModeGivesOnlyNonEmptyTokens) {
  CTokenizer tokenizer("  S1\t 12.5  \r\n #N/A  ", whiteSpace, false);
  EXPECT_EQ((Tokens{"S1", "12.5", "#N/A"}), readAll(tokenizer));
  EXPECT_EQ(3, tokenizer.CountTokens());
  tokenizer.SetText("");
  EXPECT_EQ(Tokens{}, readAll(tokenizer));
  EXPECT_EQ(0, tokenizer.CountTokens());
  tokenizer.SetText(" \t ");
  EXPECT_EQ(0, tokenizer.CountTokens());
}

TEST(Tokenizer, SeparatorModeGivesEmptyTokens) {
  // A "\r\n" pair counts as one separator here. Taken singly, its characters would give five
  // tokens instead of three.
  CTokenizer lines("first\r\n\r\nthird", "\r\n", true);
  EXPECT_EQ((Tokens{"first", "", "third"}), readAll(lines));
  EXPECT_EQ(3, lines.CountTokens());
  // A closing separator ends with one empty token the count leaves out.
  lines.SetText("a\r\nb\r\n");
  EXPECT_EQ((Tokens{"a", "b", ""}), readAll(lines));
  EXPECT_EQ(2, lines.CountTokens());
  lines.SetText("");
  // Reading an empty text gives one empty token, although the count is 0.
  EXPECT_EQ(Tokens{""}, readAll(lines));
  EXPECT_EQ(0, lines.CountTokens());

  CTokenizer fields("a,,c", ",", true);
  EXPECT_EQ((Tokens{"a", "", "c"}), readAll(fields));
  EXPECT_EQ("c", fields.GetTokens(-1));
  // Token 2 is empty, so the range begins right at the separator behind it.
  EXPECT_EQ(",c", fields.GetTokens(2, 3));
  EXPECT_EQ("a,", fields.GetTokens(1, 2));  // up to the end of token 2, not behind its separator
}

TEST(Tokenizer, GetTokensByNumber) {
  CTokenizer tokenizer("a  bb c\tdd e", whiteSpace, false);
  EXPECT_EQ("e", tokenizer.GetTokens(-1, 0));
  EXPECT_EQ("bb c\tdd", tokenizer.GetTokens(2, 4));
  // A range reaching past the last token gives nothing; it is not cut to the tokens that exist.
  EXPECT_EQ("", tokenizer.GetTokens(2, 9));
  EXPECT_EQ("", tokenizer.GetTokens(6, 0));
  EXPECT_EQ("", tokenizer.GetTokens(0, 0));
  EXPECT_EQ("c", tokenizer.GetTokens(3, 2));  // last not above first: the single token
  EXPECT_EQ("dd e", tokenizer.GetTokens(-2, -1));
  // The call before read up to the last token, which is now the current one.
  EXPECT_EQ(5, tokenizer.GetCounter());
  EXPECT_EQ("c\tdd e", tokenizer.GetRemainder(3));
  EXPECT_EQ("", tokenizer.GetRemainder(7));
}

TEST(Tokenizer, ReadingOnAfterASeek) {
  CTokenizer tokenizer("one two  three four", " ", false);
  // Makes token 2 current, so Next goes on with token 3.
  tokenizer.SeekToken(2);
  CStdString token;
  ASSERT_TRUE(tokenizer.Next(token));
  EXPECT_EQ("three", token);
  EXPECT_EQ(3, tokenizer.GetCounter());
  // The text before the current token, without the separators between them.
  EXPECT_EQ("one two", tokenizer.GetPreceding());
  EXPECT_EQ("four", tokenizer.GetRemainder(0));

  CTokenizer lines("x;y;z", ";", true);
  lines.First(token);
  lines.Next(token);
  EXPECT_EQ("x", lines.GetPreceding());
  EXPECT_EQ("z", lines.GetRemainder(0));
}

TEST(Tokenizer, NumbersOfTokens) {
  CTokenizer tokenizer("1.5 abc 1-2 -4", " ", false);
  long l = 0;
  // The fraction is dropped: 1.5 reads as 1. Text that is no number as a whole, such as "1-2", is
  // refused.
  EXPECT_TRUE(tokenizer.GetTokenLong(1, l));
  EXPECT_EQ(1, l);
  EXPECT_FALSE(tokenizer.GetTokenLong(2, l));
  EXPECT_FALSE(tokenizer.GetTokenLong(3, l));
  EXPECT_TRUE(tokenizer.GetTokenLong(-1, l));
  EXPECT_EQ(-4, l);
  double d = 0;
  EXPECT_TRUE(tokenizer.GetTokenDouble(1, d));
  EXPECT_EQ(1.5, d);
  EXPECT_FALSE(tokenizer.GetTokenDouble(9, d));
  // A failed read leaves the value of the last good one.
  EXPECT_EQ(1.5, d);
}

TEST(Tokenizer, SetTokensReplacesInsertsAndPads) {
  struct Case {
    int first;
    int last;
    const char* expected;
  };
  // With last 0, an existing token is replaced, and a number just outside the text adds one.
  // Farther out, "#N/A" fills the gap: token 5 of "a b" needs fillers for 3 and 4, and -4 needs
  // one for -2 - 1 = -3. A last beyond the end means up to the end, and one below first means the
  // single token.
  const Case cases[] = {
      {5, 0, "a b #N/A #N/A x"}, {3, 0, "a b x"},   {0, 0, "x a b"}, {-1, 0, "a x"},
      {1, 2, "x"},               {1, 9, "x"},       {2, 1, "a x"},   {-3, 0, "x a b"},
      {-4, 0, "x #N/A a b"},
  };
  for (const Case& c : cases) {
    CTokenizer tokenizer("a b", " ", false);
    EXPECT_TRUE(tokenizer.SetTokens(c.first, "x", c.last));
    EXPECT_EQ(c.expected, tokenizer.GetText()) << c.first << ", " << c.last;
  }
  CTokenizer empty("", " ", false);
  // The first token of an empty text gets no separator in front.
  empty.SetTokens(1, "x", 0);
  EXPECT_EQ("x", empty.GetText());
  empty.SetText("");
  empty.SetTokens(3, "x", 0);
  EXPECT_EQ("#N/A #N/A x", empty.GetText());
  // Text around the edited tokens stays as it was.
  CTokenizer spaced("  a\t\tb  ", whiteSpace, false);
  spaced.SetTokens(2, "yy", 0);
  EXPECT_EQ("  a\t\tyy  ", spaced.GetText());
}

TEST(Tokenizer, RelativeEditingCountsFromTheCurrentToken) {
  CTokenizer tokenizer("p1 10 20 30", " ", false);
  CStdString token;
  tokenizer.First(token);
  tokenizer.Next(token);  // token 2 is current
  // One behind token 2 is token 3, so 20 becomes 21.
  EXPECT_TRUE(tokenizer.SetTokensRelative(1, "21"));
  EXPECT_EQ("p1 10 21 30", tokenizer.GetText());
  // The edit did not move the current token, so Next gives the token just written.
  ASSERT_TRUE(tokenizer.Next(token));
  EXPECT_EQ("21", token);
  EXPECT_TRUE(tokenizer.SetTokenIntRelative(1, 31, "%03d"));
  EXPECT_EQ("p1 10 21 031", tokenizer.GetText());
  // The last argument ends the range: tokens 1 and 2 together become "P7".
  EXPECT_TRUE(tokenizer.SetTokenInt(1, 7, "P%d", 2));
  EXPECT_EQ("P7 21 031", tokenizer.GetText());
}

TEST(Tokenizer, FormatNumberKeepsTheColumn) {
  CTokenizer tokenizer("P1    12.345     7.5", " ", false);
  // The new number takes the decimals of the old one, three here, and ends in the same column. The
  // blanks in front give way, so 123.457 below takes up one more of them.
  EXPECT_TRUE(tokenizer.FormatNumber(2, -1.5));
  EXPECT_EQ("P1    -1.500     7.5", tokenizer.GetText());
  EXPECT_TRUE(tokenizer.SetTokenDouble(2, 123.4567));
  EXPECT_EQ("P1   123.457     7.5", tokenizer.GetText());
  EXPECT_FALSE(tokenizer.FormatNumber(2, 0.0));       // below the last decimal
  EXPECT_FALSE(tokenizer.FormatNumber(2, 100000.0));  // wider than the column
  // Rounded to three decimals it is 100000.000, ten characters. The column with its blanks is ten
  // wide, which would leave no separator.
  EXPECT_FALSE(tokenizer.FormatNumber(2, 99999.9999));  // as wide once rounded
  EXPECT_FALSE(tokenizer.FormatNumber(1, 1.0));       // no decimal point
  EXPECT_FALSE(tokenizer.FormatNumber(4, 1.0));
  // None of the refused calls changed the text.
  EXPECT_EQ("P1   123.457     7.5", tokenizer.GetText());
  // "%" falls back to "%lf" when the layout cannot take the value.
  EXPECT_TRUE(tokenizer.SetTokenDouble(2, 0.0));
  // The fallback replaces the token where it starts, so the right edge of the column is not kept.
  EXPECT_EQ("P1   0.000000     7.5", tokenizer.GetText());
  EXPECT_TRUE(tokenizer.SetTokenDouble(-1, 2.25, "%.1f"));
  // 2.25 is exactly halfway and rounds to the even digit.
  EXPECT_EQ("P1   0.000000     2.2", tokenizer.GetText());
}

TEST(Tokenizer, Dates) {
  struct Case {
    const char* text;
    int form, year, month, day;
  };
  // The form is 1 for year first with dashes, 0 for month first with slashes and -1 for anything
  // else. FormatDate takes the same numbers.
  const Case cases[] = {
      {"2004-03-12", 1, 2004, 3, 12}, {"03/12/2004", 0, 2004, 3, 12},
      {"12/2004", -1, 0, 0, 0},       {"20040312", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int year = 0, month = 0, day = 0;
    EXPECT_EQ(c.form, CTokenizer::ParseDate(c.text, year, month, day)) << c.text;
    // The outputs are compared only when a date was recognised.
    if (c.form >= 0) {
      EXPECT_EQ(c.year, year);
      EXPECT_EQ(c.month, month);
      EXPECT_EQ(c.day, day);
    }
  }
  EXPECT_EQ("03/12/2004", CTokenizer::FormatDate(0, 2004, 3, 12));
  EXPECT_EQ("2004-03-12", CTokenizer::FormatDate(1, 2004, 3, 12));

  CTokenizer header("Date: 2004-03-12 10:15 rest", whiteSpace, false);
  CStdString token, out("untouched");
  header.First(token);
  // Reads the date and time behind the current token "Date:", moves past both and gives the date
  // in form 0, whatever its form in the text.
  ASSERT_TRUE(header.GetDateTime(out));
  EXPECT_EQ("03/12/2004 10:15", out);
  out = "untouched";
  EXPECT_FALSE(header.GetDateTime(out));  // "rest" is no date
  EXPECT_EQ("untouched", out);

  CTokenizer edited("Date: 2004-03-12 10:15 rest", whiteSpace, false);
  edited.First(token);
  // The offset counts from the current token. The new date is written in the form of the one it
  // replaces, and the two blanks in the argument become one.
  EXPECT_TRUE(edited.SetDateTime(1, "06/30/2005  08:00:00"));
  EXPECT_EQ("Date: 2005-06-30 08:00:00 rest", edited.GetText());
  EXPECT_FALSE(edited.SetDateTime(0, "06/30/2005 08:00"));  // the current token is no date
  // Five tokens back lies before the start of the text.
  EXPECT_FALSE(edited.SetDateTime(-5, "06/30/2005 08:00"));
  EXPECT_EQ("Date: 2005-06-30 08:00:00 rest", edited.GetText());
}

TEST(Tokenizer, MatchPlaceholdersAndLiterals) {
  CTokenizer tokenizer("", " ", false);
  com::ComVariant value;
  CStdString pattern("<x>");
  EXPECT_TRUE(tokenizer.Match("12.5", pattern, &value));
  // The pattern is also an output: a placeholder is replaced by its bare name.
  EXPECT_EQ("x", pattern);
  EXPECT_EQ(VT_R8, value.vt);
  EXPECT_EQ(12.5, value.dblVal);

  pattern = "[x]";
  // A bracketed placeholder wants a number as well. On failure the value still receives the token,
  // so the caller can report it.
  EXPECT_FALSE(tokenizer.Match("abc", pattern, &value));
  EXPECT_EQ(VT_BSTR, value.vt);  // the token as text
  EXPECT_EQ("abc", com::toUtf8(value.bstrVal));

  pattern = "<$name>";
  EXPECT_FALSE(tokenizer.Match("", pattern, nullptr));
  // Set again, because Match may have changed the pattern.
  pattern = "<$name>";
  EXPECT_TRUE(tokenizer.Match("S1", pattern, &value));
  EXPECT_EQ("name", pattern);
  EXPECT_EQ(VT_BSTR, value.vt);

  pattern = "END";
  EXPECT_TRUE(tokenizer.Match("END", pattern, nullptr));
  // Literals are compared with regard to case.
  EXPECT_FALSE(tokenizer.Match("end", pattern, nullptr));

  CTokenizer line("S1 7", " ", false);
  CStdString name("<$n>"), number("<v>"), closing("<$rest>");
  // Each call takes one token further: "S1" as text, then 7 as a number.
  EXPECT_TRUE(line.MatchNext(name, &value));
  EXPECT_TRUE(line.MatchNext(number, &value));
  EXPECT_EQ(7.0, value.dblVal);
  EXPECT_FALSE(line.MatchNext(closing, &value));  // the end: an empty token
}

}  // namespace

namespace {

// Random texts through every numbered operation: nothing reads outside the
// text, and replacing token k in skip mode leaves k the new token.
TEST(Tokenizer, RandomTextsStayConsistent) {
  // A fixed seed and plain remainders give the same texts on every platform; the library's
  // distributions may differ between implementations.
  std::mt19937 random(12345);
  // Mixes separators with the characters of numbers and dates, so that the number and date edits
  // meet near misses.
  const std::string alphabet = " a,\r\n.-/19";
  for (int round = 0; round < 400; ++round) {
    std::string text(random() % 16, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    for (bool emptyTokens : {false, true}) {
      CTokenizer tokenizer(text, emptyTokens ? "\r\n" : " ,\r\n", emptyTokens);
      const int count = tokenizer.CountTokens();
      // Goes two numbers past each end, and through 0.
      for (int first = -count - 2; first <= count + 2; ++first) {
        for (int last = -count - 2; last <= count + 2; ++last) tokenizer.GetTokens(first, last);
        tokenizer.GetRemainder(first);
        tokenizer.SeekToken(first);
        tokenizer.GetPreceding();
        // A new tokenizer for each number, because edits would change the text that count was
        // taken from.
        CTokenizer edited(text, emptyTokens ? "\r\n" : " ,\r\n", emptyTokens);
        edited.FormatNumber(first, -1.5);
        edited.SetDateTime(first, "2004-03-12 10:15");
        CTokenizer replaced(text, " ,\r\n", false);
        replaced.SetTokens(first, "x", 0);
        // replaced always skips separators, so count fits it only in the round that does the same.
        // Outside 1 to count the call would add a token and not replace one.
        if (!emptyTokens && first >= 1 && first <= count) {
          EXPECT_EQ(count, replaced.CountTokens()) << text;
          EXPECT_EQ("x", replaced.GetTokens(first)) << text;
        }
      }
    }
  }
}

}  // namespace
