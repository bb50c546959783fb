#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/EngineWords.h"

namespace {

struct Expected {
  std::string_view text;
  std::size_t at;
};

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
  }
}

TEST(EngineWords, ALineOfManyWordsKeepsThemAll) {
  for (const int count : {15, 16, 17, 40}) {
    std::string line;
    std::vector<std::string> texts;
    std::vector<std::size_t> positions;
    for (int i = 0; i < count; ++i) {
      line += std::string(static_cast<std::size_t>(i % 3) + 1, ' ');
      positions.push_back(line.size());
      texts.push_back("w" + std::to_string(i));
      line += texts.back();
    }
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) expected.push_back({texts[i], positions[i]});
    SCOPED_TRACE(count);
    const LineWords held(line);
    EXPECT_EQ(texts.size(), held.size());
    ExpectWords(line, held.View(), expected);
    EXPECT_EQ(texts.back(), held[held.size() - 1].text);
  }
}

TEST(EngineWords, NamesOfTwoDigitGroupsJoinInAHeldLine) {
  const LineWords words("12 3 100.5 200.25");
  EXPECT_TRUE(JoinsNameWords(words.View(), 0, 3));
  EXPECT_EQ("12_3", JoinedName(words.View(), 0));
  EXPECT_FALSE(JoinsNameWords(words.View(), 0, 4));
  EXPECT_FALSE(JoinsNameWords(LineWords("12  3 100.5 200.25").View(), 0, 3));
}

}  // namespace
