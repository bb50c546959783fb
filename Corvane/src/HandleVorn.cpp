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

com::ComVariant variantOf(const engine::Value& value) {
  return std::visit([](const auto& v) { return com::ComVariant(v); }, value);
}

// The keys of a file's records, each made once: a file of a million records
// names a handful of keys.
class RecordKeys {
public:
  BSTR operator()(std::string_view key) {
    for (const auto& [text, made] : keys_)
      if (text == key) return made.get();
    return keys_.emplace_back(std::string(key), com::ComBSTR(key)).second.get();
  }

private:
  std::vector<std::pair<std::string, com::ComBSTR>> keys_;
};

void putFields(IBrevic* item, const engine::Record& record, RecordKeys& keys) {
  FieldBatch fields(item);
  for (const auto& [key, value] : record.fields) fields.add(keys(key), variantOf(value));
  fields.store();
  for (const std::string& problem : record.problems) AddProblem(item, problem);
}

void putFields(IBrevic* item, const engine::Record& record) {
  RecordKeys keys;
  putFields(item, record, keys);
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
  std::vector<std::string> lines;
  for (;;) {
    const bool lineEnded = GetLine();
    if (!lineEnded && InputAtEnd()) break;
    lines.push_back(m_line);
    const int answer = UpdateProgress();
    if (answer == 0) return false;
    if (answer == -1) break;
  }
  records_ = Parse(lines);
  return true;
}

std::vector<engine::Record> HandleVorn::Parse(const std::vector<std::string>& lines) {
  return engine::ReadPointsFile(lines);
}

bool HandleVorn::Read() {
  SetProgressText(CorvaneText(IDS_CHECKING), 1);
  ProgressStep(0);
  com::ComPtr<IBrevic> target(Item());
  NetworkBuilder builder(target);
  RecordKeys keys;
  std::size_t done = 0;
  for (engine::Record& record : records_) {
    ++done;
    if (record.fields.empty() || isFixed(record.type)) continue;
    com::ComPtr<IBrevic> item = CreateBrevic();
    putFields(item.get(), record, keys);
    // What was read is let go at once: the records built next reuse its memory.
    engine::Record().fields.swap(record.fields);
    builder.AddItem(record.type, item.get());
    ProgressStep(100.0 * static_cast<double>(done) / static_cast<double>(records_.size()));
  }
  records_.clear();
  return true;
}

std::vector<engine::Record> HandleVornTarget::Parse(const std::vector<std::string>& lines) {
  return engine::ReadTargetFile(lines);
}

std::vector<engine::Record> HandleVornText::Parse(const std::vector<std::string>& lines) {
  result_ = engine::ReadByPattern(engine::LinePatternOf(formatKey_), lines, listEnd_);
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
  for (const auto& [key, value] : Result().fields) PutField(Item(), key, variantOf(value));
  for (const engine::Record& record : Records()) {
    if (record.fields.empty()) continue;
    com::ComPtr<IBrevics> list;
    com::ComVariant existing = FieldOf(Item(), record.type);
    if (existing.vt == VT_ERROR)
      list = NewSubCollection(Item(), record.type);
    else
      list = ObjectFromVariant<IUnknown>(existing).as<IBrevics>();
    if (!list) continue;
    com::ComPtr<IBrevic> element = AppendNewItem(list.get());
    putFields(element.get(), record);
  }
  Records().clear();
  return true;
}

}  // namespace corvane
