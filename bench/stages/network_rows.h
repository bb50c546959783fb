#pragma once

// The engine's own error propagation of a document's network: its rows are
// written straight from the model, independently of the records the
// calculation bridge hands the adjustment server.

#include <array>
#include <vector>

namespace vesk {
class Network;
class ParameterBlock;
}  // namespace vesk

namespace vesk_bench {

// The twelve figures of one object's error ellipses: major, minor and phi
// (gon) of the planes 12, 13, 23, then sx1 to sx3.
using EllipseFigures = std::array<double, 12>;

struct ErrorPropagation {
  // The stations', then the points' figures, in list order; empty when the
  // engine refused the rows.
  std::vector<EllipseFigures> figures;
  // Wall seconds of the engine's preparation and solution (vornstart and
  // vornL2), the write-back left out.
  double seconds = 0.0;
};

// Stations, points, triplets, directions, distances and height differences
// of the network (relations and scale bars are not written); "istat" -2,
// three dimensions. The listing
// and the engine's files go into a folder of their own, removed afterwards.
ErrorPropagation EngineErrorPropagation(const vesk::Network& network, const vesk::ParameterBlock& block);

}  // namespace vesk_bench
