/*
 * Checks how a Bernese coordinate table is cut into columns: the header line gives titles, kinds
 * and positions, the data line is split into words, and the words are then assigned to those
 * columns. The tests run on one sample header, whose character positions the data lines are
 * measured against, and need no connection or file.
 */
#include <gtest/gtest.h>

#include "handlers/BerneseLayout.h"

namespace {

using namespace corvane::bernese;

const char* const kHeader = "NUM  STATION NAME           X (M)          Y (M)     FLAG";

TEST(BerneseLayout, HeaderJoinsMetresAndStationName) {
  const std::vector<BerneseColumn> columns = ParseHeader(kHeader);
  ASSERT_EQ(5u, columns.size());
  const std::pair<const char*, ColumnKind> expected[] = {
      {"NUM", ColumnKind::Number}, {"STATION NAME", ColumnKind::Station},
      {"X (M)", ColumnKind::Metres}, {"Y (M)", ColumnKind::Metres}, {"FLAG", ColumnKind::Text}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(expected[i].first, columns[i].title);
    EXPECT_EQ(expected[i].second, columns[i].kind);
  }
  // Start is counted from zero and end lies one past the last character: "STATION NAME" has 12
  // characters, so it runs from 5 to 17.
  EXPECT_EQ(5u, columns[1].start);
  EXPECT_EQ(17u, columns[1].end);
  EXPECT_TRUE(IsHeaderLine(SplitWords(kHeader)));
  // A word that merely begins with NUM does not make a header.
  EXPECT_FALSE(IsHeaderLine(SplitWords("  NUMBER 1")));
  EXPECT_FALSE(IsHeaderLine(SplitWords("")));
}

// Runs the three steps in their order and keeps the texts alone, so a test can compare a whole
// line at once.
std::vector<std::string> assigned(const std::string& line) {
  std::vector<std::string> texts;
  for (const ColumnValue& value : AssignWords(ParseHeader(kHeader), SplitWords(line), line))
    texts.push_back(value.text);
  return texts;
}

TEST(BerneseLayout, StationNameTakesASecondWordStartingInsideItsColumn) {
  using Texts = std::vector<std::string>;
  // A DOMES number reaching past the header's "NAME" still belongs to the name.
  EXPECT_EQ((Texts{"1", "ZIMM 14001M004", "4331297.3", "567555.6", "A"}),
            assigned("  1  ZIMM 14001M004    4331297.3      567555.6      A"));
  EXPECT_EQ((Texts{"2", "WTZR", "4075580.4", "931853.8", "M"}),
            assigned("  2  WTZR                4075580.4      931853.8      M"));
  // Only two words: a third goes to the next column.
  EXPECT_EQ((Texts{"3", "A  B", "C", "1.0"}), assigned("  3  A  B C 1.0"));
  // Words past the last column are not given out.
  EXPECT_EQ(5u, assigned("  4  P 1 2 F extra words").size());
}

TEST(BerneseLayout, WordsKeepTheirTokenNumbersAndPositions) {
  const std::vector<Word> words = SplitWords(" a\tbb  c\r");
  ASSERT_EQ(3u, words.size());
  EXPECT_EQ("bb", words[1].text);
  // Word numbers count from 1, while start and end are offsets from 0.
  EXPECT_EQ(2, words[1].number);
  EXPECT_EQ(3u, words[1].start);
  EXPECT_EQ(5u, words[1].end);
}

}  // namespace
