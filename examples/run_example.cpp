// The README's main job: a small close-range network measured by two laser
// trackers and a theodolite, adjusted by least squares.
//
// The network is built in code: eight targets around the instruments, two of
// them control points with known coordinates. Every station sees every target;
// the trackers measure distances, directions and zenith angles, the theodolite
// angles only. The observations are computed from the true coordinates and
// given noise of the size such instruments have (seeded, so every run is the
// same); the unknown coordinates start a few centimetres off. The program runs
// the engine's preparation and its compact-storage least-squares driver, then
// prints where the listing is and the adjusted coordinates next to the truth.
//
// Usage: vesk-example [output folder]   (default: the current folder)

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "feedback/Feedback.h"
#include "project/project.h"
#include "project/rotation.h"
#include "vorn/vorn.h"

namespace {

struct instrument {
  const char* name;
  int typ;  // > 0 measures distances (tracker), 0 angles only (theodolite)
  double x[3];
  double orientation;  // rotation about the vertical, radians
};

struct object_point {
  const char* name;
  double x[3];
  bool control;  // coordinates known and held
};

const instrument kStations[] = {
    {"TRK1", 1, {0.0, 0.0, 1.2}, 0.35},
    {"TRK2", 1, {9.5, 1.0, 1.1}, -1.9},
    {"THEO", 0, {4.0, 8.5, 1.5}, 2.4},
};

const object_point kTargets[] = {
    {"P01", {2.0, 3.0, 0.2}, true},   {"P02", {7.5, 3.5, 0.3}, true},
    {"P03", {3.0, 6.0, 2.6}, false},  {"P04", {6.5, 6.5, 2.4}, false},
    {"P05", {1.0, 5.0, 1.0}, false},  {"P06", {8.5, 5.0, 1.8}, false},
    {"P07", {4.5, 2.0, 3.0}, false},  {"P08", {5.0, 4.5, 0.6}, false},
};

// Noise of the instruments: distances 0.03 mm, angles 0.3 mgon.
constexpr double kDistanceSigma = 0.00003;  // metres
constexpr double kAngleSigma = 0.0003;      // gon

// Direction and zenith angle of `to` seen from a station, as raw readings.
void angles_to(const project& run, const instrument& s, const double to[3], double& direction,
               double& zenith) {
  double m[3][3];
  rotation_matrix(0.0, 0.0, s.orientation, m);
  const double d[3] = {to[0] - s.x[0], to[1] - s.x[1], to[2] - s.x[2]};
  double l[3];
  for (int k = 0; k < 3; ++k) l[k] = m[0][k] * d[0] + m[1][k] * d[1] + m[2][k] * d[2];
  direction = run.htoraw(1, std::atan2(l[1], l[0]));
  zenith = run.vtoraw(1, std::atan2(l[2], std::hypot(l[0], l[1])));
}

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

// Fills the project: rows, settings and noisy observations.
bool fill(project& run) {
  const int nsta = std::size(kStations), ntar = std::size(kTargets);
  int ndist = 0;
  for (const instrument& s : kStations) ndist += s.typ > 0 ? ntar : 0;
  const int nangles = nsta * ntar;
  if (run.projectalloc(nsta, ntar, ndist, 0, nangles, nangles, 0, 0, 0, 0) != 0) return false;
  run.dim = 3;
  run.istat = 1;
  run.itermax = 10;

  std::mt19937 random(20260);
  std::normal_distribution<double> unit_noise(0.0, 1.0);
  std::uniform_real_distribution<double> start_error(-0.05, 0.05);

  for (int i = 0; i < nsta; ++i) {
    const instrument& s = kStations[i];
    edit_sta& row = run.edit_sta[i];
    copy_name(row.name, s.name);
    row.typ = s.typ;
    row.sel = 1;
    row.X1 = s.x[0] + start_error(random);
    row.X2 = s.x[1] + start_error(random);
    row.X3 = s.x[2] + start_error(random);
    row.X3rot = s.orientation + 0.02;  // set up roughly
    row.d1 = row.d2 = row.d3 = 1;
    row.d1rot = row.d2rot = -1;  // levelled instruments
    row.d3rot = 1;
  }
  for (int i = 0; i < ntar; ++i) {
    const object_point& p = kTargets[i];
    edit_tar& row = run.edit_tar[i];
    copy_name(row.name, p.name);
    row.sel = 1;
    const double error = p.control ? 0.0 : 1.0;
    row.X1 = p.x[0] + error * start_error(random);
    row.X2 = p.x[1] + error * start_error(random);
    row.X3 = p.x[2] + error * start_error(random);
    row.d1 = row.d2 = row.d3 = p.control ? -1 : 1;
  }

  int dist = 0, angle = 0;
  for (const instrument& s : kStations) {
    for (const object_point& p : kTargets) {
      double direction, zenith;
      angles_to(run, s, p.x, direction, zenith);
      add_observation(run.edit_dir1[angle], obs_horizontal_direction, s.name, p.name,
                      direction + kAngleSigma * unit_noise(random), kAngleSigma);
      add_observation(run.edit_dir2[angle], obs_zenith_angle, s.name, p.name,
                      zenith + kAngleSigma * unit_noise(random), kAngleSigma);
      ++angle;
      if (s.typ == 0) continue;
      const double length = std::sqrt(std::pow(p.x[0] - s.x[0], 2) +
                                      std::pow(p.x[1] - s.x[1], 2) + std::pow(p.x[2] - s.x[2], 2));
      add_observation(run.edit_dist[dist++], obs_distance, s.name, p.name,
                      length + kDistanceSigma * unit_noise(random), kDistanceSigma);
    }
  }
  return true;
}

const double* truth(const char* name) {
  for (const instrument& s : kStations)
    if (std::string(name) == s.name) return s.x;
  for (const object_point& p : kTargets)
    if (std::string(name) == p.name) return p.x;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%s\n", feedback::versionLine().c_str());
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
    const double* t = truth(p.name);
    std::printf("%-6s %12.5f %12.5f %12.5f", p.name, p.xpt[0], p.xpt[1], p.xpt[2]);
    if (t) {
      std::printf(" %9.3f %9.3f %9.3f", 1000.0 * (p.xpt[0] - t[0]), 1000.0 * (p.xpt[1] - t[1]),
                  1000.0 * (p.xpt[2] - t[2]));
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
