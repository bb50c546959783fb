/*
 * Keeps records as slices of shared stores: an entry holds only where its fields, problems and
 * copied texts start, and the next entry's starts, or the ends of the stores, close them. Begin
 * opens a record and the setters write to the one begun last. RecordBatches hands the filled list
 * to a sink and empties it for reuse, or lets it grow when there is no sink. The free functions
 * word problems and interpret status words and names.
 */
#include "EngineRecords.h"

#include "CorvaneText.h"
#include "corvane_strings.h"

namespace corvane::engine {

std::uint16_t RecordList::Names::IdOf(std::string_view name) {
  // The position is the name's number, so names may only be added at the end.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::uint16_t>(i);
  names.emplace_back(name);
  return static_cast<std::uint16_t>(names.size() - 1);
}

void RecordList::Begin(std::string_view type) {
  records_.push_back({types_.IdOf(type), static_cast<std::uint32_t>(fields_.size()),
                      static_cast<std::uint32_t>(problems_.size()), static_cast<std::uint32_t>(texts_.size())});
}

void RecordList::DropLast() {
  // Copied before pop_back destroys it; the list must not be empty. With firstField 6 and 9 fields
  // stored, the last 3 go.
  const Entry last = records_.back();
  records_.pop_back();
  fields_.resize(last.firstField);
  problems_.resize(last.firstProblem);
  texts_.resize(last.firstText);
}

RecordList::Field& RecordList::Slot(std::uint16_t key) {
  // Searches from the current record's first field on, so equal keys of earlier records stay
  // untouched. Begin must have come first, and the reference returned holds only until another
  // field is added.
  for (auto field = fields_.begin() + records_.back().firstField; field != fields_.end(); ++field)
    if (field->key == key) return *field;
  Field& field = fields_.emplace_back();
  field.key = key;
  return field;
}

void RecordList::Text(std::uint16_t key, std::string_view text) {
  Field& field = Slot(key);
  field.kind = Kind::Text;
  field.text = text.data();
  field.size = static_cast<std::uint32_t>(text.size());
}

void RecordList::TextCopy(std::uint16_t key, std::string text) {
  // A deque growing at its end leaves its strings in place, so views of earlier copies stay good.
  Text(key, texts_.emplace_back(std::move(text)));
}

void RecordList::Number(std::uint16_t key, double number) {
  Field& field = Slot(key);
  field.kind = Kind::Number;
  field.number = number;
}

void RecordList::Status(std::uint16_t key, std::int16_t status) {
  Field& field = Slot(key);
  field.kind = Kind::Status;
  field.status = status;
}

void RecordList::AddProblem(std::string problem) { problems_.push_back(std::move(problem)); }

void RecordList::Clear() {
  records_.clear();
  fields_.clear();
  problems_.clear();
  texts_.clear();
}

RecordList RecordList::TakeRecords() {
  RecordList taken;
  taken.keys_ = keys_;
  taken.types_ = types_;
  taken.records_ = std::move(records_);
  taken.fields_ = std::move(fields_);
  taken.problems_ = std::move(problems_);
  // A deque's move keeps its strings where they are: the fields' views of
  // the copied texts stay good.
  taken.texts_ = std::move(texts_);
  // A moved-from container's content is unspecified, so it is emptied explicitly; its room went
  // with the move and is reserved anew.
  Clear();
  records_.reserve(taken.records_.size());
  fields_.reserve(taken.fields_.size());
  return taken;
}

std::span<const RecordList::Field> RecordList::Fields(std::size_t record) const {
  // With records starting at fields 0 and 3 and 5 fields stored, record 0 has fields 0 to 2 and
  // record 1 has 3 and 4.
  const std::size_t end = record + 1 < records_.size() ? records_[record + 1].firstField : fields_.size();
  return std::span(fields_).subspan(records_[record].firstField, end - records_[record].firstField);
}

std::span<const std::string> RecordList::Problems(std::size_t record) const {
  const std::size_t end =
      record + 1 < records_.size() ? records_[record + 1].firstProblem : problems_.size();
  return std::span(problems_).subspan(records_[record].firstProblem, end - records_[record].firstProblem);
}

// Text is copied into a string, so the Value does not depend on the viewed text.
Value RecordList::ValueOf(const Field& field) {
  switch (field.kind) {
    case Kind::Number:
      return field.number;
    case Kind::Status:
      return field.status;
    case Kind::Text:
      break;
  }
  return std::string(field.Text());
}

void RecordBatches::HandOn(std::size_t linesRead, std::size_t batch) {
  if (!sink_ || records_.size() < batch) return;
  sink_(records_, linesRead);
  records_.Clear();
}

RecordList RecordBatches::Finish(std::size_t linesRead) {
  // A batch of 1 passes on whatever is left, while an empty list makes no call to the sink.
  HandOn(linesRead, 1);
  return std::move(records_);
}

std::string NumberProblem(NumberWord why, const TextLines& lines, std::string_view key, std::string_view word) {
  return CorvaneText(why == NumberWord::OutOfRange ? IDS_NUMBER_OUT_OF_RANGE : IDS_NUMBER_NOT_FINITE,
                     {lines.Name(), std::to_string(lines.Read()), key, word});
}

std::string LineProblem(const TextLines& lines, std::string_view problem) {
  return CorvaneText(IDS_LINE_PROBLEM, {lines.Name(), std::to_string(lines.Read()), problem});
}

std::optional<std::int16_t> StatusOfWord(std::string_view word) {
  // Words match exactly, case included: "w" gives 1, "W" nothing.
  constexpr std::pair<std::string_view, std::int16_t> words[] = {
      {"f", 0}, {"w", 1}, {"FIX", 0}, {"FLT", 1}, {"UNK", 2}, {"0", 0}, {"1", 1}, {"2", 2}};
  for (const auto& [text, status] : words)
    if (word == text) return status;
  return std::nullopt;
}

std::string StatusProblem(const TextLines& lines, std::string_view key, std::string_view word) {
  // "statX1" is the status of X1.
  const std::string_view component = key.starts_with("stat") ? key.substr(4) : key;
  return CorvaneText(IDS_STATUS_UNKNOWN, {lines.Name(), std::to_string(lines.Read()), word, component});
}

bool JoinsName(std::string_view key, std::span<const Word> words, std::size_t i,
               std::size_t fieldCount) {
  return (key == "name" || key == "source" || key == "target") &&
         JoinsNameWords(words, i, fieldCount);
}

}  // namespace corvane::engine
