#include "RunReport.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "feedback/Feedback.h"
#include "shared/ItemTypes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// Below this the engine gives a reading the row factor 1e8, as if its
// standard deviation were 1e-8.
constexpr double tinyStdDev = 1e-7;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The line without its blank start and the engine routine's name before it
// ("datumcheck: "): what is left is written for the user.
std::string_view WithoutRoutine(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(" \n"), line.size()));
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos || colon == 0) return line;
  const bool routine = std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
  return routine ? line.substr(colon + 2) : line;
}

// Why the engine stopped: its last line, passing over a stage's "Stop in"
// line, which says only where.
std::optional<std::string> FailureReason(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::string_view text = WithoutRoutine(*line);
    if (!text.empty() && !StartsWith(text, "Stop in ")) return std::string(text);
  }
  if (lines.empty()) return std::nullopt;
  return std::string(WithoutRoutine(lines.back()));
}

// What follows `start` on the first line that begins with it.
std::optional<std::string> LineAfter(const std::vector<std::string>& lines, std::string_view start) {
  for (const std::string& line : lines)
    if (StartsWith(line, start)) return line.substr(start.size());
  return std::nullopt;
}

// What follows `start` on every line that begins with it, each once: the
// engine tells a reading left out in every pass.
std::vector<std::string> LinesAfter(const std::vector<std::string>& lines, std::string_view start) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (!StartsWith(line, start)) continue;
    std::string rest = line.substr(start.size());
    if (std::find(found.begin(), found.end(), rest) == found.end()) found.push_back(std::move(rest));
  }
  return found;
}

// The sentence for one of the entries (which it names) or for their count.
std::string Counted(const std::vector<std::string>& entries, int one, int many) {
  return entries.size() == 1 ? FormatModelString(one, {entries.front()})
                             : FormatModelString(many, {std::to_string(entries.size())});
}

// A heading and its entries, indented, in the details.
void AddList(std::vector<std::string>& notes, int heading, const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  notes.push_back(ModelString(heading));
  for (const std::string& entry : entries) notes.push_back("    " + entry);
}

std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

}  // namespace

InputNotes NoteInput(const Network& network, const ParameterBlock& block) {
  InputNotes notes;
  for (const VeskItem* item : network.GetAllObservations()) {
    if (item->IsRelation() || !network.IsInCalculation(*item)) continue;
    const auto& observation = static_cast<const Observation&>(*item);
    for (const auto& component : observation.GetComponentList()) {
      const double stdDev = component->GetStdDevModel(block).Evaluate(&observation);
      // A negative one is the engine's to refuse.
      if (stdDev >= 0.0 && stdDev < tinyStdDev)
        notes.tinyStdDevs.push_back(Measurement::KindName(component->kind) + " " +
                                    observation.GetDisplayName(0));
    }
  }
  for (const ItemList* objects : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* object : *objects)
      if (object->IsInCalculation() && !network.IsInCalculation(*object))
        notes.objectsLeftOut.push_back(ModelString(object->GetTypeId()) + " " + object->GetName(0));
  return notes;
}

CalculationReport EngineRunReport(const InputNotes& input, int code, int ellipses,
                                  std::vector<std::string> engineLines) {
  CalculationReport report;
  report.succeeded = code == 0;
  const std::vector<std::string> readingsLeftOut = LinesAfter(engineLines, feedback::leftOutLine);
  std::vector<std::string> said;
  if (code == 0) {
    said.push_back(FormatModelString(IDS_CALCULATION_DONE, {std::to_string(ellipses)}));
    if (const auto why = LineAfter(engineLines, feedback::freeNetworkLine))
      said.push_back(FormatModelString(IDS_FREE_NETWORK_DATUM, {*why}));
    if (!input.tinyStdDevs.empty())
      said.push_back(Counted(input.tinyStdDevs, IDS_TINY_STD_DEV_ONE, IDS_TINY_STD_DEVS));
    if (!input.objectsLeftOut.empty())
      said.push_back(Counted(input.objectsLeftOut, IDS_OBJECT_LEFT_OUT, IDS_OBJECTS_LEFT_OUT));
    if (!readingsLeftOut.empty())
      said.push_back(Counted(readingsLeftOut, IDS_READING_LEFT_OUT, IDS_READINGS_LEFT_OUT));
  } else if (const auto reason = FailureReason(engineLines)) {
    said.push_back(FormatModelString(IDS_CALCULATION_FAILED_BECAUSE, {*reason, std::to_string(code)}));
  } else {
    said.push_back(FormatModelString(IDS_CALCULATION_FAILED, {std::to_string(code)}));
  }
  report.summary = Joined(said);
  // The details say each sentence on a line of its own, with what it counts.
  report.notes = said;
  AddList(report.notes, IDS_DETAILS_TINY_STD_DEVS, input.tinyStdDevs);
  AddList(report.notes, IDS_DETAILS_OBJECTS_LEFT_OUT, input.objectsLeftOut);
  AddList(report.notes, IDS_DETAILS_READINGS_LEFT_OUT, readingsLeftOut);
  report.engineLines = std::move(engineLines);
  return report;
}

CalculationReport FailedCalculationReport(const std::string& error,
                                          std::vector<std::string> engineLines) {
  CalculationReport report;
  report.summary = ModelString(IDS_CALCULATION_ERROR);
  report.notes = {report.summary, ModelString(IDS_VORNSERVER_ERROR) + error};
  report.engineLines = std::move(engineLines);
  return report;
}

}  // namespace vesk
