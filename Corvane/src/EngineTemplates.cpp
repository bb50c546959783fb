/*
 * Reads two kinds of text file into records by matching their lines word by word against template
 * rows. Each row's template lines are split into tokens, matchLine stores the words that fit under
 * the tokens' keys, and readRecord strings the lines of one record together and says where the
 * next one starts. The points file is read strictly: a mismatch gives up the record and another
 * row or line is tried. The target file is read tolerantly: the row is picked by the line's first
 * word and mismatches become problems of the record.
 */
#include "EngineTemplates.h"

#include <array>
#include <optional>
#include <span>

#include "CorvaneText.h"
#include "corvane_strings.h"
#include "shared/ItemTypes.h"

namespace corvane::engine {
namespace {

// The type of a row whose lines are recognised but give no record.
constexpr int kComment = -1;

// A record of one to three lines; a token in angle brackets is a field ("$"
// for text, else a number), in square brackets an optional field, "~xxx" a
// field that is skipped, "#" any word, anything else a literal word.
struct RecordTemplate {
  int type;
  // A row with fewer than three lines ends at the first nullptr, where readRecord stops.
  std::array<const char*, 3> lines;
};

constexpr RecordTemplate kPointsFile[] = {
    {IDS_STATION, {"<$name>", "RxRyRz : <X1rot> <X2rot> <X3rot>", " xyz   : <X1> <X2> <X3>"}},
    {IDS_POINT, {"<$name> <X1> <X2> <X3>", nullptr, nullptr}},
    {IDS_DISTANCE, {"<$source>  <$target>   <real>   <std>", nullptr, nullptr}},
    {IDS_HORIZONTAL, {"<$source>  <$target>   <real>   <std>", nullptr, nullptr}},
    {IDS_VERTICAL, {"<$source>  <$target>   <real>   <std>", nullptr, nullptr}},
    {IDS_HEIGHT, {"<$source>  <$target>   <real>   <std>", nullptr, nullptr}},
};

// The first word of each row must be a literal, since ReadTargetFile picks the row by it; two rows
// with the same first word would leave the second one unreached.
constexpr RecordTemplate kTargetFile[] = {
    {kComment, {"#", nullptr, nullptr}},
    {IDS_STATION,
     {"THEO\t<$name>  # #\t<X1> <$statX1>\t<X2> <$statX2>\t<X3> <$statX3>\t<X1rot> "
      "<$statX1rot>\t<X2rot> <$statX2rot>\t<X3rot> <$statX3rot>",
      nullptr, nullptr}},
    {IDS_POINT, {"POINT\t<$name>\t<X1> <$statX1>\t<X2> <$statX2>\t<X3> <$statX3>", nullptr, nullptr}},
    {IDS_SCALEBAR,
     {"SCALE\t<$name>  <X1>  <X2>  <X3> <length> <azimuth> <vertangle>", nullptr, nullptr}},
    {IDS_DIRECTION, {"PDIR\t<$source>  <$target>   <stdH>   <stdV>", nullptr, nullptr}},
    {IDS_DIRECTION, {"SDIR\t<$source>  <$target>   <stdH>   <stdV>", nullptr, nullptr}},
    {IDS_DISTANCE, {"DIST\t<$source>  <$target>   <std>", nullptr, nullptr}},
    {IDS_DISTANCE, {"PTDST\t<$source>  <$target>   <std>", nullptr, nullptr}},
    {IDS_HEIGHT, {"PTHDIF\t<$source>  <$target>   <std>", nullptr, nullptr}},
    {IDS_RELATION, {"RELAT\t<$source>  <$target>", nullptr, nullptr}},
};

struct TemplateToken {
  enum class Kind { Text, Number, Skipped, Placeholder, Literal };
  Kind kind = Kind::Literal;
  bool optional = false;
  std::string key;  // the field's key, or the literal's text
};

TemplateToken parseToken(std::string_view token) {
  if (token == "#") return {TemplateToken::Kind::Placeholder, false, "#"};
  const bool field = token.size() >= 2 && ((token.front() == '<' && token.back() == '>') ||
                                           (token.front() == '[' && token.back() == ']'));
  // Checked before the brackets are cut off, so that a lone "<" stays a literal.
  if (!field) return {TemplateToken::Kind::Literal, false, std::string(token)};
  const bool optional = token.front() == '[';
  const std::string_view key = token.substr(1, token.size() - 2);
  if (key == "~xxx") return {TemplateToken::Kind::Skipped, optional, std::string(key)};
  if (key.starts_with('$')) return {TemplateToken::Kind::Text, optional, std::string(key.substr(1))};
  return {TemplateToken::Kind::Number, optional, std::string(key)};
}

std::vector<TemplateToken> parseLine(std::string_view templateLine) {
  std::vector<TemplateToken> tokens;
  for (const Word& word : SplitWords(templateLine)) tokens.push_back(parseToken(word.text));
  return tokens;
}

// GoOn lets the next template line follow, Ended keeps the record as it stands without reading
// more of it, and Failed discards it.
enum class LineMatch { GoOn, Ended, Failed };

// Matches one file line against one template line, storing the fields that
// match into `record`.
LineMatch matchLine(const std::vector<TemplateToken>& tokens, std::string_view line, Record& record,
                    bool tolerant) {
  const std::vector<Word> words = SplitWords(line);
  std::size_t next = 0;
  for (const TemplateToken& token : tokens) {
    // Past the last word the data is empty, so text and skipped fields do not match there, while a
    // placeholder still does.
    const std::string_view data = next < words.size() ? words[next].text : std::string_view();
    bool matched = false;
    switch (token.kind) {
      case TemplateToken::Kind::Text:
        matched = !data.empty();
        if (!matched) break;
        if (JoinsName(token.key, words, next, tokens.size())) {
          record.Put(token.key, JoinedName(words, next));
          // A joined name uses two words: this step passes the first and the one after the switch
          // passes the second.
          ++next;
        } else {
          record.Put(token.key, std::string(data));
        }
        break;
      case TemplateToken::Kind::Number: {
        double number = 0;
        matched = ReadNumber(data, number);
        if (matched) record.Put(token.key, number);
        break;
      }
      case TemplateToken::Kind::Skipped: matched = !data.empty(); break;
      case TemplateToken::Kind::Placeholder: matched = true; break;
      case TemplateToken::Kind::Literal: matched = data == token.key; break;
    }
    // A word is used up even when it did not fit, which keeps the later fields in their columns:
    // in "POINT P1 x 0 2 0 3 0" X1 gets a problem, but statX1 still reads "0" and X2 still reads
    // 2.
    ++next;
    if (matched) continue;
    if (!tolerant) return LineMatch::Failed;
    // An optional or skipped field that does not fit ends the record quietly; the fields after it
    // are absent and leave no problem text.
    if (token.optional || token.kind == TemplateToken::Kind::Skipped) return LineMatch::Ended;
    record.problems.push_back(CorvaneText(IDS_PROBLEM_MATCHING, token.key));
  }
  // Words left over after the last token are ignored.
  return LineMatch::GoOn;
}

struct ReadResult {
  Record record;
  std::size_t next = 0;  // the first line after the record
};

// Reads the record of `row` that starts at lines[start]. A strict record fails
// on the first word that does not fit and when the file ends inside it.
std::optional<ReadResult> readRecord(const RecordTemplate& row, const std::vector<std::string>& lines,
                                     std::size_t start, bool tolerant) {
  ReadResult result;
  std::size_t at = start;
  bool complete = true;
  for (std::size_t t = 0; t < row.lines.size() && row.lines[t] != nullptr; ++t) {
    // The first template line reads lines[start] itself; the step to a further line comes only
    // with the second and third.
    if (t > 0 && ++at >= lines.size()) {
      complete = false;
      break;
    }
    const LineMatch match = matchLine(parseLine(row.lines[t]), lines[at], result.record, tolerant);
    if (match == LineMatch::Failed) return std::nullopt;
    if (match == LineMatch::Ended) break;
  }
  if (!complete && !tolerant) return std::nullopt;
  result.record.type = CorvaneText(row.type);
  // A station that starts at lines[4] reads 4, 5 and 6 and gives 7. The limit matters when the
  // file ended inside the record, where `at` already equals lines.size().
  result.next = std::min(at + 1, lines.size());
  return result;
}

const RecordTemplate& rowOfType(std::span<const RecordTemplate> table, int type) {
  for (const RecordTemplate& row : table)
    if (row.type == type) return row;
  // A type without a row gets the table's first row, so the table must not be empty.
  return table.front();
}

bool isBlank(std::string_view line) { return SplitWords(line).empty(); }

}  // namespace

std::vector<Record> ReadPointsFile(const std::vector<std::string>& lines) {
  std::vector<Record> records;
  const RecordTemplate& station = rowOfType(kPointsFile, IDS_STATION);
  const RecordTemplate& point = rowOfType(kPointsFile, IDS_POINT);
  std::size_t at = 0;
  while (at < lines.size()) {
    std::optional<ReadResult> read;
    if (!isBlank(lines[at])) {
      // The station has to be tried first. Its name line accepts any line with a word on it, so
      // "P1 1 2 3" is only refused when the following line does not begin with "RxRyRz :"; the
      // point is then read from the same line.
      read = readRecord(station, lines, at, false);
      if (!read) read = readRecord(point, lines, at, false);
    }
    if (!read) {
      ++at;
      continue;
    }
    records.push_back(std::move(read->record));
    // This is past the line the record started on, so the loop moves forward.
    at = read->next;
  }
  return records;
}

std::vector<Record> ReadTargetFile(const std::vector<std::string>& lines) {
  std::vector<Record> records;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::vector<Word> words = SplitWords(lines[at]);
    if (words.empty()) continue;
    // The row is chosen by its own first word, so that PDIR and SDIR (or DIST
    // and PTDST) each read with their own template.
    for (const RecordTemplate& row : kTargetFile) {
      // The comparison is literal, so "#" here stands for itself and not for any word. A line
      // whose first word is in no row is passed over.
      if (SplitWords(row.lines[0]).front().text != words.front().text) continue;
      // A tolerant read has a result in every case, because both ways to nullopt need a strict
      // one; the optional can be dereferenced unchecked.
      if (row.type != kComment) records.push_back(readRecord(row, lines, at, true)->record);
      break;
    }
  }
  return records;
}

}  // namespace corvane::engine
