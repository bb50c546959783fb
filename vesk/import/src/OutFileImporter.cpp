// Reading the engine's listings: the results section, then the residual
// tables.

#include "vesk/import/OutFileImporter.h"

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "AsciiText.h"
#include "ImportedReadings.h"
#include "data_util/DataFormats.h"
#include "shared/EngineWords.h"
#include "shared/util_text.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/VeskException.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// Fields of the records, as the reader counts them to join a name of two
// digit groups.
constexpr std::size_t nameFields = 1;
constexpr std::size_t pointFields = 4;
constexpr std::size_t residualFields = 5;

constexpr std::string_view rotationsKeyword = "RxRyRz";
constexpr std::string_view coordinatesKeyword = "xyz";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StartsWithKeyword(std::string_view line) {
  const std::vector<Word> words = SplitWords(line);
  return !words.empty() && (words[0].text == rotationsKeyword || words[0].text == coordinatesKeyword);
}

// A station's name line: the name alone.
bool IsNameLine(std::string_view line) {
  const std::vector<Word> words = SplitWords(line);
  // Two words pass only as one name split into two digit groups, so a heading of two plain words
  // is not taken for a station.
  return !StartsWithKeyword(line) &&
         (words.size() == 1 || (words.size() == 2 && JoinsNameWords(words, 0, nameFields)));
}

// A point's line: a name and three numbers, which its reading may refuse as
// too large or not finite.
bool IsPointLine(std::string_view line) {
  const std::vector<Word> words = SplitWords(line);
  // The numbers start after the name, at word 2 when the first two words join into one name and at
  // word 1 otherwise; words after the third number are ignored.
  const std::size_t name = JoinsNameWords(words, 0, pointFields) ? 2 : 1;
  if (StartsWithKeyword(line) || words.size() < name + 3) return false;
  double value = 0.0;
  for (std::size_t i = name; i < name + 3; ++i)
    if (ReadNumberWord(words[i].text, value) == NumberWord::NoNumber) return false;
  return true;
}

// The count of the first "number of" line naming the word (letter case
// ignored): the first whole number after "number of"; -1 for none.
int CountOf(const std::vector<PassLine>& lines, std::string_view word) {
  const std::string lowerWord = AsciiLowerCase(word);
  for (const PassLine& line : lines) {
    const std::string lower = AsciiLowerCase(line.text);
    // The position found in the lower-cased copy is used on the original text, which works because
    // ASCII lower-casing keeps the length. For "3 Number of points 12" the search starts after the
    // 3 and gives 12.
    const std::size_t at = lower.find("number of");
    if (at == std::string::npos || !Contains(lower, lowerWord)) continue;
    for (const Word& count : SplitWords(line.text.substr(at))) {
      int value = 0;
      const auto [end, error] = std::from_chars(count.text.data(), count.text.data() + count.text.size(), value);
      // Digits too large for an int are passed over like a word, and the search goes on along the
      // line.
      if (IsAllDigits(count.text) && error == std::errc()) return value;
    }
    // The first line naming the word decides, even when it holds no usable number; later lines are
    // not tried.
    return -1;
  }
  return -1;
}

// The first line holding the text (lower case) from `first` on, none for none.
std::optional<std::size_t> FindLower(const std::vector<PassLine>& lines,
                                     std::string_view text, std::size_t first,
                                     std::string_view excluded = {}) {
  for (std::size_t index = first; index < lines.size(); ++index) {
    const std::string lower = AsciiLowerCase(lines[index].text);
    if (Contains(lower, text) && (excluded.empty() || !Contains(lower, excluded))) return index;
  }
  return std::nullopt;
}

// The next line from `at` on that is no left-over of a station record cut
// short.
std::size_t SkipLeftovers(const std::vector<PassLine>& lines, std::size_t at) {
  while (at < lines.size() && StartsWithKeyword(lines[at].text)) ++at;
  return at;
}

}  // namespace

// A residual table: its title's line, its word and what it holds.
struct OutFileImporter::Table {
  std::size_t titleLine;
  int count;
  std::string word;  // extended and lower-cased: "distance", "horizontal direction", ...
  int type;          // 0: of no known kind
  int kind;          // the component kind
};

// The directions of the tables, each waiting for its other reading.
struct OutFileImporter::PendingDirections {
  struct Entry {
    std::unique_ptr<Direction> direction;
    bool horizontal = false;
    bool vertical = false;
    std::size_t line;
  };
  std::vector<Entry> entries;
  // Holds positions in entries rather than pointers, since entries may move its elements as it
  // grows.
  std::map<std::pair<const VeskItem*, const VeskItem*>, std::size_t> byEnds;

  // Throws VeskException 61284 for two ends that are no stations.
  void Take(const ObservationEnds& ends, int kind, double value, std::size_t line) {
    auto direction = std::make_unique<Direction>(ends.from, ends.to);
    // The ends are taken from the built direction, because construction can turn them round to
    // start at the station. On a repeat of the same ends the new direction is dropped and the
    // first one gets the value, so a second reading of the same kind overwrites the earlier one.
    const auto [at, isNew] = byEnds.try_emplace({direction->from, direction->to}, entries.size());
    if (isNew) entries.push_back({std::move(direction), false, false, line});
    Entry& entry = entries[at->second];
    entry.direction->GetComponent(kind)->SetValue(value);
    (kind == Measurement::kindHorizontalAngle ? entry.horizontal : entry.vertical) = true;
  }
};

