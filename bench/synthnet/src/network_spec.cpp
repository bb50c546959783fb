/*
 * Translates network kinds and datums to and from their text names, gives the smallest point count
 * for each kind and builds a one-line label for a spec. Both directions of the name lookup search
 * the same two tables, so a new entry there can be printed and parsed at once.
 */
#include "synthnet/network_spec.h"

#include <array>
#include <utility>

namespace synthnet {
namespace {

constexpr std::array<std::pair<network_kind, std::string_view>, 4> kind_names{{
    {network_kind::close_range, "close-range"},
    {network_kind::geodetic_2d, "geodetic-2d"},
    {network_kind::geodetic_3d, "geodetic-3d"},
    {network_kind::levelling, "levelling"},
}};
constexpr std::array<std::pair<datum_kind, std::string_view>, 2> datum_names{{
    {datum_kind::fixed, "fixed"},
    {datum_kind::free, "free"},
}};

template <class Table, class Value>
std::string_view name_of(const Table& table, Value value) {
  for (const auto& [v, text] : table) {
    if (v == value) return text;
  }
  return "?";
}

template <class Table>
auto value_of(const Table& table, std::string_view text)
    -> std::optional<typename Table::value_type::first_type> {
  for (const auto& [v, name] : table) {
    if (name == text) return v;
  }
  // The match is exact and case-sensitive, so "Fixed" or an empty text yields no value rather than
  // a default.
  return std::nullopt;
}

}  // namespace

int minimum_points(const network_spec& spec) {
  switch (spec.kind) {
    case network_kind::close_range:
      return spec.stations + 1;
    case network_kind::geodetic_2d:
    case network_kind::geodetic_3d:
      // Nine points fill a 3 by 3 grid, where each point has the eight others within the planner's
      // two-cell search.
      return 9;
    case network_kind::levelling:
      // A 2 by 2 grid of junctions, the smallest that closes a loop.
      return 4;
  }
  return 0;
}

std::string_view kind_name(network_kind kind) { return name_of(kind_names, kind); }
std::string_view datum_name(datum_kind datum) { return name_of(datum_names, datum); }
std::optional<network_kind> parse_kind(std::string_view text) {
  return value_of(kind_names, text);
}
std::optional<datum_kind> parse_datum(std::string_view text) {
  return value_of(datum_names, text);
}

std::string describe(const network_spec& spec) {
  std::string text = std::string(kind_name(spec.kind)) + "/" +
                     std::string(datum_name(spec.datum)) + "/" +
                     std::to_string(spec.points) + " points";
  if (spec.kind == network_kind::close_range) {
    text += '/';
    text += std::to_string(spec.stations);
    text += " stations";
  }
  text += "/seed ";
  text += std::to_string(spec.seed);
  // The remaining parts appear only where the spec departs from its defaults.
  if (!spec.noise) text += "/error-free";
  if (!spec.statistics) text += "/no statistics";
  if (!spec.approximate_values) text += "/to be approximated";
  return text;
}

}  // namespace synthnet
