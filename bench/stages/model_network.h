#pragma once

// The network of the model benchmarks, built through the model's public calls
// as an importer builds it: N points, N / 200 stations, each station
// observing 200 points of its own with a direction, a distance and a height
// difference, so that the network holds 3N observations in groups of three
// parallel ones.

namespace vesk {
class CVeskDoc;
}

namespace vesk_bench {

constexpr int points_per_station = 200;

// Builds the network of `points` points in `document`, which is current.
void build_model_network(vesk::CVeskDoc& document, int points);

}  // namespace vesk_bench
