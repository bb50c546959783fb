/*
 * Decides whether a text line fits a row of a record, from two tables: sections gives a section
 * its first row and line count, and rows gives the word patterns. A line is split into words, a
 * two-group name in front is joined to one word, and the words are compared with the row's
 * patterns. MatchRecordLine carries the caller's row through a multi-line record, while
 * CheckFirstToken and HasRowShape are looser tests that do not check the numbers.
 */
#include "vesk/import/RecordPatterns.h"

#include <algorithm>
#include <vector>

#include "shared/EngineWords.h"
#include "vesk/import/LineFields.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// Item type, lines per record, first row. The three observation types share row 4, so a line's
// shape does not tell them apart.
constexpr std::array<RecordSection, sectionCount> sections = {{
    {IDS_STATION, 3, 0},
    {IDS_POINT, 1, 3},
    {IDS_DISTANCE, 1, 4},
    {IDS_DIRECTION, 1, 4},
    {IDS_HEIGHT, 1, 4},
}};

constexpr std::array<std::array<std::string_view, 5>, rowCount> rows = {{
    {"%s"},
    {"RxRyRz", ":", "%lf", "%lf", "%lf"},
    {"xyz", ":", "%lf", "%lf", "%lf"},
    {"%s", "%lf", "%lf", "%lf"},
    {"%s", "%s", "%lf"},
}};

bool IsLiteral(std::string_view pattern) { return !pattern.starts_with('%'); }

bool IsKeywordOfRow(std::string_view word, int row) {
  return IsLiteral(rows[row][0]) && word == rows[row][0];
}

bool IsAnyRowKeyword(std::string_view word) {
  for (int row = 0; row < rowCount; ++row)
    if (IsKeywordOfRow(word, row)) return true;
  return false;
}

bool MatchWord(std::string_view word, std::string_view pattern) {
  if (pattern == "%s") return true;
  if (pattern == "%lf") {
    double value = 0.0;
    return ReadFieldNumber(word, value);
  }
  return word == pattern;
}

// The line's words as the row reads them: a name of two digit groups is one.
std::vector<std::string> RowWords(std::string_view line, int row) {
  const std::vector<Word> words = SplitWords(line);
  std::vector<std::string> joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0 && rows[row][0] == "%s" &&
        JoinsNameWords(words, 0, static_cast<std::size_t>(RowFieldCount(row)))) {
      joined.push_back(JoinedName(words, 0));
      // The second digit group is already in the joined name.
      ++i;
    } else {
      joined.emplace_back(words[i].text);
    }
  }
  return joined;
}

bool FirstWordFits(const std::vector<std::string>& words, int row) {
  if (words.empty()) return false;
  if (IsLiteral(rows[row][0])) return words[0] == rows[row][0];
  // A name row refuses a row keyword, so "xyz" is not read as a station's name.
  return !IsAnyRowKeyword(words[0]);
}

}  // namespace

const RecordSection& Section(int index) { return sections.at(index); }

int SectionIndex(int itemType) {
  for (int index = 0; index < sectionCount; ++index)
    if (sections[index].itemType == itemType) return index;
  return -1;
}

std::string_view RowKeyword(int row) { return rows.at(row)[0]; }

int RowFieldCount(int row) {
  const auto& patterns = rows.at(row);
  return static_cast<int>(std::count_if(patterns.begin(), patterns.end(),
                                        [](std::string_view p) { return !p.empty(); }));
}

bool MatchRow(std::string_view line, int row) {
  const std::vector<std::string> words = RowWords(line, row);
  if (static_cast<int>(words.size()) != RowFieldCount(row)) return false;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!MatchWord(words[i], rows[row][i])) return false;
  return true;
}

bool CheckFirstToken(std::string_view line, int row) {
  return FirstWordFits(RowWords(line, row), row);
}

bool HasRowShape(std::string_view line, int row) {
  const std::vector<std::string> words = RowWords(line, row);
  return FirstWordFits(words, row) && static_cast<int>(words.size()) == RowFieldCount(row);
}

// For a station the row goes 0, 1, 2 with result 0 twice, then back to 0 with result 1; a point at
// row 3 gives 1 at once. On a mismatch the result is -1 and row stays as it was.
int MatchRecordLine(std::string_view line, int section, int& row) {
  if (!CheckFirstToken(line, row) || !MatchRow(line, row)) return -1;
  const RecordSection& record = sections.at(section);
  if (row + 1 < record.firstRow + record.linesPerRecord) {
    ++row;
    return 0;
  }
  row = record.firstRow;
  return 1;
}

bool StartsWithSectionKeyword(std::string_view line, int section) {
  const LineWords words(line);
  if (words.empty()) return false;
  const RecordSection& record = sections.at(section);
  // Of the five sections only the station's has rows that start with a literal, so the others give
  // false.
  for (int row = record.firstRow; row < record.firstRow + record.linesPerRecord; ++row)
    if (IsKeywordOfRow(words[0].text, row)) return true;
  return false;
}

}  // namespace vesk
