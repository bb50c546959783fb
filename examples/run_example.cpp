// The engine's adjustment of the bundled example by least squares.
//
// The rows are built from the example's tables (ExampleNetwork.h): eight
// targets around the instruments, two of them control points with known
// coordinates. The program runs the engine's preparation and its
// compact-storage least-squares driver, then prints where the listing is and
// the adjusted coordinates next to the truth.
//
// Usage: vesk-example [output folder]   (default: the current folder)

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ExampleNetwork.h"
#include "feedback/Feedback.h"
#include "project/project.h"
#include "vorn/vorn.h"

namespace {

void copy_name(char (&field)[point_name_size], const char* name) {
  std::snprintf(field, sizeof field, "%s", name);
}

void add_observation(edit_mes& row, int type, const char* from, const char* to, double value,
                     double sigma) {
  row.sel = type;
  copy_name(row.source, from);
  copy_name(row.target, to);
  row.real = value;
  row.std = sigma;
}

// Fills the project: rows, settings and the example's readings.
bool fill(project& run) {
  const auto stations = example::Instruments();
  const auto targets = example::Targets();
  const example::Measurements measured = example::Measure();
  const int nsta = static_cast<int>(stations.size()), ntar = static_cast<int>(targets.size());
  int ndist = 0;
  for (const example::Sighting& sighting : measured.sightings) ndist += sighting.distance ? 1 : 0;
  const int nangles = static_cast<int>(measured.sightings.size());
  if (run.projectalloc(nsta, ntar, ndist, 0, nangles, nangles, 0, 0, 0, 0) != 0) return false;
  run.dim = 3;
  run.istat = 1;
  run.itermax = 10;

  for (int i = 0; i < nsta; ++i) {
    edit_sta& row = run.edit_sta[i];
    copy_name(row.name, stations[i].name);
    row.typ = stations[i].typ;
    row.sel = 1;
    row.X1 = measured.stationStart[i][0];
    row.X2 = measured.stationStart[i][1];
    row.X3 = measured.stationStart[i][2];
    row.X3rot = measured.stationOrientationStart[i];
    row.d1 = row.d2 = row.d3 = 1;
    row.d1rot = row.d2rot = -1;  // levelled instruments
    row.d3rot = 1;
  }
  for (int i = 0; i < ntar; ++i) {
    edit_tar& row = run.edit_tar[i];
    copy_name(row.name, targets[i].name);
    row.sel = 1;
    row.X1 = measured.targetStart[i][0];
    row.X2 = measured.targetStart[i][1];
    row.X3 = measured.targetStart[i][2];
    row.d1 = row.d2 = row.d3 = targets[i].control ? -1 : 1;
  }

  int dist = 0, angle = 0;
  for (const example::Sighting& sighting : measured.sightings) {
    const char* from = stations[sighting.station].name;
    const char* to = targets[sighting.target].name;
    add_observation(run.edit_dir1[angle], obs_horizontal_direction, from, to, sighting.direction,
                    example::angleSigma);
    add_observation(run.edit_dir2[angle], obs_zenith_angle, from, to, sighting.zenith,
                    example::angleSigma);
    ++angle;
    if (sighting.distance)
      add_observation(run.edit_dist[dist++], obs_distance, from, to, *sighting.distance,
                      example::distanceSigma);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string run_name = (folder / "example.inp").string();

  // The engine's questions (whether to compute approximate values) are
  // answered no: the example brings its own.
  Feedback channel;
  project run(&channel, run_name.c_str());
  if (!fill(run)) {
    std::fprintf(stderr, "The example network could not be set up (listing %s).\n", run.name);
    return 1;
  }

  auto engine = std::make_unique<vorn>(&run);
  int result = engine->vornstart();
  if (result >= 0) result = engine->vornL2();
  const std::filesystem::path listing =
      std::filesystem::absolute(run.name, error).lexically_normal();
  std::printf("Listing: %s\n", listing.c_str());
  if (result != 0) {
    std::fprintf(stderr, "The adjustment failed with code %d; the listing says why.\n", result);
    return 1;
  }

  std::printf("\nAdjusted coordinates (m) and their difference from the truth (mm)\n");
  std::printf("%-6s %12s %12s %12s %9s %9s %9s\n", "point", "x", "y", "z", "dx", "dy", "dz");
  for (int i = 0; i < engine->npt; ++i) {
    const engine_point& p = engine->points[i];
    const std::optional<std::array<double, 3>> t = example::Truth(p.name);
    std::printf("%-6s %12.5f %12.5f %12.5f", p.name, p.xpt[0], p.xpt[1], p.xpt[2]);
    if (t) {
      std::printf(" %9.3f %9.3f %9.3f", 1000.0 * (p.xpt[0] - (*t)[0]),
                  1000.0 * (p.xpt[1] - (*t)[1]), 1000.0 * (p.xpt[2] - (*t)[2]));
    }
    std::printf("%s\n", p.n0[0] < 0 && p.n0[1] < 0 && p.n0[2] < 0 ? "  (control)" : "");
  }
  // The results go back into the project before the engine is deleted, so
  // that a failed write-back is seen here and not only as a progress line.
  if (engine->backtoproject() != 0) {
    std::fprintf(stderr, "The results could not be written back into the project.\n");
    return 1;
  }
  return 0;
}
