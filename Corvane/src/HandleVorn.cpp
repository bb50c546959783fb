/*
 * Moves network data between text files and records. For an import, Prepare splits the text into
 * lines and has Parse turn them into records_, and Read then files those records in the target
 * item and releases them; the Parse functions differ only in the reader they call.
 * HandleVornParameter files its records as lists below their types instead of through a
 * NetworkBuilder. For an export, HandleVornInput opens the output and hands on the lines of
 * WriteInputFile one at a time.
 */
#include "HandleVorn.h"

#include <variant>

#include "ConnectionState.h"
#include "CorvaneText.h"
#include "EngineInputWriter.h"
#include "EnginePatternXml.h"
#include "EngineTemplates.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldBatch.h"
#include "data_util/KeyPaths.h"
#include "data_util/MetaFields.h"
#include "vornserver_util/NetworkBuilder.h"

namespace corvane {
namespace {

constexpr std::string_view kFixed = "Fixed";

using engine::RecordList;

com::ComVariant variantOf(const engine::Value& value) {
  return std::visit([](const auto& v) { return com::ComVariant(v); }, value);
}

com::ComVariant variantOf(const RecordList::Field& field) {
  switch (field.kind) {
    case RecordList::Kind::Number:
      return com::ComVariant(field.number);
    case RecordList::Kind::Status:
      return com::ComVariant(field.status);
    case RecordList::Kind::Text:
      break;
  }
  return com::ComVariant(field.Text());
}

// The keys of a file's records, each made once: a file of a million records
// names a handful of keys.
std::vector<com::ComBSTR> keysOf(const RecordList& records) {
  // The order is that of records.Keys(), because putFields uses a field's key number as the index
  // into this vector.
  std::vector<com::ComBSTR> keys;
  for (const std::string& key : records.Keys()) keys.emplace_back(key);
  return keys;
}

void putFields(IBrevic* item, const RecordList& records, std::size_t record,
               const std::vector<com::ComBSTR>& keys) {
  FieldBatch fields(item);
  for (const RecordList::Field& field : records.Fields(record)) fields.add(keys[field.key].get(), variantOf(field));
  // The fields are collected first and stored together, before the problems are added to the item.
  fields.store();
  for (const std::string& problem : records.Problems(record)) AddProblem(item, problem);
}

RecordList listOf(const std::vector<engine::Record>& records) {
  RecordList list;
  for (const engine::Record& record : records) list.Append(record);
  return list;
}

// "Fixed" records (and lists below a "Fixed" key) are read but not kept.
bool isFixed(std::string_view type) {
  // The "|" keeps other names apart: "Fixed|Point" is fixed, "FixedPoint" is not.
  return type == kFixed || type.starts_with(std::string(kFixed) + "|");
}

}  // namespace

bool HandleVorn::Import() {
  Scan();
  return false;
}

bool HandleVorn::Prepare() {
  // The lines are views into text_, so it must stay unchanged for as long as they, or records that
  // refer to them, are used.
  text_ = ReadRest();
  // Lines end at LF or CR LF; a last line without its end still counts.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text_.size();) {
    // Without a further LF, find gives npos and the minimum makes the end of the text the end of
    // the line. The text "a\r\nb" gives "a" and "b".
    const std::size_t end = std::min(text_.find('\n', at), text_.size());
    std::string_view line = std::string_view(text_).substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    const int answer = UpdateProgressWithin(at);
    // An answer of 0 gives up before anything is parsed, while -1 stops the splitting and parses
    // the lines so far, this one included.
    if (answer == 0) return false;
    if (answer == -1) break;
    at = end + 1;
  }
  records_ = Parse(lines);
  return true;
}

RecordList HandleVorn::Parse(std::span<const std::string_view> lines) {
  return listOf(engine::ReadPointsFile(std::vector<std::string>(lines.begin(), lines.end())));
}

void HandleVorn::ReleaseRecords() {
  // The records go first, since the texts of a pattern reader's records can be views into text_.
  records_ = {};
  text_ = {};
}

bool HandleVorn::Read() {
  SetProgressText(CorvaneText(IDS_CHECKING), 1);
  ProgressStep(0);
  com::ComPtr<IBrevic> target(Item());
  NetworkBuilder builder(target);
  const std::vector<com::ComBSTR> keys = keysOf(records_);
  for (std::size_t record = 0; record < records_.size(); ++record) {
    // A record without fields makes no item, even if it has problems.
    if (records_.Fields(record).empty() || isFixed(records_.Type(record))) continue;
    com::ComPtr<IBrevic> item = CreateBrevic();
    putFields(item.get(), records_, record, keys);
    builder.AddItem(records_.Type(record), item.get());
    // The share counts records, not items, so the last record gives 100 when it is kept: the
    // second of four gives 50.
    ProgressStep(100.0 * static_cast<double>(record + 1) / static_cast<double>(records_.size()));
  }
  ReleaseRecords();
  return true;
}

RecordList HandleVornTarget::Parse(std::span<const std::string_view> lines) {
  return listOf(engine::ReadTargetFile(std::vector<std::string>(lines.begin(), lines.end())));
}

RecordList HandleVornText::Parse(std::span<const std::string_view> lines) {
  result_ = engine::ReadByPattern(engine::LinePatternOf(formatKey_), lines, listEnd_);
  // Only the records are moved out; the single fields found outside the lists stay in result_.
  return std::move(result_.records);
}

bool HandleVornInput::OpenExportOutput() {
  if (!Item()) return false;
  return OpenOutput(State().fileName);
}

bool HandleVornInput::Write() {
  engine::WriteInputFile(
      Item(),
      [this](std::string_view line) {
        m_line = line;
        PutLine();
      },
      [](std::string_view relation) {
        State().connection->AddMessage(CorvaneText(IDS_UNPAIRED_ANGLE, relation));
      });
  return false;
}

bool HandleVornParameter::Read() {
  SetProgressText(CorvaneText(IDS_CHECKING), 1);
  ProgressStep(0);
  // The single values go straight into the item, ahead of the lists.
  for (const auto& [key, value] : Result().fields) PutField(Item(), key, variantOf(value));
  const RecordList& records = Records();
  const std::vector<com::ComBSTR> keys = keysOf(records);
  for (std::size_t record = 0; record < records.size(); ++record) {
    if (records.Fields(record).empty()) continue;
    const std::string_view type = records.Type(record);
    com::ComPtr<IBrevics> list;
    com::ComVariant existing = FieldOf(Item(), type);
    // VT_ERROR means the item has no field of this type yet, so a new list is made; otherwise the
    // record is appended to the one found there.
    if (existing.vt == VT_ERROR)
      list = NewSubCollection(Item(), type);
    else
      list = ObjectFromVariant<IUnknown>(existing).as<IBrevics>();
    if (!list) continue;
    com::ComPtr<IBrevic> element = AppendNewItem(list.get());
    putFields(element.get(), records, record, keys);
  }
  ReleaseRecords();
  return true;
}

}  // namespace corvane
