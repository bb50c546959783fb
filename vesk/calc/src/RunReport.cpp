#include "RunReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "feedback/Feedback.h"
#include "project/sigma_floor.h"
#include "shared/ItemTypes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A small value in fixed notation with three significant digits at most and
// no trailing zeros ("0.000003"), in the C locale.
std::string FixedText(double value) {
  if (value == 0.0) return "0";
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  char text[96];
  const char* end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(2 - magnitude, 0, 60)).ptr;
  std::string fixed(static_cast<const char*>(text), end);
  if (fixed.find('.') == std::string::npos) return fixed;
  fixed.erase(fixed.find_last_not_of('0') + 1);
  if (fixed.back() == '.') fixed.pop_back();
  return fixed;
}

// A power of ten as the engine's rule is written: "1e-7".
std::string ExponentText(double value) {
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  const std::size_t e = written.find('e');
  std::string_view exponent = written.substr(e + 1);
  const bool negative = exponent.front() == '-';
  exponent.remove_prefix(std::min(exponent.find_first_not_of("+-0"), exponent.size() - 1));
  return std::string(written.substr(0, e)) + (negative ? "e-" : "e") + std::string(exponent);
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
// line, which says only where; in a surveyor's words where the engine's are
// a solver's.
std::optional<std::string> FailureReason(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (StartsWith(*line, feedback::singularLine)) return ModelString(IDS_SINGULAR_NORMAL_EQUATIONS);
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

// What follows `start` on every line that begins with it, each once.
std::vector<std::string> LinesAfter(const std::vector<std::string>& lines, std::string_view start) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (!StartsWith(line, start)) continue;
    std::string rest = line.substr(start.size());
    if (std::find(found.begin(), found.end(), rest) == found.end()) found.push_back(std::move(rest));
  }
  return found;
}

// One note on a run: its whole sentence and the short form the status bar
// leads with.
struct Note {
  std::string whole;
  std::string brief;
};

// The note's forms for one of the entries (which they name) or for their count.
Note Counted(const std::vector<std::string>& entries, int one, int many, int briefOne, int briefMany) {
  if (entries.size() == 1)
    return {FormatModelString(one, {entries.front()}), FormatModelString(briefOne, {entries.front()})};
  const std::string count = std::to_string(entries.size());
  return {FormatModelString(many, {count}), FormatModelString(briefMany, {count})};
}

// The engine's rule as it is written: "1e-7" and "1e-8".
const std::string& FloorText() {
  static const std::string text = ExponentText(sigma_floor);
  return text;
}
const std::string& ReplacingText() {
  static const std::string text = ExponentText(replacing_sigma);
  return text;
}

// The text `id` says of one replaced standard deviation: its reading, value,
// and the rule in the engine's unit.
std::string Replaced(int id, const ReplacedStdDev& one) {
  return FormatModelString(id, {one.reading, one.value, FloorText(), one.engineUnit, ReplacingText(), one.engineUnit});
}

// The engine's units the replaced values were tested in: "m", "rad" or
// "m or rad".
std::string EngineUnits(const std::vector<ReplacedStdDev>& replaced) {
  std::vector<std::string> units;
  for (const ReplacedStdDev& one : replaced)
    if (std::find(units.begin(), units.end(), one.engineUnit) == units.end()) units.push_back(one.engineUnit);
  // Lengths first, as the document names its units.
  std::stable_partition(units.begin(), units.end(), [](const std::string& unit) { return unit != "rad"; });
  std::string text;
  for (const std::string& unit : units) text += (text.empty() ? "" : " or ") + unit;
  return text;
}

Note ReplacedStdDevsNote(const InputNotes& input) {
  const std::vector<ReplacedStdDev>& replaced = input.replacedStdDevs;
  if (replaced.size() == 1)
    return {Replaced(IDS_TINY_STD_DEV_ONE, replaced.front()),
            FormatModelString(IDS_TINY_STD_DEV_BRIEF, {FloorText(), ReplacingText()})};
  const std::string count = std::to_string(replaced.size());
  const std::string units = EngineUnits(replaced);
  return {FormatModelString(IDS_TINY_STD_DEVS, {count, FloorText(), units, ReplacingText(), units}),
          FormatModelString(IDS_TINY_STD_DEVS_BRIEF, {count, FloorText(), ReplacingText()})};
}