OutFileImporter::OutFileImporter(std::string_view path) : LinePassImporter(path, false) {
  AddFilter(FormatFilterByIndex(formatListing) + "|", 0);
}

// Objects come first because the residual tables look up their ends by name. A dry run stops after
// the objects, so its result counts no observations; an abort gives 0, while stopKeeping returns
// what was found so far.
int OutFileImporter::ReadPass(const std::vector<PassLine>& lines) {
  int found = 0;
  const int step = ReadResults(lines, found);
  if (step == abortPass) return 0;
  if (dryRun || step == stopKeeping) return found;
  return ReadResidualTables(lines, found) == abortPass ? 0 : found;
}

int OutFileImporter::ReadResults(const std::vector<PassLine>& lines, int& found) {
  const std::optional<std::size_t> results = FindLower(lines, "result", 0);
  if (!results) return goOn;
  const int stations = CountOf(lines, "instrument");
  const int points = CountOf(lines, "point");

  std::vector<std::size_t> starts;
  std::size_t at = *results + 1;
  while (static_cast<int>(starts.size()) < stations && (at = SkipLeftovers(lines, at)) < lines.size()) {
    starts.push_back(at);
    // A record's further lines: at most two, none of them a name or a point.
    const std::size_t end = at + 3;
    while (++at < std::min(end, lines.size()) && !IsNameLine(lines[at].text) &&
           !IsPointLine(lines[at].text)) {
    }
  }
  found += static_cast<int>(starts.size());
  // The reader moves line along as it consumes the record, which tells ReadObjectList how many
  // lines to mark and which line to blame on an error.
  int step = ReadObjectList(IDS_STATION, lines, starts, [&](std::size_t& line) {
    LineFields name{std::string(lines[line].text)};
    return AddObjectFromLine(IDS_STATION, name, nameFields, [&](Object& object, LineFields&) {
      const auto keywordLine = [&](std::string_view keyword) {
        // Checked before line moves, so a record at the end of the listing is refused at its last
        // existing line.
        if (line + 1 >= lines.size())
          throw ImportTextError(FormatModelString(IDS_EXPECTED_TEXT, {keyword}));
        LineFields fields{std::string(lines[++line].text)};
        fields.ExpectWord(keyword);
        fields.ExpectWord(":");
        return fields;
      };
      keywordLine(rotationsKeyword).ReadRotations(object.rotation);
      keywordLine(coordinatesKeyword).ReadCoordinates(object.position);
    });
  });
  if (step != goOn) return step;

  // Points carry on from where the last station record ended. A line is taken as a point whatever
  // it holds, apart from left-over keyword lines, so a malformed one uses up its place in the
  // count and is refused when read.
  starts.clear();
  while (static_cast<int>(starts.size()) < points && (at = SkipLeftovers(lines, at)) < lines.size())
    starts.push_back(at++);
  found += static_cast<int>(starts.size());
  return ReadObjectList(IDS_POINT, lines, starts, [&](std::size_t& line) {
    LineFields fields{std::string(lines[line].text)};
    return AddObjectFromLine(IDS_POINT, fields, pointFields, [](Object& object, LineFields& rest) {
      rest.ReadCoordinates(object.position);
    });
  });
}

int OutFileImporter::ReadResidualTables(const std::vector<PassLine>& lines, int& found) {
  const ParameterBlock& block = *GetParameterBlock(TargetDocument());
  bool simple = false;
  PendingDirections pending;
  int step = goOn;
  for (std::optional<std::size_t> title = FindLower(lines, "residual", 0, "histogram");
       title && step == goOn;
       title = FindLower(lines, "residual", *title + 1, "histogram")) {
    const std::vector<Word> words = SplitWords(lines[*title].text);
    const std::string firstWord(words.front().text);
    Table table{*title, CountOf(lines, firstWord), AsciiLowerCase(firstWord), 0, 0};
    // A title whose first word contains "simple" and has no count turns averaging off for itself
    // and the tables after it, not for earlier ones.
    if (table.count < 1 && Contains(table.word, "simple")) simple = true;
    // For a title starting "Horizontal" the word becomes "horizontal direction", which leads to
    // IDS_DIRECTION and kindHorizontalAngle; "Heights" is replaced whole by "height difference".
    if (Contains(table.word, "horizon") || Contains(table.word, "vertic"))
      table.word += " direction";
    else if (Contains(table.word, "eight"))
      table.word = "height difference";
    if (Contains(table.word, "height difference")) {
      table.type = IDS_HEIGHT;
      table.kind = Measurement::kindHeightDifference;
    } else if (Contains(table.word, "distance")) {
      table.type = IDS_DISTANCE;
      table.kind = Measurement::kindDistance;
    } else if (Contains(table.word, "direction")) {
      table.type = IDS_DIRECTION;
      table.kind = Contains(table.word, "horizon") ? Measurement::kindHorizontalAngle
                                                   : Measurement::kindVerticalAngle;
    }
    found += std::max(table.count, 0);
    step = ReadTable(lines, table, block.averageOnImport && !simple, pending);
    // Skips the rows just read, since one could hold the searched word itself. With the title at
    // 40 and a count of 12, rows 41 to 52 are done and the next search starts at 53.
    title = *title + static_cast<std::size_t>(std::max(table.count, 0));
  }
  // An abort drops the waiting directions; stopKeeping falls through, so readings already paired
  // still reach the network.
  if (step == abortPass) return step;
  // Only now, because a direction's two readings come from different tables. BuildTriplets follows
  // since it works on AddedObservations, which this call extends.
  AddPendingDirections(lines, pending);
  if (const int built = TargetDocument()->GetNetwork().BuildTriplets(AddedObservations()); built > 0) {
    CStdString text;
    text.Format(ModelString(IDS_TRIPLETS_BUILT).c_str(), built);
    AddMessage(text, -1);
  }
  return step;
}

