/*
 * Splits lines into words and pairs the words of data lines with the columns of a header line.
 * ParseHeader turns the header into titles and character ranges; AssignWords then goes by word
 * order and uses a range just to see whether a station name has a second word. No state is kept
 * between calls, and word numbers and offsets hold for the line they were split from.
 */
#include "BerneseLayout.h"

namespace corvane::bernese {
namespace {

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isDelimiter(line[at])) ++at;
    // Blanks at the end of a line lead here; without the break they would add an empty word.
    if (at == line.size()) break;
    const std::size_t start = at;
    while (at < line.size() && !isDelimiter(line[at])) ++at;
    words.push_back({std::string(line.substr(start, at - start)),
                     static_cast<int>(words.size()) + 1, start, at});
  }
  return words;
}

bool IsHeaderLine(const std::vector<Word>& words) {
  return !words.empty() && words.front().text == "NUM";
}

ColumnKind KindOfTitle(std::string_view title) {
  if (title.find("NUM") != std::string_view::npos) return ColumnKind::Number;
  if (title.find("STATION") != std::string_view::npos) return ColumnKind::Station;
  if (title.find("(M)") != std::string_view::npos) return ColumnKind::Metres;
  return ColumnKind::Text;
}

std::vector<BerneseColumn> ParseHeader(std::string_view line) {
  std::vector<BerneseColumn> columns;
  const std::vector<Word> words = SplitWords(line);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::size_t end = words[i].end;
    const bool joinsNext =
        i + 1 < words.size() &&
        (words[i + 1].text == "(M)" || (words[i].text == "STATION" && words[i + 1].text == "NAME"));
    if (joinsNext) end = words[++i].end;
    // After a join `i` already stands on the second word, so the title starts one word before it.
    const std::size_t start = joinsNext ? words[i - 1].start : words[i].start;
    std::string title(line.substr(start, end - start));
    const ColumnKind kind = KindOfTitle(title);
    columns.push_back({std::move(title), start, end, kind});
  }
  return columns;
}

std::vector<ColumnValue> AssignWords(const std::vector<BerneseColumn>& columns,
                                     const std::vector<Word>& words, std::string_view line) {
  std::vector<ColumnValue> values;
  std::size_t w = 0;
  for (std::size_t c = 0; c < columns.size() && w < words.size(); ++c) {
    ColumnValue value{c, words[w].text, words[w].number, words[w].number};
    if (columns[c].kind == ColumnKind::Station && w + 1 < words.size()) {
      const Word& next = words[w + 1];
      // With a station column ending at 17, "ZIMM" at 5 and "14001M004" at 10 become one value, as
      // 10 < 17; a word starting at 17 or later is left for the next column.
      if (next.start < columns[c].end) {
        value.text = std::string(line.substr(words[w].start, next.end - words[w].start));
        value.lastWord = next.number;
        ++w;
      }
    }
    values.push_back(std::move(value));
    ++w;
  }
  return values;
}

}  // namespace corvane::bernese
