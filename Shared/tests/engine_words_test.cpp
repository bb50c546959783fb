/*
 * Tests splitting a line into words and reading those words as numbers. Words are views into the
 * line they came from, so each check compares both their text and their address, and the line has
 * to outlive them. The split into a vector and the held form must agree on the same input. Number
 * reading is measured against the general reader, on chosen edge cases and on many generated
 * decimals, down to the last bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shared/EngineWords.h"
#include "shared/util_text.h"

namespace {

struct Expected {
  std::string_view text;
  std::size_t at;
};

// The sizes are asserted first because the loop indexes both lists; a mismatch leaves the function
// before anything is read out of range.
void ExpectWords(std::string_view line, std::span<const Word> words, const std::vector<Expected>& expected) {
  ASSERT_EQ(expected.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(expected[i].text, words[i].text) << i;
    EXPECT_EQ(expected[i].at, words[i].at) << i;
    EXPECT_EQ(line.data() + words[i].at, words[i].text.data()) << "a word points into its line";
  }
}

TEST(EngineWords, WordsAndTheirPositionsWhateverTheDelimiters) {
  struct Case {
    std::string_view line;
    std::vector<Expected> words;
  };
  // Positions are byte offsets: in the row with P1, two blanks put it at 2, 12.5 starts at 5 and
  // -3 at 10 after the tab. The row with a NUL gives its length explicitly, since a literal alone
  // would end at that character.
  const Case cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"a", {{"a", 0}}},
      {"  P1 12.5\t-3 \r", {{"P1", 2}, {"12.5", 5}, {"-3", 10}}},
      {"\tx\n\ny\t", {{"x", 1}, {"y", 4}}},
      // Vertical tabs and form feeds are not delimiters of the engine's files.
      {"a\vb c\fd", {{"a\vb", 0}, {"c\fd", 4}}},
      {std::string_view("a\0b c", 5), {{std::string_view("a\0b", 3), 0}, {"c", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    const std::vector<Word> split = SplitWords(c.line);
    ExpectWords(c.line, split, c.words);
    const LineWords held(c.line);
    EXPECT_EQ(c.words.empty(), held.empty());
    ExpectWords(c.line, held.View(), c.words);
    // The leading words end where their last one does, whatever follows.
    for (std::size_t count = 0; count <= c.words.size() + 1; ++count) {
      const std::size_t last = std::min(count, c.words.size());
      // Leading blanks are part of the result but trailing ones are not. Two words of "  P1 12.5"
      // with more behind them end at 5 + 4 = 9, and zero words give an empty view that still
      // points at the start of the line.
      const std::size_t end = last == 0 ? 0 : c.words[last - 1].at + c.words[last - 1].text.size();
      const std::string_view leading = LeadingWords(c.line, count);
      EXPECT_EQ(leading.data(), c.line.data()) << count;
      EXPECT_EQ(leading.size(), end) << count;
    }
  }
}

TEST(EngineWords, ALineOfManyWordsKeepsThemAll) {
  // Lengths just below, at and just above 16, and one far beyond, must all keep every word.
  for (const int count : {15, 16, 17, 40}) {
    std::string line;
    std::vector<std::string> texts;
    std::vector<std::size_t> positions;
    for (int i = 0; i < count; ++i) {
      // Gaps of one, two and three blanks in turn, so that positions cannot be right by assuming a
      // single separator.
      line += std::string(static_cast<std::size_t>(i % 3) + 1, ' ');
      positions.push_back(line.size());
      texts.push_back("w" + std::to_string(i));
      line += texts.back();
    }
    // Built only once texts is complete: the entries are views into its strings, and growing the
    // vector could move them.
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) expected.push_back({texts[i], positions[i]});
    SCOPED_TRACE(count);
    const LineWords held(line);
    EXPECT_EQ(texts.size(), held.size());
    ExpectWords(line, held.View(), expected);
    EXPECT_EQ(texts.back(), held[held.size() - 1].text);
  }
}

// The general reader of numbers (IsNumber) is the reference: every finite
// number reads as it does, to the bit, and every other word is refused.
void ExpectReadAsTheGeneralReader(std::string_view word) {
  SCOPED_TRACE(testing::PrintToString(std::string(word)));
  double general = 0.0;
  // The general reader may accept words whose value is not finite; those count as refused here.
  const bool accepted = IsNumber(word, &general) && std::isfinite(general);
  double read = 0.0;
  ASSERT_EQ(accepted, ReadNumber(word, read));
  if (accepted) {
    // Comparing the bits tells -0 from 0, which are equal as doubles, and catches a difference in
    // the last place.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(general), std::bit_cast<std::uint64_t>(read));
  }
}

TEST(EngineWords, NumbersReadExactlyAsTheGeneralReader) {
  // Includes the point where doubles stop holding every integer: 9007199254740992 is 2^53, and the
  // next integer has no exact double, so both readers must round it alike.
  const char* const words[] = {
      "0", "-0", "-0.0", "0.1", "12.5", "-3", "007", "1.25", "+7", ".5", "-.5", "5.", "-", "", "1e5", "1E-3",
      "-2.5e+3", "1.2.3", "1,5", "1-2", "1e", "0x10", "inf", "nan", "1e400", "\v1.5", "1.5\f", "12f",
      "123456789012345", "9007199254740992", "9007199254740993", "-9007199254740993.5",
      "1234567890123456789", "12345678901234567890", "0.1234567890123456789", "99999999999999999999.9",
      "0.0000000000000000000001", "0.00000000000000000000001", "1.00000000000000000000001",
      "1.7976931348623157", "4.9406564584124654", "0.30000000000000004", "2.2250738585072014"};
  for (const char* word : words) ExpectReadAsTheGeneralReader(word);
}

TEST(EngineWords, WordsThatAreNoUsableNumberSayWhy) {
  // Too large and too small are treated differently: 1e400 is out of range, while 1e-400 still
  // counts as a number. A long mantissa can overflow with a modest exponent too, as twenty nines
  // with e300 come to about 1e320.
  const std::pair<const char*, NumberWord> cases[] = {
      {"1e400", NumberWord::OutOfRange}, {"-1E+400", NumberWord::OutOfRange},
      {"99999999999999999999e300", NumberWord::OutOfRange}, {"nan", NumberWord::NotFinite},
      {"-NaN", NumberWord::NotFinite}, {"inf", NumberWord::NotFinite}, {"+Infinity", NumberWord::NotFinite},
      {"1e-400", NumberWord::Number}, {"2.5", NumberWord::Number}, {"infinite", NumberWord::NoNumber},
      {"nan(1)", NumberWord::NotFinite}, {"-NaN(123_x)", NumberWord::NotFinite}, {"nan()", NumberWord::NotFinite},
      {"nan(1", NumberWord::NoNumber}, {"nan(a-b)", NumberWord::NoNumber}, {"0x1p3", NumberWord::NoNumber},
      {"x", NumberWord::NoNumber}, {"", NumberWord::NoNumber}};
  for (const auto& [word, expected] : cases) {
    double value = -1.0;
    EXPECT_EQ(expected, ReadNumberWord(word, value)) << word;
    if (expected != NumberWord::Number) {
      EXPECT_EQ(-1.0, value) << word << ": the value is left alone";
    }
  }
}

TEST(EngineWords, PlainDecimalsOfAnyLengthReadAsTheGeneralReader) {
  // The fixed seed gives the same words on every run, so a failure can be repeated. Up to 12
  // digits before the point and 13 after it go well beyond the 17 that identify a double.
  std::mt19937_64 random(82);
  for (int i = 0; i < 20000; ++i) {
    std::string word = random() % 2 ? "-" : "";
    const std::size_t whole = 1 + random() % 12, fraction = random() % 14;
    for (std::size_t d = 0; d < whole; ++d) word += static_cast<char>('0' + random() % 10);
    if (fraction > 0) word += '.';
    for (std::size_t d = 0; d < fraction; ++d) word += static_cast<char>('0' + random() % 10);
    ExpectReadAsTheGeneralReader(word);
  }
}

TEST(EngineWords, NamesOfTwoDigitGroupsJoinInAHeldLine) {
  const LineWords words("12 3 100.5 200.25");
  // Four words where three are wanted means the first two form one name, 12_3. With four wanted
  // there is nothing to join, and two blanks between the groups prevent it as well.
  EXPECT_TRUE(JoinsNameWords(words.View(), 0, 3));
  EXPECT_EQ("12_3", JoinedName(words.View(), 0));
  EXPECT_FALSE(JoinsNameWords(words.View(), 0, 4));
  EXPECT_FALSE(JoinsNameWords(LineWords("12  3 100.5 200.25").View(), 0, 3));
}

}  // namespace
