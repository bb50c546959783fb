#include "EngineLinePattern.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "CorvaneText.h"
#include "corvane_strings.h"
#include "data_util/KeyPaths.h"
#include "shared/util_text.h"

namespace corvane::engine {
namespace {

constexpr std::string_view kCoordinateKeys[] = {"X1", "X2", "X3", "X1rot", "X2rot", "X3rot"};

bool isCoordinateKey(std::string_view key) {
  return std::find(std::begin(kCoordinateKeys), std::end(kCoordinateKeys), key) !=
         std::end(kCoordinateKeys);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string joinPath(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  if (key.empty()) return std::string(path);
  return std::string(path) + "|" + std::string(key);
}

std::optional<int> leadingInteger(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

class PatternReader {
public:
  PatternReader(const LinePattern& pattern, TextLines lines, ListEnd listEnd, const RecordSink& sink)
      : pattern_(pattern), lines_(lines), listEnd_(listEnd), batches_(sink) {}

  PatternResult Read() {
    for (std::string_view line; lines_.Next(line);)
      if (const PatternItem* item = itemOf(line)) readItem(*item, line);
    result_.records = batches_.Finish(lines_.Read());
    return std::move(result_);
  }

private:
  const PatternItem* itemOf(std::string_view line) const {
    for (const PatternItem& item : pattern_.items) {
      if (item.search.empty() || line.find(item.search) == std::string_view::npos) continue;
      const bool excluded = std::any_of(item.noFind.begin(), item.noFind.end(), [&](const std::string& word) {
        return line.find(word) != std::string_view::npos;
      });
      if (!excluded) return &item;
    }
    return nullptr;
  }

  void readItem(const PatternItem& item, std::string_view line) {
    if (item.type == "list") {
      readList(item.list, "");
      return;
    }
    if (item.type == "struct") return;
    // A key and its value, or a count: a line's first words.
    const LineWords words(LeadingWords(line, 2));
    if (item.list.key.empty()) {
      // The count follows its title; a remark after it does not hide it.
      if (item.list.count.empty()) return;
      const std::size_t after = line.find(item.search) + item.search.size();
      const LineWords rest(LeadingWords(line.substr(after), 1));
      if (rest.empty()) return;
      if (std::optional<int> count = leadingInteger(rest[0].text))
        result_.counts[item.list.count] = *count;
      return;
    }
    if (words.size() < 2) return;
    result_.fields.emplace_back(JoinKeyPath(item.list.key, words[0].text), valueOf(item.type, words[1].text));
  }

  int countOf(const PatternList& list) const {
    if (list.count.empty()) return -1;
    const auto found = result_.counts.find(list.count);
    return found == result_.counts.end() ? -1 : found->second;
  }

  // Reads the next line into line_; false at a list's end.
  bool isListEnd(int record) {
    if (listEnd_ == ListEnd::ByCount) {
      if (record >= count_) return true;
      while (lines_.Next(line_))
        if (!LeadingWords(line_, 1).empty()) return false;
      return true;
    }
    if (!lines_.Next(line_)) return true;
    return equalsNoCase(TrimmedView(line_), "end");
  }

  void readList(const PatternList& list, const std::string& path) {
    const std::string listPath = joinPath(path, list.key);
    if (list.lines.empty()) {
      for (const PatternList& group : list.groups) readList(group, listPath);
      return;
    }
    count_ = countOf(list);
    const std::size_t n = list.lines.size();
    std::vector<LineKeys> keys;
    for (const PatternLine& line : list.lines) keys.push_back(keysOf(line));
    for (std::size_t k = 0;; ++k) {
      if (isListEnd(static_cast<int>(k / n))) return;
      if (k % n == 0) {
        batches_.HandOn(lines_.Read());
        records().Begin(listPath);
      }
      readTokens(list.lines[k % n], keys[k % n]);
    }
  }

  // What a pattern line's tokens need for every line they read, found once.
  struct TokenKey {
    std::uint16_t id = 0;
    bool text = false;
    bool coordinate = false;
  };
  struct LineKeys {
    std::vector<TokenKey> tokens;
    std::size_t fieldCount = 0;
  };

  LineKeys keysOf(const PatternLine& line) {
    LineKeys keys;
    for (const PatternToken& token : line.tokens) {
      if (token.key.empty()) {
        keys.tokens.emplace_back();
        continue;
      }
      keys.tokens.push_back({records().KeyId(token.key), isText(token.type), isCoordinateKey(token.key)});
      ++keys.fieldCount;
    }
    return keys;
  }

  // Reads line_ into the last record; its texts stay views of the line.
  void readTokens(const PatternLine& line, const LineKeys& keys) {
    RecordList& record = records();
    std::string_view rest = line_;
    // A line that is skipped holds nothing; anything on it was meant to be
    // read, so the record is marked with what was passed over.
    if (line.tokens.empty()) {
      if (!LeadingWords(rest, 1).empty()) record.AddProblem(LineProblem(lines_, CorvaneText(IDS_SKIPPED_LINE, Trim(rest))));
      return;
    }
    // Words held inline: a line of a file of millions makes no vector. The
    // fields take a word each, a joined name one more, and a name is joined
    // only on a line of one word more than the fields: the words after those
    // tell nothing, and a line that goes on and on is not split.
    const auto leading = [&keys](std::string_view text) {
      return LineWords(LeadingWords(text, keys.fieldCount + 2));
    };
    LineWords words = leading(rest);
    std::size_t next = 0;
    // The fields of a line that ends too soon are missing, and each is marked.
    const auto markMissing = [&](auto from) {
      for (auto token = from; token != line.tokens.end(); ++token)
        if (!token->key.empty()) record.AddProblem(LineProblem(lines_, CorvaneText(IDS_PROBLEM_MATCHING, token->key)));
    };
    for (auto token = line.tokens.begin(); token != line.tokens.end(); ++token) {
      if (token->key.empty()) {
        const std::size_t at = rest.find(token->text);
        if (at == std::string_view::npos) return markMissing(token);
        rest.remove_prefix(at + token->text.size());
        words = leading(rest);
        next = 0;
        continue;
      }
      if (next >= words.size()) return markMissing(token);
      const TokenKey& key = keys.tokens[static_cast<std::size_t>(token - line.tokens.begin())];
      if (JoinsName(token->key, words.View(), next, keys.fieldCount)) {
        record.TextCopy(key.id, JoinedName(words.View(), next));
        next += 2;
        continue;
      }
      const std::string_view word = words[next++].text;
      double number = 0;
      const NumberWord read = key.text ? NumberWord::NoNumber : numberOf(key.coordinate, word, number);
      if (read == NumberWord::Number)
        record.Number(key.id, number);
      else
        record.Text(key.id, word);
      if (read == NumberWord::OutOfRange || read == NumberWord::NotFinite)
        record.AddProblem(NumberProblem(read, lines_, token->key, word));
      if (key.coordinate) putStatus(token->key, word, record);
    }
  }

  static bool isText(std::string_view type) { return type.empty() || type == "string"; }

  // The word of a scalar item in its type. A word that is no finite number of
  // a numeric type stays text.
  static Value valueOf(std::string_view type, std::string_view word) {
    double number = 0;
    if (!isText(type) && numberOf(false, word, number) == NumberWord::Number) return number;
    return std::string(word);
  }

  // What a word of a numeric type holds: a coordinate's number may carry the
  // status letter f or w.
  static NumberWord numberOf(bool coordinate, std::string_view word, double& number) {
    const NumberWord read = ReadNumberWord(word, number);
    if (read != NumberWord::NoNumber || !coordinate || !statusOf(word)) return read;
    return ReadNumberWord(word.substr(0, word.size() - 1), number);
  }

  static std::optional<int16_t> statusOf(std::string_view word) {
    if (word.size() < 2) return std::nullopt;
    if (word.back() == 'f') return int16_t{0};
    if (word.back() == 'w') return int16_t{1};
    return std::nullopt;
  }

  static void putStatus(std::string_view key, std::string_view word, RecordList& record) {
    double number = 0;
    if (ReadNumber(word, number)) return;
    const std::optional<int16_t> status = statusOf(word);
    if (status && ReadNumber(word.substr(0, word.size() - 1), number))
      record.Status(record.KeyId("stat" + std::string(key)), *status);
  }

  RecordList& records() { return batches_.Records(); }

  const LinePattern& pattern_;
  TextLines lines_;
  const ListEnd listEnd_;
  RecordBatches batches_;
  std::string_view line_;  // into the text of lines_
  int count_ = -1;
  PatternResult result_;
};

}  // namespace

PatternResult ReadByPattern(const LinePattern& pattern, TextLines lines, ListEnd listEnd,
                            const RecordSink& sink) {
  return PatternReader(pattern, lines, listEnd, sink).Read();
}

}  // namespace corvane::engine