int OutFileImporter::ReadTable(const std::vector<PassLine>& lines, const Table& table,
                               bool averaging, PendingDirections& pending) {
  StdDevAverages averages;
  BeginImportCount();
  const std::size_t end = std::min(lines.size(), table.titleLine + 1 + static_cast<std::size_t>(std::max(table.count, 0)));
  int step = goOn;
  for (std::size_t index = table.titleLine + 1; index < end; ++index) {
    if ((step = PassProgress(index, lines.size())) != goOn) break;
    const PassLine& line = lines[index];
    MarkLine(line.listIndex, 1);
    double value = 0.0;
    double stdDev = 0.0;
    // The value, and the standard deviation after the residual.
    const auto readNumbers = [&](LineFields& rest) {
      value = rest.ExpectDouble(-1);
      if (!averaging) return;
      rest.NextWord();
      stdDev = rest.ExpectStdDev(vesk_resources::IDS_NAME_STD_DEV);
    };
    try {
      if (table.type == 0)
        throw ImportTextError(FormatModelString(IDS_NO_OBSERVATION_KIND, {LineExcerpt(line.text)}));
      LineFields fields{std::string(line.text)};
      if (table.type == IDS_DIRECTION) {
        const std::optional<ObservationEnds> ends = ReadObservationEnds(fields, residualFields);
        // No ends without an exception means neither object was added by this import; the row is
        // passed over without a message.
        if (!ends) continue;
        readNumbers(fields);
        pending.Take(*ends, table.kind, value, index);
        // Counts readings: a direction with both is counted once in its horizontal and once in its
        // vertical table.
        CountObservation(SectionIndex(table.type), *ends);
      } else {
        const bool added = AddObservationFromLine(
            table.type, fields, residualFields, [&](Observation& observation, LineFields& rest) {
              readNumbers(rest);
              observation.GetComponent(table.kind)->SetValue(value);
            });
        if (!added) continue;
      }
      MarkLine(line.listIndex, 0);
      // Reached only by rows that were stored, so refused ones do not affect the averages.
      if (averaging) averages.Add(table.kind, stdDev);
    } catch (const ImportTextError& error) {
      AddLineMessage(error.what(), line);
    } catch (const VeskException& error) {
      AddLineMessage(error.what(), line);
    }
  }
  // After an abort the parameter block keeps its values; after stopKeeping the averages of the
  // rows read so far are still applied.
  if (step == abortPass) return step;
  if (averaging) averages.ApplyTo(*GetParameterBlock(TargetDocument()));
  ReportObservationCount(SectionIndex(table.type), table.word);
  return step;
}

void OutFileImporter::AddPendingDirections(const std::vector<PassLine>& lines,
                                           PendingDirections& pending) {
  Network& network = TargetDocument()->GetNetwork();
  for (PendingDirections::Entry& entry : pending.entries) {
    const PassLine& line = lines[entry.line];
    // A direction with one reading is reported at the line of that reading and left out of the
    // network.
    if (!entry.horizontal || !entry.vertical) {
      const int missing = entry.horizontal ? IDS_KIND_VERTICAL : IDS_KIND_HORIZONTAL;
      AddLineMessage(FormatModelString(IDS_DIRECTION_INCOMPLETE,
                                       {entry.direction->GetDisplayName(0), ModelString(missing)}),
                     line);
      continue;
    }
    try {
      if (Observation* added = network.AddObservation(std::move(entry.direction), 1))
        AddedObservations().push_back(added);
    } catch (const VeskException& error) {
      AddLineMessage(error.what(), line);
    }
  }
}

void OutFileImporter::OnDone() {
  // Taken before the base class finishes the import, so the decision rests on the state the pass
  // left; the sheet opens last, over the finished import.
  const bool withObservations = imported && !AddedObservations().empty();
  LinePassImporter::OnDone();
  if (withObservations) OpenStdDevSheet(AddedObservations(), nullptr, 0, 0);
}

}  // namespace vesk
