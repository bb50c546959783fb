/*
 * Writes a label and a list of values to a trace stream, each value formatted by one letter.
 * DumpTraceValues walks letters and values in step; WriteValue handles the letters for model types
 * and passes the others to WriteTraceValue. For objects, DumpObject picks the form by class. A
 * value that does not suit its letter shows as "?" instead of stopping the dump.
 */
#include "vesk/model/host/DumpTrace.h"

#include <cstdio>
#include <sstream>

#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/StdDevModel.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using Kind = DumpValue::Kind;

// snprintf cuts a result longer than 63 characters instead of running past the buffer.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Fifteen significant digits is the most a double holds for any decimal number, so 0.1 prints as
// 0.1 without binary noise behind it.
std::string Number(double value) { return Formatted("%.15g", value); }

// The kind's name, then what the kind depends on.
void DumpModel(std::ostream& out, const StdDevModel& model) {
  out << model.KindName();
  if (model.kind == StdDevModel::kindFixed)
    out << " " << Number(model.value);
  else if (model.kind == StdDevModel::kindRamp)
    out << " " << Number(model.lowBound) << " " << Number(model.highBound) << " "
        << Number(model.value) << " " << Number(model.highValue);
  else
    out << " " << Number(model.slope) << " " << Number(model.value);
}

void DumpMeasurement(std::ostream& out, const Measurement& measurement) {
  out << Measurement::KindName(measurement.kind) << "  real value: " << Number(measurement.GetValue())
      << "\n\t" << ModelString(vesk_resources::IDS_STANDARD_DEVIATION) << ": ";
  // A measurement on the default model is only named as such; its numbers are written out just
  // when it has a model of its own.
  if (measurement.UsesDefaultModel())
    out << "default";
  else
    DumpModel(out, measurement.GetStdDevModel(CurrentParameterBlock()));
  if (const StdDevModel* imported = measurement.GetImportModel()) {
    out << "\n\t" << ModelString(vesk_resources::IDS_IMPORT_STD_DEV) << ": ";
    DumpModel(out, *imported);
  }
  out << "\n";
}

// A missing end gives an empty name, so an observation without source or target can still be
// dumped.
std::string NameOf(const VeskItem* item) { return item ? item->GetName(0) : std::string(); }

// The standard dump of a model object: what the object is, after a short
// text of its own for items and measurements.
void DumpObject(std::ostream& out, const VeskObject& object) {
  // Actions and action stacks write their own trace, and measurements their own lines; these
  // return early and skip the class name and address at the end.
  if (object.IsKindOf(Action::classInfo)) return static_cast<const Action&>(object).Trace(out, 0);
  if (object.IsKindOf(ActionStack::classInfo))
    return static_cast<const ActionStack&>(object).TraceAll(out, 0);
  if (object.IsMeasurement()) return DumpMeasurement(out, static_cast<const Measurement&>(object));
  // This and the observation's prefix leave the line open. The last statement completes it, giving
  // "<short name> is a <class> at <address>".
  if (object.IsObject()) out << static_cast<const VeskItem&>(object).GetShortName() << " is ";
  if (object.IsObservation()) {
    const auto& observation = static_cast<const Observation&>(object);
    out << NameOf(observation.GetSource()) << " - " << NameOf(observation.GetTarget()) << " is ";
  }
  out << "a " << object.GetRuntimeClass().name << " at " << static_cast<const void*>(&object) << "\n";
}

// Writes the value by its letter; false when it does not suit the letter.
bool WriteValue(TraceStream& stream, char letter, const DumpValue& value) {
  // The kind is checked before the pointer is read as a type, since pointer<T>() is asked for
  // whatever type the letter implies.
  const Kind kind = value.kind();
  switch (letter) {
    case 'w':
      if (kind != Kind::items) return false;
      // Each entry ends in "|", and null entries stay visible: an item A followed by a null reads
      // "A|NULL|".
      for (const VeskItem* item : *value.pointer<std::vector<VeskItem*>>())
        stream << (item ? item->GetDisplayName(0) : std::string("NULL")) << "|";
      return true;
    case 'g':
      if (kind != Kind::message) return false;
      if (const TraceMessage* message = value.pointer<TraceMessage>())
        stream << "msg " << static_cast<long>(message->message) << " wParam " << message->wParam
               << " lParam " << message->lParam;
      else
        stream << "NULL";
      return true;
    case 'a':
      if (kind != Kind::pair) return false;
      // The pointer leads to two doubles in a row; 1500 and 2 read "(1.500e+03, 2.000e+00)".
      if (const double* pair = value.pointer<double>())
        stream << "(" << Formatted("%-6.3e", pair[0]) << ", " << Formatted("%-6.3e", pair[1]) << ")";
      else
        stream << "NULL";
      return true;
    case 'x':
      if (kind != Kind::location) return false;
      if (const Location* location = value.pointer<Location>())
        stream << "X " << location->x << " Y " << location->y << " Z " << location->z << "\n";
      else
        stream << "NULL";
      return true;
    case 'o':
      if (kind != Kind::object) return false;
      if (const VeskObject* object = value.pointer<VeskObject>()) {
        // DumpObject needs a std::ostream, so the text is collected first and handed to the trace
        // stream in one piece.
        std::ostringstream dump;
        DumpObject(dump, *object);
        stream << dump.str();
      } else {
        stream << "NULL\n";
      }
      return true;
    default:
      return kind == Kind::basic && WriteTraceValue(stream, letter, value.basic());
  }
}

// Must list every letter WriteValue handles: one that is missing here consumes no value and writes
// only its separator.
bool TakesValue(char letter) {
  return std::string_view("ilbcdrpsywgaxo").find(letter) != std::string_view::npos;
}

}  // namespace

void DumpTraceValues(std::string_view label, std::string_view letters,
                     std::initializer_list<DumpValue> values) {
  const DumpValue* value = values.begin();
  TraceStream* stream = GetTraceStream();
  // A leading "u" sends the output to the stream given as the first value. The letter is dropped
  // in any case, but the value is used up only if it is a stream; otherwise it stays for the next
  // letter.
  if (!letters.empty() && letters.front() == 'u') {
    if (value != values.end() && value->kind() == Kind::basic &&
        value->basic().kind() == TraceArg::Kind::Stream)
      stream = &value++->basic().stream();
    letters.remove_prefix(1);
  }
  *stream << label;
  if (!label.empty() && !letters.empty()) *stream << "  ";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char letter = letters[i];
    // The separator depends on the letter that follows it: "i|i" gives the first value, then " |,
    // ", then the second.
    if (i > 0) *stream << (letter == '|' ? " " : ", ");
    if (letter == '|')
      *stream << "|";
    else if (TakesValue(letter) && value != values.end() && !WriteValue(*stream, letter, *value++))
      *stream << "?";
  }
  // The line break is left out when the last letter is "|", "o", "a" or "x"; with no letters at
  // all, the label still ends its line.
  if (letters.empty() || std::string_view("|oax").find(letters.back()) == std::string_view::npos)
    *stream << "\n";
}

}  // namespace vesk
