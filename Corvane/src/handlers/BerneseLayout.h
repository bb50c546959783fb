#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::bernese {

// The column layout of a Bernese coordinate file and the words of its lines.
// Words are runs of characters other than blank, tab, LF and CR, numbered
// from 1 as the tokenizer numbers them.

struct Word {
  std::string text;
  int number = 0;  // from 1
  std::size_t start = 0;
  std::size_t end = 0;  // behind the last character
};

enum class ColumnKind { Number, Station, Metres, Text };

// One column of the header line: its title and the characters it covers.
struct BerneseColumn {
  std::string title;
  std::size_t start = 0;
  std::size_t end = 0;
  ColumnKind kind = ColumnKind::Text;
};

// The words a column takes on one data line.
struct ColumnValue {
  std::size_t column = 0;  // index into the column list
  std::string text;
  int firstWord = 0;
  int lastWord = 0;
};

std::vector<Word> SplitWords(std::string_view line);
// A header line is one whose first word is "NUM".
bool IsHeaderLine(const std::vector<Word>& words);
// The columns of a header line: one per word, "X" "(M)" joined into "X (M)"
// and "STATION" "NAME" into one station column, titles taken from the line
// with the blanks between the joined words.
std::vector<BerneseColumn> ParseHeader(std::string_view line);
// "NUM" a number, "STATION" the station name, "(M)" metres, others text.
ColumnKind KindOfTitle(std::string_view title);
// Gives the words of a data line to the columns in order, one word each; the
// station column takes a second word too when it starts inside the column
// (names such as "ZIMM 14001M004" reach past the header's "STATION NAME"),
// keeping what stands between the two. `words` are the words of `line`.
std::vector<ColumnValue> AssignWords(const std::vector<BerneseColumn>& columns,
                                     const std::vector<Word>& words, std::string_view line);

}  // namespace corvane::bernese
