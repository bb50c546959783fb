#pragma once

// The bundled example: a small close-range network measured by two laser
// trackers and a theodolite. Every station sees every target; the trackers
// measure distances, directions and zenith angles, the theodolite angles
// only. The readings are computed from the true coordinates with noise of the
// size such instruments have (seeded, so every run is the same), and the
// coordinates the adjustment starts from are a few centimetres off. The
// engine's run and the input file the application opens are made from these
// same tables.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace example {

struct Instrument {
  const char* name;
  int typ;  // > 0 measures distances (tracker), 0 angles only (theodolite)
  std::array<double, 3> x;
  double orientation;  // rotation about the vertical, radians
};

struct Target {
  const char* name;
  std::array<double, 3> x;
  bool control;  // coordinates known and held
};

std::span<const Instrument> Instruments();
std::span<const Target> Targets();

// Noise of the instruments.
inline constexpr double distanceSigma = 0.00003;  // metres
inline constexpr double angleSigma = 0.0003;      // gon

// What one station read of one target: directions clockwise and zenith
// angles in gon, the distance in metres (none from the theodolite).
struct Sighting {
  int station;
  int target;
  double direction;
  double zenith;
  std::optional<double> distance;
};

// The coordinates the adjustment starts from, the stations' rotation about
// the vertical (radians, roughly set up) and the noisy readings, station by
// station and target by target.
struct Measurements {
  std::vector<std::array<double, 3>> stationStart;
  std::vector<double> stationOrientationStart;
  std::vector<std::array<double, 3>> targetStart;
  std::vector<Sighting> sightings;
};
Measurements Measure();

// The true coordinates of a station or target; none for another name.
std::optional<std::array<double, 3>> Truth(const std::string& name);

}  // namespace example