// The ellipses the engine could not tell the minor axis of, each as "P20 in
// the plan view".
std::vector<std::string> UntoldMinorAxes(const std::vector<std::string>& engineLines) {
  static constexpr std::string_view planes[] = {"12", "13", "23"};
  std::vector<std::string> entries;
  for (const std::string& rest : LinesAfter(engineLines, feedback::untoldMinorAxisLine)) {
    const std::size_t in = rest.rfind(feedback::untoldMinorAxisPlane);
    if (in == std::string::npos) continue;
    const std::string_view plane = std::string_view(rest).substr(in + feedback::untoldMinorAxisPlane.size());
    const auto found = std::find(std::begin(planes), std::end(planes), plane);
    if (found == std::end(planes)) continue;
    entries.push_back(FormatModelString(
        IDS_UNTOLD_MINOR_AXIS_ENTRY, {rest.substr(0, in), ViewPlaneName(static_cast<int>(found - std::begin(planes)))}));
  }
  return entries;
}

// The notes of a successful run, the one that matters most first: a datum
// the engine made up changes what every ellipse means.
std::vector<Note> SuccessNotes(const InputNotes& input, const std::vector<std::string>& engineLines,
                               const std::vector<std::string>& readingsLeftOut,
                               const std::vector<std::string>& untoldMinorAxes) {
  std::vector<Note> notes;
  if (const auto why = LineAfter(engineLines, feedback::freeNetworkLine))
    notes.push_back({FormatModelString(IDS_FREE_NETWORK_DATUM, {*why}), ModelString(IDS_FREE_NETWORK_BRIEF)});
  // An ellipse shown without its minor axis misleads whoever reads it.
  if (!untoldMinorAxes.empty())
    notes.push_back(Counted(untoldMinorAxes, IDS_MINOR_AXIS_UNTOLD, IDS_MINOR_AXES_UNTOLD,
                            IDS_MINOR_AXIS_UNTOLD_BRIEF, IDS_MINOR_AXES_UNTOLD_BRIEF));
  if (!input.replacedStdDevs.empty()) notes.push_back(ReplacedStdDevsNote(input));
  if (!input.objectsLeftOut.empty())
    notes.push_back(Counted(input.objectsLeftOut, IDS_OBJECT_LEFT_OUT, IDS_OBJECTS_LEFT_OUT,
                            IDS_OBJECT_LEFT_OUT_BRIEF, IDS_OBJECTS_LEFT_OUT_BRIEF));
  if (!readingsLeftOut.empty())
    notes.push_back(Counted(readingsLeftOut, IDS_READING_LEFT_OUT, IDS_READINGS_LEFT_OUT,
                            IDS_READING_LEFT_OUT_BRIEF, IDS_READINGS_LEFT_OUT_BRIEF));
  return notes;
}

// "1 error ellipse", "6 error ellipses".
std::string EllipseCount(int ellipses) {
  return ellipses == 1 ? ModelString(IDS_ELLIPSE_COUNT_ONE)
                       : FormatModelString(IDS_ELLIPSE_COUNT, {std::to_string(ellipses)});
}

// The status bar's line of a successful run: its first note, short, before
// the count, so that the bar shows what matters even when it cuts the rest.
std::string SuccessSummary(const std::vector<Note>& notes, int ellipses) {
  const std::string count = EllipseCount(ellipses);
  if (notes.empty()) return FormatModelString(IDS_CALCULATION_DONE, {count});
  if (notes.size() == 1) return FormatModelString(IDS_CALCULATION_NOTED, {notes.front().brief, count});
  return FormatModelString(IDS_CALCULATION_NOTED_MORE, {notes.front().brief, count, std::to_string(notes.size() - 1)});
}

// A heading and its entries, indented, in the details.
void AddList(std::vector<std::string>& lists, std::string heading, const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  lists.push_back(std::move(heading));
  for (const std::string& entry : entries) lists.push_back("    " + entry);
}

std::vector<std::string> ReplacedStdDevEntries(const std::vector<ReplacedStdDev>& replaced) {
  std::vector<std::string> entries;
  entries.reserve(replaced.size());
  for (const ReplacedStdDev& one : replaced) entries.push_back(Replaced(IDS_TINY_STD_DEV_ENTRY, one));
  return entries;
}

// Whether a run of dimension `dim` weighs component 0-5 of an object (X, Y,
// Z, Xrot, Yrot, Zrot) when its state says so: a levelling holds all but the
// heights, a plane network the heights and tilts.
bool WeighedInDimension(int component, int dim) {
  if (dim == 1) return component == 2;
  if (dim == 2) return component == 0 || component == 1 || component == 5;
  return true;
}

