// Records into engine rows: keys, defaults and the coordinate-status rule.
#include "ItemRows.h"

#include <array>
#include <cstring>
#include <optional>

#include "RecordChecks.h"
#include "RecordKeys.h"
#include "RecordValues.h"
#include "com/bstr.h"
#include "com/error.h"
#include "ostrel/IProject.h"
#include "project/names.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

namespace {

// The fields of one coordinate component of a row.
template <class Row>
struct Component {
  // Pointers to members let one fillComponent work on station and point rows alike.
  double Row::*value;
  double Row::*sigma;
  int Row::*code;
};

// The order has to match the key arrays, since fillComponent uses the same k for both. Coordinates
// come first and rotations after them, which its test k < 3 relies on.
constexpr std::array<Component<edit_sta>, 6> stationComponents{{
    {&edit_sta::X1, &edit_sta::sx1, &edit_sta::d1},
    {&edit_sta::X2, &edit_sta::sx2, &edit_sta::d2},
    {&edit_sta::X3, &edit_sta::sx3, &edit_sta::d3},
    {&edit_sta::X1rot, &edit_sta::sx1rot, &edit_sta::d1rot},
    {&edit_sta::X2rot, &edit_sta::sx2rot, &edit_sta::d2rot},
    {&edit_sta::X3rot, &edit_sta::sx3rot, &edit_sta::d3rot},
}};
// Points have no rotations here, so k stops at 2 and a weighted point takes stationLocApx too.
constexpr std::array<Component<edit_tar>, 3> pointComponents{{
    {&edit_tar::X1, &edit_tar::sx1, &edit_tar::d1},
    {&edit_tar::X2, &edit_tar::sx2, &edit_tar::d2},
    {&edit_tar::X3, &edit_tar::sx3, &edit_tar::d3},
}};

constexpr int statusFixed = 0;
constexpr int statusWeighted = 1;
constexpr int statusUnknown = 2;

// Coordinate k of the row: its value, the status rule, then explicit codes and sigmas.
template <class Row>
void fillComponent(Row& row, const Component<Row>& c, std::size_t k, const EngineFields& record,
                   const RowSettings& settings) {
  row.*c.value = DoubleValue(record[kCoordinateKeys[k]]).value_or(0.0);
  // A missing or unreadable status counts as unknown: with dim 3 such a component gets code 1 and
  // keeps sigma 0.
  switch (StatusOf(record[kStatusKeys[k]]).value_or(statusUnknown)) {
    case statusFixed:
      row.*c.code = 4;
      break;
    case statusWeighted:
      row.*c.code = 3;
      row.*c.sigma = k < 3 ? settings.stationLocApx : settings.stationRotApx;
      break;
    case statusUnknown:
      // In one dimension an unknown component gets the same code as a fixed one.
      row.*c.code = settings.dim == 1 ? 4 : 1;
      break;
    // Another status leaves code and sigma at the zeros set by fillComponents.
    default:
      break;
  }
  // These follow the switch so that the record's own figures win, each by itself: status 1 with a
  // sigma of 0.5 and no code ends as code 3 and sigma 0.5.
  if (const auto code = ShortValue(record[kCodeKeys[k]])) row.*c.code = *code;
  if (const auto sigma = DoubleValue(record[kSigmaKeys[k]])) row.*c.sigma = *sigma;
}

template <class Row, std::size_t N>
void fillComponents(Row& row, const std::array<Component<Row>, N>& components,
                    const EngineFields& record, const RowSettings& settings) {
  for (std::size_t k = 0; k < N; ++k) {
    // Cleared first because fillComponent does not set code and sigma on every path, and a reused
    // row would keep its old figures.
    row.*components[k].value = 0.0;
    row.*components[k].sigma = 0.0;
    row.*components[k].code = 0;
    fillComponent(row, components[k], k, record, settings);
  }
}

// The record's text under `key`, cut to the engine's names, into the field.
template <std::size_t N>
void fillName(char (&field)[N], const EngineFields& record, const RecordKey& key,
              const RowSettings& settings, const RecordPlace& where) {
  // Zeroed before the lookup, so a record without this name leaves the field empty.
  std::memset(field, 0, N);
  const auto text = TextValue(record[key]);
  if (!text) return;
  // Names nearly always fit: the label is made for a refusal only, which the
  // second attempt reports.
  if (put_name(field, CutName(*text), nullptr, "")) return;
  const std::string label = where() + " " + com::toUtf8(key.text());
  // The result is not looked at, as the throw follows either way. The exception carries the uncut
  // text, while the engine's field is offered the cut one.
  put_name(field, CutName(*text), settings.feedback, label.c_str());
  throw com::ComError(E_INVALIDARG, IID_IProject, label + ": " + *text);
}

}  // namespace

void FillStation(edit_sta& row, const EngineFields& record, const RowSettings& settings,
                 const RecordPlace& where) {
  // The name goes first, so a refused one throws before the row's other fields are touched.
  fillName(row.name, record, keys::name, settings, where);
  row.typ = ShortValue(record[keys::typ]).value_or(0);
  // Without a value sel becomes 1, while the other whole numbers here fall back to 0.
  row.sel = ShortValue(record[keys::sel]).value_or(1);
  fillComponents(row, stationComponents, record, settings);
  row.ilump = ShortValue(record[keys::ilump]).value_or(0);
  row.iprimary = ShortValue(record[keys::iprimary]).value_or(0);
}

void FillPoint(edit_tar& row, const EngineFields& record, const RowSettings& settings,
               const RecordPlace& where) {
  fillName(row.name, record, keys::name, settings, where);
  row.sel = ShortValue(record[keys::sel]).value_or(1);
  fillComponents(row, pointComponents, record, settings);
  row.ilump = ShortValue(record[keys::ilump]).value_or(0);
  row.iprimary = ShortValue(record[keys::iprimary]).value_or(0);
}

void FillMeasurement(edit_mes& row, const EngineFields& record, int defaultSel,
                     const RowSettings& settings, const RecordPlace& where) {
  // Resets the whole row at once, so a target that is refused leaves the source filled and the
  // figures at their initial values.
  row = edit_mes{};
  fillName(row.source, record, keys::source, settings, where);
  fillName(row.target, record, keys::target, settings, where);
  row.h1 = DoubleValue(record[keys::h1]).value_or(0.0);
  row.h2 = DoubleValue(record[keys::h2]).value_or(0.0);
  // The caller chooses the fallback here, where stations and points use 1.
  row.sel = ShortValue(record[keys::sel]).value_or(defaultSel);
  row.real = DoubleValue(record[keys::real]).value_or(0.0);
  row.std = DoubleValue(record[keys::std]).value_or(0.0);
}

// Takes the two end names and nothing else from the record.
void FillRelation(edit_rel& row, const EngineFields& record, const RowSettings& settings,
                  const RecordPlace& where) {
  fillName(row.source, record, keys::source, settings, where);
  fillName(row.target, record, keys::target, settings, where);
}

}  // namespace ostrel
