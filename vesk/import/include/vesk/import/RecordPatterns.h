#pragma once

#include <array>
#include <string_view>

namespace vesk {

// The generic records of the engine's text files: station blocks, point lines
// and two-name observation lines, by section, each record one or more rows
// of word patterns. A pattern "%s" matches any word, "%lf" a word that is a
// number (IsNumber), any other pattern the word equal to it. A line matches a
// row when it has one word per pattern and each word matches its pattern;
// two digit groups at the start of a name row are one name ("12 3 1 2 3" is
// the point "12_3"), as the readers join them.

inline constexpr int sectionCount = 5;
inline constexpr int rowCount = 5;
inline constexpr int sectionStations = 0;
inline constexpr int sectionPoints = 1;

struct RecordSection {
  int itemType;      // string id of the item type: 133 Station, 134 Point, ...
  int linesPerRecord;
  int firstRow;
};

// Stations (rows 0-2: name; "RxRyRz" ":" and three rotations in radians;
// "xyz" ":" and three coordinates), points (row 3: name x y z), distances,
// directions and height differences (row 4: from-name to-name value).
const RecordSection& Section(int index);
// The section of the item type; -1 for none.
int SectionIndex(int itemType);
// The row's first pattern: its keyword for the rows of a station's
// rotations and coordinates.
std::string_view RowKeyword(int row);
// Patterns of the row (1 to 5).
int RowFieldCount(int row);

// Whether each word of the line matches its pattern of the row.
bool MatchRow(std::string_view line, int row);
// The line's first word fits the row: its keyword for a keyword row, a name
// for a "%s" row; and it is no keyword of another row.
bool CheckFirstToken(std::string_view line, int row);
// The line could be a record of the row whose fields do not all convert:
// its first word fits (CheckFirstToken) and it has one word per pattern.
bool HasRowShape(std::string_view line, int row);
// The line against the expected row of a record of the section: -1 when it
// does not match (the row stays), 0 when it matches and the record goes on
// (the row moves to the next), 1 when it completes the record (the row
// returns to the section's first).
int MatchRecordLine(std::string_view line, int section, int& row);
// Whether the line's first word is the keyword of one of the section's rows:
// a line of a station record, also of one that is cut short.
bool StartsWithSectionKeyword(std::string_view line, int section);

// The keywords the text importers search lines for.
inline constexpr std::array<std::string_view, 9> textKeywords = {
    "END", "number of", "result", "residual", "histogram", "simple", "horizon", "vertic", "eight"};

}  // namespace vesk
