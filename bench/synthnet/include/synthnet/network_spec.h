#pragma once

// What kind of synthetic survey network to generate, and how large.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace synthnet {

enum class network_kind {
  close_range,  // stations (trackers and theodolites) around an object, 3-D
  geodetic_2d,  // points on an irregular grid, each one a station; plane
  geodetic_3d,  // the same with terrain heights and zenith angles
  levelling,    // levelling lines between junction benchmarks, forming loops; 1-D
};

enum class datum_kind {
  fixed,  // a few control points hold their true coordinates
  free,   // every coordinate is an unknown; the engine defines the datum
};

struct network_spec {
  network_kind kind = network_kind::geodetic_2d;
  datum_kind datum = datum_kind::free;
  int points = 1000;    // every point of the network, stations included
  int stations = 20;    // close range only: instrument set-ups among `points`
  std::uint64_t seed = 1;
  bool noise = true;    // false: error-free observations, for checks against the truth
  bool statistics = true;  // run mode `istat` 1 (adjustment with statistics), else 0
  // false: every point but the fixed control is marked for the engine to
  // approximate (`sel` 2) and carries zero coordinates instead of approximate
  // values
  bool approximate_values = true;
};

// Smallest network a kind can form (a geodetic point needs eight neighbours; a
// close-range network one target besides its stations).
int minimum_points(const network_spec& spec);

// Names used on command lines and in benchmark labels: "close-range",
// "geodetic-2d", "geodetic-3d", "levelling"; "fixed", "free".
std::string_view kind_name(network_kind kind);
std::string_view datum_name(datum_kind datum);
std::optional<network_kind> parse_kind(std::string_view text);
std::optional<datum_kind> parse_datum(std::string_view text);

// "geodetic-2d/free/5000 points/seed 1", for listings and reports.
std::string describe(const network_spec& spec);

}  // namespace synthnet
