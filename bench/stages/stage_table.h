#pragma once

// The engine stages the benchmarks time. Each stage gets a fresh engine object
// on a freshly generated project, brings it to the stage untimed and times only
// the stage itself between `start` and `stop` of its timer.

#include <vector>

class vorn;

namespace vesk_bench {

class stage_timer {
public:
  virtual ~stage_timer() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

struct engine_stage {
  const char* name;
  // 0, or the failing engine call's code.
  int (*run)(vorn& engine, stage_timer& timer);
  // Largest network the stage is run on (dense matrices grow too fast).
  int largest_points;
  // Run mode of the network: with statistics (istat 1) or adjustment only (0).
  bool statistics;
  // Whether the network carries approximate values; without them the engine's
  // preparation computes them from the control first.
  bool approximate_values;
};

// In pipeline order.
const std::vector<engine_stage>& engine_stages();

}  // namespace vesk_bench
