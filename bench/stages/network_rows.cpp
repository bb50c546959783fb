/*
 * Copies a model network into the engine's edit rows, solves it and collects the ellipse figures
 * of its objects. The counts passed to projectalloc have to match the loops that fill the rows,
 * where triplets come before directions and before distances. The engine then runs vornstart,
 * vornL2 and backtoproject in that order, and a nonzero code from one of them leaves the figures
 * empty.
 */
#include "stages/network_rows.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "feedback/Feedback.h"
#include "project/project.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vorn/vorn.h"

namespace vesk_bench {
namespace {

using namespace vesk;

constexpr double radiansPerGon = std::numbers::pi / 200.0;

// The array reference lets the compiler deduce the field size. snprintf cuts a longer name to size
// - 1 characters and still terminates it, so two long names may become equal in the rows.
template <std::size_t size>
void Name(char (&field)[size], const std::string& name) {
  std::snprintf(field, size, "%s", name.c_str());
}

// Only the fixed state gives 4; every other state gives 1.
int StatusCode(int state) { return state == Location::stateFixed ? 4 : 1; }

template <class Row>
void FillObjectRow(Row& row, const Object& object) {
  Name(row.name, object.GetShortName());
  row.sel = 1;
  row.X1 = object.position.x;
  row.X2 = object.position.y;
  row.X3 = object.position.z;
  row.d1 = StatusCode(object.position.state[0]);
  row.d2 = StatusCode(object.position.state[1]);
  row.d3 = StatusCode(object.position.state[2]);
}

// The standard deviation is evaluated from the component's model with the block's parameters for
// this observation. The observation must have a component of the given kind, because the result of
// GetComponent is dereferenced directly.
void FillMeasurementRow(edit_mes& row, const Observation& observation, int kind, int sel,
                        const ParameterBlock& block) {
  row.sel = sel;
  Name(row.source, observation.from->GetShortName());
  Name(row.target, observation.to->GetShortName());
  const Measurement& component = *observation.GetComponent(kind);
  row.real = component.GetValue();
  row.std = component.GetStdDevModel(block).Evaluate(&observation);
}

// The order of the values is that of EllipseFigures. Only the three phi values are converted, from
// radians to gon: pi / 4 becomes 50.
EllipseFigures FiguresOfRow(const result& run, int row) {
  const auto gon = [](double radians) { return radians / radiansPerGon; };
  return {run.Major12[row], run.Minor12[row], gon(run.Phi12[row]),
          run.Major13[row], run.Minor13[row], gon(run.Phi13[row]),
          run.Major23[row], run.Minor23[row], gon(run.Phi23[row]),
          run.sx1[row],     run.sx2[row],     run.sx3[row]};
}

}  // namespace

ErrorPropagation EngineErrorPropagation(const Network& network, const ParameterBlock& block) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("vesk-engine-rows-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Feedback feedback;
  project run(&feedback, (folder / "direct").string().c_str());
  run.istat = -2;
  run.dim = 3;
  const ItemList& stations = network.GetStations();
  const ItemList& points = network.GetPoints();
  const ItemList& triplets = network.GetTriplets();
  const ItemList& directions = network.GetDirections();
  const ItemList& distances = network.GetDistances();
  const ItemList& heights = network.GetHeightDifferences();
  // A triplet or a direction fills one horizontal and one vertical row, so this count sizes both
  // arrays. With 2 triplets, 3 directions and 4 distances there are 5 rows of each angle kind and
  // 6 distance rows.
  const int angles = static_cast<int>(triplets.size() + directions.size());
  ErrorPropagation propagation;
  if (run.projectalloc(static_cast<int>(stations.size()), static_cast<int>(points.size()),
                       static_cast<int>(triplets.size() + distances.size()),
                       static_cast<int>(heights.size()), angles, angles, 0, 0, 0, 0) != 0)
    return propagation;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const auto& station = static_cast<const Object&>(*stations[i]);
    edit_sta& row = run.edit_sta[i];
    FillObjectRow(row, station);
    // The model's rotations are in gon and the rows take radians, so 200 gon is written as pi.
    row.X1rot = station.rotation.x * radiansPerGon;
    row.X2rot = station.rotation.y * radiansPerGon;
    row.X3rot = station.rotation.z * radiansPerGon;
    row.d1rot = StatusCode(station.rotation.state[0]);
    row.d2rot = StatusCode(station.rotation.state[1]);
    row.d3rot = StatusCode(station.rotation.state[2]);
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    FillObjectRow(run.edit_tar[i], static_cast<const Object&>(*points[i]));
  int angle = 0, distance = 0, height = 0;
  for (const ItemList* list : {&triplets, &directions})
    for (const VeskItem* item : *list) {
      const auto& observation = static_cast<const Observation&>(*item);
      // Both rows use the same index and only the second call advances it, so edit_dir1[i] and
      // edit_dir2[i] belong to the same observation.
      FillMeasurementRow(run.edit_dir1[angle], observation, Measurement::kindHorizontalAngle,
                         obs_horizontal_direction, block);
      FillMeasurementRow(run.edit_dir2[angle++], observation, Measurement::kindVerticalAngle,
                         obs_zenith_angle, block);
    }
  for (const ItemList* list : {&triplets, &distances})
    for (const VeskItem* item : *list)
      FillMeasurementRow(run.edit_dist[distance++], static_cast<const Observation&>(*item),
                         Measurement::kindDistance, obs_distance, block);
  for (const VeskItem* item : heights)
    FillMeasurementRow(run.edit_difh[height++], static_cast<const Observation&>(*item),
                       Measurement::kindHeightDifference, obs_height_difference, block);
  {
    // The inner block destroys the engine before its folder is removed and while the project it
    // points to still exists.
    vorn engine(&run);
    const auto start = std::chrono::steady_clock::now();
    // vornL2 is skipped when vornstart fails. The elapsed time is stored in either case, before
    // the results are written back.
    const bool solved = engine.vornstart() == 0 && engine.vornL2() == 0;
    propagation.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Result rows number the stations first and the points after them: with 3 stations, the first
    // point is row 3.
    if (solved && engine.backtoproject() == 0 && run.runresults)
      for (std::size_t row = 0; row < stations.size() + points.size(); ++row)
        propagation.figures.push_back(FiguresOfRow(*run.runresults, static_cast<int>(row)));
  }
  std::filesystem::remove_all(folder);
  return propagation;
}

}  // namespace vesk_bench
