#include "HandleVorn.h"

#include <variant>

#include "ConnectionState.h"
#include "CorvaneText.h"
#include "engine_files/EngineInputWriter.h"
#include "engine_files/EnginePatternXml.h"
#include "engine_files/EngineTemplates.h"
#include "engine_files/ImportStages.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "corvane_strings.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldBatch.h"
#include "data_util/KeyPaths.h"
#include "data_util/MetaFields.h"
#include "shared/MemoryPages.h"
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
  std::vector<com::ComBSTR> keys;
  for (const std::string& key : records.Keys()) keys.emplace_back(key);
  return keys;
}

void putFields(IBrevic* item, const RecordList& records, std::size_t record,
               const std::vector<com::ComBSTR>& keys) {
  FieldBatch fields(item);
  for (const RecordList::Field& field : records.Fields(record)) fields.add(keys[field.key].get(), variantOf(field));
  fields.store();
  for (const std::string& problem : records.Problems(record)) AddProblem(item, problem);
}

// "Fixed" records (and lists below a "Fixed" key) are read but not kept.
bool isFixed(std::string_view type) {
  return type == kFixed || type.starts_with(std::string(kFixed) + "|");
}

}  // namespace

bool HandleVorn::Import() {
  Scan();
  return false;
}

bool HandleVorn::Prepare() {
  text_ = ReadRest();
  // The lines are counted, not listed: a file of blank lines would take many
  // times its size in a list.
  engine::TextLines lines(text_.View());
  for (std::string_view line; lines.Next(line);) {
    const int answer = UpdateProgressWithin(lines.Offset());
    if (answer == 0) return false;
    if (answer == -1) break;
  }
  read_ = text_.View().substr(0, lines.Offset());
  lineCount_ = lines.Read();
  return true;
}

engine::TextLines HandleVorn::Lines() const { return engine::TextLines(read_, State().fileName); }

RecordList HandleVorn::Parse(engine::TextLines lines, const engine::RecordSink& sink) {
  return engine::ReadPointsFile(lines, sink);
}

void HandleVorn::ReleaseFile() {
  read_ = {};
  lineCount_ = 0;
  text_ = {};
}

bool HandleVorn::Read() {
  SetProgressText(CorvaneText(IDS_CHECKING), 1);
  ProgressStep(0);
  com::ComPtr<IBrevic> target(Item());
  NetworkBuilder builder(target);
  const NetworkBuilder::ItemMaker maker;
  // A batch's items by record: records left out get none.
  using Items = std::vector<std::pair<std::size_t, NetworkBuilder::MadeItem>>;
  ImportStages<Items> stages;
  stages.read = [&](const engine::RecordSink& sink) { Parse(Lines(), sink); };
  // Batches are made on up to three threads at once (a direction's records
  // take longer to make than to file): each batch makes its handful of keys
  // itself.
  stages.makers = 3;
  stages.make = [&maker](const RecordList& records, Items& items) {
    const std::vector<com::ComBSTR> keys = keysOf(records);
    std::vector<NetworkBuilder::ItemField> fields;  // one record's, its room reused
    // A batch's items are many large ones in memory its thread has not
    // written yet: its pages brought in with one call, not a fault each.
    ReservePopulated(items, records.size());
    for (std::size_t record = 0; record < records.size(); ++record) {
      if (records.Fields(record).empty() || isFixed(records.Type(record))) continue;
      if (records.Problems(record).empty()) {
        // The maker makes the records itself: a direction becomes its two
        // angles at once.
        fields.clear();
        for (const RecordList::Field& field : records.Fields(record))
          fields.emplace_back(keys[field.key].get(), variantOf(field));
        items.emplace_back(record, maker.Make(records.Type(record), fields));
      } else {
        com::ComPtr<IBrevic> item = CreateBrevic();
        putFields(item.get(), records, record, keys);
        items.emplace_back(record,
                           NetworkBuilder::MadeItem{std::move(item), nullptr, std::nullopt, std::nullopt, nullptr});
      }
    }
  };
  stages.file = [&](const RecordList& records, std::size_t linesRead, Items& items) {
    const double percent = 100.0 * static_cast<double>(linesRead) / static_cast<double>(lineCount_);
    for (auto& [record, item] : items) {
      builder.AddMade(records.Type(record), std::move(item));
      ProgressStep(percent);
    }
  };
  stages.Run();
  ReleaseFile();
  return true;
}

RecordList HandleVornTarget::Parse(engine::TextLines lines, const engine::RecordSink& sink) {
  return engine::ReadTargetFile(lines, sink);
}

RecordList HandleVornText::Parse(engine::TextLines lines, const engine::RecordSink& sink) {
  result_ = engine::ReadByPattern(engine::LinePatternOf(formatKey_), lines, listEnd_, sink);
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
  const RecordList records = Parse(Lines(), {});
  for (const auto& [key, value] : Result().fields) PutField(Item(), key, variantOf(value));
  const std::vector<com::ComBSTR> keys = keysOf(records);
  for (std::size_t record = 0; record < records.size(); ++record) {
    if (records.Fields(record).empty()) continue;
    const std::string_view type = records.Type(record);
    com::ComPtr<IBrevics> list;
    com::ComVariant existing = FieldOf(Item(), type);
    if (existing.vt == VT_ERROR)
      list = NewSubCollection(Item(), type);
    else
      list = ObjectFromVariant<IUnknown>(existing).as<IBrevics>();
    if (!list) continue;
    com::ComPtr<IBrevic> element = AppendNewItem(list.get());
    putFields(element.get(), records, record, keys);
  }
  ReleaseFile();
  return true;
}

}  // namespace corvane
