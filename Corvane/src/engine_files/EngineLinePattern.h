#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLines.h"
#include "EngineRecords.h"

namespace corvane::engine {

// The line pattern of an engine file format, as pattern.xml describes it.
struct PatternToken {
  std::string key;   // empty: a literal, skipped up to and including `text`
  std::string type;  // the value type; "string" (or empty) keeps text
  std::string text;
};

struct PatternLine {
  std::vector<PatternToken> tokens;
};

// A list of records of as many lines as it has `lines`, or a list of groups.
struct PatternList {
  std::string key;
  std::string count;  // the count name that ends the list, if any
  std::vector<PatternLine> lines;
  std::vector<PatternList> groups;
};

struct PatternItem {
  PatternList list;
  std::string search;  // the text that starts the item
  std::string type;    // "list", "struct" or a value type
  std::vector<std::string> noFind;  // words of lines that never start it
};

struct LinePattern {
  std::vector<PatternItem> items;
};

// How a list ends: at a line "end" (or the file's end), or after its Count of
// records, blank lines not counting.
enum class ListEnd { EndLine, ByCount };

struct PatternResult {
  RecordList records;  // the list records, typed by their key path
  std::vector<std::pair<std::string, Value>> fields;  // the scalar items
  std::map<std::string, int> counts;
};

// The records' texts are views of the text of `lines`, which must outlive
// them. With a sink the records go to it in batches (RecordBatches), and the
// result holds none.
PatternResult ReadByPattern(const LinePattern& pattern, TextLines lines, ListEnd listEnd,
                            const RecordSink& sink = {});

}  // namespace corvane::engine
