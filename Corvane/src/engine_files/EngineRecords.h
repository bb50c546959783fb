#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "EngineLines.h"
#include "shared/EngineWords.h"

namespace corvane::engine {

// A value read from an engine text file: text, a number, or a 16-bit status.
using Value = std::variant<std::string, double, int16_t>;

// The records of one file, kept flat: one store of fields for all records,
// keys and types named once, and text values as views. A file of a million
// records would otherwise make a record, a field vector and a key string per
// field on the heap.
class RecordList {
public:
  enum class Kind : std::uint8_t { Text, Number, Status };

  // A field: its key by number (KeyOf), its value in place.
  struct Field {
    union {
      const char* text;
      double number;
      std::int16_t status;
    };
    std::uint32_t size = 0;  // of the text
    std::uint16_t key = 0;
    Kind kind = Kind::Text;

    std::string_view Text() const { return {text, size}; }
  };

  // Starts the next record; the fields and problems put next are its own.
  void Begin(std::string_view type);
  // The number of a key, made at its first use: readers that put the same
  // keys line after line find them once.
  std::uint16_t KeyId(std::string_view key) { return keys_.IdOf(key); }
  // Sets a field of the current record; a key it holds already takes the new
  // value in its place. A text view must outlive the list; TextCopy keeps a
  // copy of its own.
  void Text(std::uint16_t key, std::string_view text);
  void TextCopy(std::uint16_t key, std::string text);
  void Number(std::uint16_t key, double number);
  void Status(std::uint16_t key, std::int16_t status);
  void AddProblem(std::string problem);
  // Forgets the record begun last, with its fields, problems and copied
  // texts: a record that turned out not to be one.
  void DropLast();
  // Lets go of the records but keeps the keys' and types' numbers, and the
  // room, for the next records.
  void Clear();
  // Moves the records out into a list of their own that names the same keys
  // and types, for another thread to read while this one reads on. This list
  // keeps its numbers and is left empty, with room for as many records.
  RecordList TakeRecords();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  std::string_view Type(std::size_t record) const { return types_.names[records_[record].type]; }
  std::span<const Field> Fields(std::size_t record) const;
  std::span<const std::string> Problems(std::size_t record) const;
  // The keys in the order they were first put: a field's key is its number.
  const std::deque<std::string>& Keys() const { return keys_.names; }
  std::string_view KeyOf(const Field& field) const { return keys_.names[field.key]; }
  static Value ValueOf(const Field& field);

private:
  // Names made once: a file names a handful of keys and types.
  struct Names {
    std::deque<std::string> names;
    std::uint16_t IdOf(std::string_view name);
  };
  struct Entry {
    std::uint32_t type;
    std::uint32_t firstField;
    std::uint32_t firstProblem;
    std::uint32_t firstText;
  };
  Field& Slot(std::uint16_t key);

  Names keys_;
  Names types_;
  std::vector<Entry> records_;
  std::vector<Field> fields_;
  std::vector<std::string> problems_;
  std::deque<std::string> texts_;  // the copied texts
};

// Takes whole records as they are read, with the number of lines read so
// far; the list is cleared after each call.
using RecordSink = std::function<void(RecordList& records, std::size_t linesRead)>;

// The records a reader makes: with a sink they go to it in batches, so that a
// large file's records never all exist at once; without one they are kept.
class RecordBatches {
public:
  explicit RecordBatches(const RecordSink& sink) : sink_(sink) {}

  // The list the reader fills; the record it began last may be unfinished.
  RecordList& Records() { return records_; }
  // Hands the records on to the sink once there are `batch` of them; the last
  // one must be whole.
  void HandOn(std::size_t linesRead, std::size_t batch = kBatch);
  // The end of the reading: the records left go to the sink; without one,
  // every record read.
  RecordList Finish(std::size_t linesRead);

private:
  // Records handed on at once: enough to make the call cheap, few enough
  // that their fields stay in the cache and their room is reused.
  static constexpr std::size_t kBatch = 1024;

  const RecordSink& sink_;
  RecordList records_;
};

// The words of the engine's files, shared with the application's readers.
using ::JoinedName;
using ::LineWords;
using ::NumberWord;
using ::ReadNumber;
using ::ReadNumberWord;
using ::SplitWords;
using ::Word;

// The problem text of a field of a number whose word is one that cannot be
// used (`why` OutOfRange or NotFinite): it names the file of `lines`, the
// line read last, the field's key and the word.
std::string NumberProblem(NumberWord why, const TextLines& lines, std::string_view key, std::string_view word);
// A problem of the line read last, led by the file of `lines` and the line's
// number, as NumberProblem names them.
std::string LineProblem(const TextLines& lines, std::string_view problem);

// The status a word of an engine file stands for: the engine's letters "f"
// (fixed) and "w" (weighted), the texts "FIX", "FLT" and "UNK", or the
// numbers 0, 1 and 2 themselves; nothing for any other word.
std::optional<std::int16_t> StatusOfWord(std::string_view word);
// The problem text of a status field whose word is none of those.
std::string StatusProblem(const TextLines& lines, std::string_view key, std::string_view word);

// Whether a name field (key "name", "source" or "target") takes the two
// words words[i] and words[i + 1] as one name (JoinsNameWords).
bool JoinsName(std::string_view key, std::span<const Word> words, std::size_t i,
               std::size_t fieldCount);

}  // namespace corvane::engine
