#include "HandleVorn.h"

#include <algorithm>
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
  lines_.clear();
  for (;;) {
    const bool lineEnded = GetLine();
    if (!lineEnded && InputAtEnd()) break;
    lines_.push_back(m_line);
    const int answer = UpdateProgress();
    if (answer == 0) return false;
    if (answer == -1) break;
  }
  return true;
}

void HandleVorn::Parse(const std::vector<std::string>& lines, const engine::RecordSink& sink) {
  for (engine::Record& record : engine::ReadPointsFile(lines)) sink(record);
}

bool HandleVorn::Read() {
  SetProgressText(CorvaneText(IDS_CHECKING), 1);
  ProgressStep(0);
  com::ComPtr<IBrevic> target(Item());
  NetworkBuilder builder(target);
  RecordKeys keys;
  std::size_t done = 0;
  // A record is filed as soon as it is read: the file's records are never
  // all held at once.
  Parse(lines_, [&](engine::Record& record) {
    ++done;
    if (record.fields.empty() || isFixed(record.type)) return;
    com::ComPtr<IBrevic> item = CreateBrevic();
    putFields(item.get(), record, keys);
    builder.AddItem(record.type, item.get());
    // A record takes at least a line.
    ProgressStep(100.0 * static_cast<double>(std::min(done, lines_.size())) /
                 static_cast<double>(lines_.size()));
  });
  lines_ = {};
  return true;
}

void HandleVornTarget::Parse(const std::vector<std::string>& lines, const engine::RecordSink& sink) {
  for (engine::Record& record : engine::ReadTargetFile(lines)) sink(record);
}

void HandleVornText::Parse(const std::vector<std::string>& lines, const engine::RecordSink& sink) {
  result_ = engine::ReadByPattern(engine::LinePatternOf(formatKey_), lines, listEnd_, sink);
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
  // The scalar items go first: every list is read before it is stored.
  std::vector<engine::Record> records;
  Parse(Lines(), [&records](engine::Record& record) { records.push_back(std::move(record)); });
  for (const auto& [key, value] : Result().fields) PutField(Item(), key, variantOf(value));
  for (const engine::Record& record : records) {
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
  return true;
}

}  // namespace corvane
