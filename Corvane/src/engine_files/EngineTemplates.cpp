#include "EngineTemplates.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "CorvaneText.h"
#include "corvane_strings.h"
#include "shared/ItemTypes.h"
#include "vornserver_util/ItemFields.h"

namespace corvane::engine {
namespace {

constexpr int kComment = -1;

// A record of one to three lines; a token in angle brackets is a field ("$"
// for text, else a number), in square brackets an optional field, "~xxx" a
// field that is skipped, "#" any word, anything else a literal word.
struct RecordTemplate {
  int type;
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
  enum class Kind { Text, Number, Status, Skipped, Placeholder, Literal };
  Kind kind = Kind::Literal;
  bool optional = false;
  std::string key;  // the field's key, or the literal's text
};

TemplateToken parseToken(std::string_view token) {
  if (token == "#") return {TemplateToken::Kind::Placeholder, false, "#"};
  const bool field = token.size() >= 2 && ((token.front() == '<' && token.back() == '>') ||
                                           (token.front() == '[' && token.back() == ']'));
  if (!field) return {TemplateToken::Kind::Literal, false, std::string(token)};
  const bool optional = token.front() == '[';
  const std::string_view key = token.substr(1, token.size() - 2);
  if (key == "~xxx") return {TemplateToken::Kind::Skipped, optional, std::string(key)};
  if (key.starts_with('$')) {
    // The status words are text in the template; they are read as statuses.
    const std::string_view name = key.substr(1);
    return {StatusIndex(name) >= 0 ? TemplateToken::Kind::Status : TemplateToken::Kind::Text, optional,
            std::string(name)};
  }
  return {TemplateToken::Kind::Number, optional, std::string(key)};
}

std::vector<TemplateToken> parseLine(std::string_view templateLine) {
  std::vector<TemplateToken> tokens;
  for (const Word& word : SplitWords(templateLine)) tokens.push_back(parseToken(word.text));
  return tokens;
}

// A template with its lines parsed, and what its records are called.
struct ParsedTemplate {
  int type;
  std::string typeName;
  std::vector<std::vector<TemplateToken>> lines;
  std::string keyword;  // the first word of its first line
};

std::vector<ParsedTemplate> parsedTable(std::span<const RecordTemplate> table) {
  std::vector<ParsedTemplate> parsed;
  for (const RecordTemplate& row : table) {
    ParsedTemplate& made = parsed.emplace_back();
    made.type = row.type;
    if (row.type != kComment) made.typeName = CorvaneText(row.type);
    for (const char* line : row.lines)
      if (line != nullptr) made.lines.push_back(parseLine(line));
    made.keyword = std::string(SplitWords(row.lines[0]).front().text);
  }
  return parsed;
}

// Parsed once, on first use: every line of a file is matched against them.
const std::vector<ParsedTemplate>& pointsTemplates() {
  static const std::vector<ParsedTemplate> parsed = parsedTable(kPointsFile);
  return parsed;
}

const std::vector<ParsedTemplate>& targetTemplates() {
  static const std::vector<ParsedTemplate> parsed = parsedTable(kTargetFile);
  return parsed;
}

const ParsedTemplate& templateOfType(const std::vector<ParsedTemplate>& table, int type) {
  for (const ParsedTemplate& row : table)
    if (row.type == type) return row;
  return table.front();
}

enum class LineMatch { GoOn, Ended, Failed };

// Matches the line `lines` read last against one template line, putting the
// fields that match into the record begun last; its texts stay views of the
// line. A number too large or not finite, or a status word that stands for no
// status, is no mismatch: the record keeps a problem that says so in its
// place. Every problem names the file and line.
LineMatch matchLine(const std::vector<TemplateToken>& tokens, std::string_view line, const TextLines& lines,
                    RecordList& record, bool tolerant) {
  // The tokens take a word each, a joined name one more, and whether a name
  // is joined depends on whether the line holds one word more than the
  // tokens: the words after those tell nothing.
  const LineWords words(LeadingWords(line, tokens.size() + 2));
  std::size_t next = 0;
  for (const TemplateToken& token : tokens) {
    const std::string_view data = next < words.size() ? words[next].text : std::string_view();
    bool matched = false;
    switch (token.kind) {
      case TemplateToken::Kind::Text:
        matched = !data.empty();
        if (!matched) break;
        if (JoinsName(token.key, words.View(), next, tokens.size())) {
          record.TextCopy(record.KeyId(token.key), JoinedName(words.View(), next));
          ++next;
        } else {
          record.Text(record.KeyId(token.key), data);
        }
        break;
      case TemplateToken::Kind::Number: {
        double number = 0;
        const NumberWord read = ReadNumberWord(data, number);
        matched = read != NumberWord::NoNumber;
        if (read == NumberWord::Number)
          record.Number(record.KeyId(token.key), number);
        else if (matched)
          record.AddProblem(NumberProblem(read, lines, token.key, data));
        break;
      }
      case TemplateToken::Kind::Status: {
        matched = !data.empty();
        if (!matched) break;
        if (const std::optional<std::int16_t> status = StatusOfWord(data))
          record.Status(record.KeyId(token.key), *status);
        else
          record.AddProblem(StatusProblem(lines, token.key, data));
        break;
      }
      case TemplateToken::Kind::Skipped: matched = !data.empty(); break;
      case TemplateToken::Kind::Placeholder: matched = true; break;
      case TemplateToken::Kind::Literal: matched = data == token.key; break;
    }
    ++next;
    if (matched) continue;
    if (!tolerant) return LineMatch::Failed;
    if (token.optional || token.kind == TemplateToken::Kind::Skipped) return LineMatch::Ended;
    record.AddProblem(LineProblem(lines, CorvaneText(IDS_PROBLEM_MATCHING, token.key)));
  }
  return LineMatch::GoOn;
}

// Reads the record of `row` from the next line of `lines` on into `records`,
// and moves `lines` past it. A strict record fails on the first word that
// does not fit and when the file ends inside it: `records` and `lines` are
// then as they were.
bool readRecord(const ParsedTemplate& row, TextLines& lines, RecordList& records, bool tolerant) {
  TextLines at = lines;
  records.Begin(row.typeName);
  for (std::size_t t = 0; t < row.lines.size(); ++t) {
    std::string_view line;
    if (!at.Next(line)) {
      if (tolerant) break;
      records.DropLast();
      return false;
    }
    const LineMatch match = matchLine(row.lines[t], line, at, records, tolerant);
    if (match == LineMatch::Failed) {
      records.DropLast();
      return false;
    }
    if (match == LineMatch::Ended) break;
  }
  lines = at;
  return true;
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

RecordList ReadPointsFile(TextLines lines, const RecordSink& sink) {
  RecordBatches batches(sink);
  const ParsedTemplate& station = templateOfType(pointsTemplates(), IDS_STATION);
  const ParsedTemplate& point = templateOfType(pointsTemplates(), IDS_POINT);
  while (!lines.AtEnd()) {
    RecordList& records = batches.Records();
    if (!isBlank(lines.Peek()) &&
        (readRecord(station, lines, records, false) || readRecord(point, lines, records, false))) {
      batches.HandOn(lines.Read());
    } else {
      std::string_view skipped;
      lines.Next(skipped);
    }
  }
  return batches.Finish(lines.Read());
}

RecordList ReadTargetFile(TextLines lines, const RecordSink& sink) {
  RecordBatches batches(sink);
  while (!lines.AtEnd()) {
    const LineWords words(LeadingWords(lines.Peek(), 1));
    // The row is chosen by its own first word, so that PDIR and SDIR (or DIST
    // and PTDST) each read with their own template.
    const std::vector<ParsedTemplate>& rows = targetTemplates();
    const auto row = words.empty() ? rows.end() : std::find_if(rows.begin(), rows.end(), [&](const ParsedTemplate& r) {
      return r.keyword == words[0].text;
    });
    if (row != rows.end() && row->type != kComment) {
      readRecord(*row, lines, batches.Records(), true);
      batches.HandOn(lines.Read());
    } else {
      std::string_view skipped;
      lines.Next(skipped);
    }
  }
  return batches.Finish(lines.Read());
}

}  // namespace corvane::engine
