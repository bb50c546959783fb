/*
 * Simulates a small survey from fixed tables of true coordinates. Measure shifts the tables into
 * starting values, then has Read compute the angles for each pair of station and target before it
 * adds noise. Sightings carry indexes instead of names, so the order of the two tables ties
 * together the start vectors, the sightings and the spans handed out. Truth finds the unshifted
 * coordinates by name for comparison.
 */
#include "ExampleNetwork.h"

#include <cmath>
#include <numbers>
#include <random>

namespace example {
namespace {

constexpr Instrument instruments[] = {
    {"TRK1", 1, {0.0, 0.0, 1.2}, 0.35},
    {"TRK2", 1, {9.5, 1.0, 1.1}, -1.9},
    {"THEO", 0, {4.0, 8.5, 1.5}, 2.4},
};

constexpr Target targets[] = {
    {"P01", {2.0, 3.0, 0.2}, true},   {"P02", {7.5, 3.5, 0.3}, true},
    {"P03", {3.0, 6.0, 2.6}, false},  {"P04", {6.5, 6.5, 2.4}, false},
    {"P05", {1.0, 5.0, 1.0}, false},  {"P06", {8.5, 5.0, 1.8}, false},
    {"P07", {4.5, 2.0, 3.0}, false},  {"P08", {5.0, 4.5, 0.6}, false},
};

constexpr double gonPerRadian = 200.0 / std::numbers::pi;

// Readings of an instrument turned by `orientation` about the vertical (the
// engine's rotation matrix): the direction clockwise from its zero, the
// zenith angle from the vertical.
void Read(const Instrument& station, const std::array<double, 3>& to, double& direction,
          double& zenith) {
  const double c = std::cos(station.orientation), s = std::sin(station.orientation);
  const double d[3] = {to[0] - station.x[0], to[1] - station.x[1], to[2] - station.x[2]};
  const double east = c * d[0] - s * d[1];
  const double north = s * d[0] + c * d[1];
  const double anticlockwise = std::atan2(north, east);
  // atan2 counts anticlockwise, so the sign is flipped and the result kept within one turn: -pi/2
  // becomes 100 gon, +pi/2 becomes 300 gon. Zero has its own case because 2 pi - 0 would read 400
  // gon.
  direction = (anticlockwise < 0.0   ? -anticlockwise
               : anticlockwise > 0.0 ? 2.0 * std::numbers::pi - anticlockwise
                                     : 0.0) *
              gonPerRadian;
  // hypot is never negative, so the zenith angle stays between 0 and 200 gon; a target level with
  // the instrument reads 100.
  zenith = (std::numbers::pi / 2.0 - std::atan2(d[2], std::hypot(east, north))) * gonPerRadian;
}

}  // namespace

std::span<const Instrument> Instruments() { return instruments; }
std::span<const Target> Targets() { return targets; }

Measurements Measure() {
  // All draws share this one generator, so adding, dropping or reordering a draw changes every
  // value drawn after it.
  std::mt19937 random(20260);
  std::normal_distribution<double> unitNoise(0.0, 1.0);
  std::uniform_real_distribution<double> startError(-0.05, 0.05);
  Measurements measured;
  for (const Instrument& station : instruments) {
    std::array<double, 3> start{};
    for (int k = 0; k < 3; ++k) start[k] = station.x[k] + startError(random);
    measured.stationStart.push_back(start);
    measured.stationOrientationStart.push_back(station.orientation + 0.02);
  }
  for (const Target& target : targets) {
    // Control points keep their true coordinates, yet startError is still drawn for them, so
    // switching a target's control flag leaves the other random values as they were.
    const double error = target.control ? 0.0 : 1.0;
    std::array<double, 3> start{};
    for (int k = 0; k < 3; ++k) start[k] = target.x[k] + error * startError(random);
    measured.targetStart.push_back(start);
  }
  for (int s = 0; s < static_cast<int>(std::size(instruments)); ++s) {
    const Instrument& station = instruments[s];
    for (int t = 0; t < static_cast<int>(std::size(targets)); ++t) {
      Sighting sighting{s, t, 0.0, 0.0, std::nullopt};
      Read(station, targets[t].x, sighting.direction, sighting.zenith);
      sighting.direction += angleSigma * unitNoise(random);
      sighting.zenith += angleSigma * unitNoise(random);
      // Without a distance the optional stays empty, which is how users of the sightings tell
      // angle-only readings apart. No noise is drawn for it either.
      if (station.typ > 0) {
        const std::array<double, 3>& p = targets[t].x;
        const double length = std::sqrt(std::pow(p[0] - station.x[0], 2) +
                                        std::pow(p[1] - station.x[1], 2) +
                                        std::pow(p[2] - station.x[2], 2));
        sighting.distance = length + distanceSigma * unitNoise(random);
      }
      measured.sightings.push_back(sighting);
    }
  }
  return measured;
}

std::optional<std::array<double, 3>> Truth(const std::string& name) {
  // Stations are searched first, so a name present in both tables would give the station's
  // coordinates.
  for (const Instrument& station : instruments)
    if (name == station.name) return station.x;
  for (const Target& target : targets)
    if (name == target.name) return target.x;
  return std::nullopt;
}

}  // namespace example