// The object's weighted coordinates and rotations whose weight, a standard
// deviation in the engine's units (the document's length unit, radians), the
// engine replaces.
void NoteWeightedComponents(const Object& object, const ParameterBlock& block, const std::string& lengthUnit,
                            std::vector<ReplacedStdDev>& replaced) {
  for (int component = 0; component < object.ComponentCount(); ++component) {
    const int state = component < 3 ? object.position.state[component] : object.rotation.state[component - 3];
    if (state != Location::stateWeighted || !WeighedInDimension(component, block.dim)) continue;
    const bool length = component < 3;
    const double weight = length ? block.weightStationLocApx : block.weightStationRotApx;
    if (!sigma_replaced(weight)) continue;
    const std::string unit = length ? lengthUnit : "rad";
    replaced.push_back({FormatModelString(IDS_WEIGHTED_COMPONENT,
                                          {AxisLabel(component, false, block.axisOrder),
                                           ModelString(object.GetTypeId()) + " " + object.GetName(0)}),
                        FixedText(weight) + " " + unit, unit});
  }
}

}  // namespace

InputNotes NoteInput(const Network& network, const ParameterBlock& block) {
  InputNotes notes;
  const std::string lengthUnit = LengthUnitName(block.lengthUnit);
  for (const VeskItem* item : network.GetAllObservations()) {
    if (item->IsRelation() || !network.IsInCalculation(*item)) continue;
    const auto& observation = static_cast<const Observation&>(*item);
    for (const auto& component : observation.GetComponentList()) {
      const double stdDev = component->GetStdDevModel(block).Evaluate(&observation);
      // A negative one, or one that is no number, is the engine's to refuse.
      if (!std::isfinite(stdDev) || stdDev < 0.0) continue;
      // The engine takes lengths as they come and angles in radians.
      const bool length = component->IsLengthKind();
      if (!sigma_replaced(length ? stdDev : gon_sigma_in_radians(stdDev))) continue;
      notes.replacedStdDevs.push_back({Measurement::KindName(component->kind) + " " + observation.GetDisplayName(0),
                                       FixedText(stdDev) + " " + (length ? lengthUnit : "gon"),
                                       length ? lengthUnit : "rad"});
    }
  }
  for (const ItemList* objects : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* item : *objects) {
      if (!item->IsInCalculation()) continue;
      if (!network.IsInCalculation(*item)) {
        notes.objectsLeftOut.push_back(ModelString(item->GetTypeId()) + " " + item->GetName(0));
        continue;
      }
      NoteWeightedComponents(static_cast<const Object&>(*item), block, lengthUnit, notes.replacedStdDevs);
    }
  return notes;
}

CalculationReport EngineRunReport(const InputNotes& input, int code, int ellipses,
                                  std::vector<std::string> engineLines) {
  CalculationReport report;
  report.succeeded = code == 0;
  if (code != 0) {
    const auto reason = FailureReason(engineLines);
    report.summary = reason ? FormatModelString(IDS_CALCULATION_FAILED_BECAUSE, {*reason, std::to_string(code)})
                            : FormatModelString(IDS_CALCULATION_FAILED, {std::to_string(code)});
    report.sentences = {report.summary};
    report.engineLines = std::move(engineLines);
    return report;
  }
  const std::vector<std::string> readingsLeftOut = LinesAfter(engineLines, feedback::leftOutLine);
  const std::vector<std::string> untoldMinorAxes = UntoldMinorAxes(engineLines);
  const std::vector<Note> notes = SuccessNotes(input, engineLines, readingsLeftOut, untoldMinorAxes);
  report.summary = SuccessSummary(notes, ellipses);
  report.sentences.push_back(FormatModelString(IDS_CALCULATION_DONE, {EllipseCount(ellipses)}));
  for (const Note& note : notes) report.sentences.push_back(note.whole);
  AddList(report.lists, ModelString(IDS_DETAILS_MINOR_AXES_UNTOLD), untoldMinorAxes);
  const std::string units = EngineUnits(input.replacedStdDevs);
  AddList(report.lists, FormatModelString(IDS_DETAILS_TINY_STD_DEVS, {ReplacingText(), units, FloorText(), units}),
          ReplacedStdDevEntries(input.replacedStdDevs));
  AddList(report.lists, ModelString(IDS_DETAILS_OBJECTS_LEFT_OUT), input.objectsLeftOut);
  AddList(report.lists, ModelString(IDS_DETAILS_READINGS_LEFT_OUT), readingsLeftOut);
  report.engineLines = std::move(engineLines);
  return report;
}

CalculationReport FailedCalculationReport(const std::string& error,
                                          std::vector<std::string> engineLines) {
  CalculationReport report;
  report.summary = ModelString(IDS_CALCULATION_ERROR);
  report.sentences = {report.summary, ModelString(IDS_VORNSERVER_ERROR) + error};
  report.engineLines = std::move(engineLines);
  return report;
}

}  // namespace vesk
