#pragma once

namespace vesk {
class CVeskDoc;
}

namespace vesk_bench {

// The network the view benchmarks show: `points` points on a grid over a
// square of 1 km, seen from 100 stations on a ring round it; each point
// observed by a direction and a distance from its nearest station and a
// direction from the next one; every object with error ellipses of a few
// millimetres and its name. The document's boundary spans the square, its
// ellipses are shown.
void BuildPlanNetwork(vesk::CVeskDoc& document, int points);

}  // namespace vesk_bench
