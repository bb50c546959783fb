#pragma once

#include <vector>

namespace vesk {

// Where to cut the rows of an area into bands that take about as long to
// play as each other. The calls each row holds say it first; a picture
// played again over the same area (redrawn after every change, it shows
// much the same) is cut by how long its bands took the time before too:
// the rows of a band that took longer than its calls said count for more.
class BandBalance {
public:
  // Where `bands` bands begin over the rows, each weighing `calls` (at
  // least 1) times what its rows were found to cost: bands + 1 offsets from
  // 0 to the rows' count, each band at least `thinnest` rows where the rows
  // allow.
  std::vector<int> Cuts(const std::vector<int>& calls, int bands, int thinnest);
  // How long each band of the last cuts took to play, in any unit.
  void Played(const std::vector<double>& durations);

private:
  // Each row's cost per call, against the others': 1 until a band is timed.
  std::vector<double> costs_;
  // The last cuts and the rows' weights they were made with.
  std::vector<int> cuts_;
  std::vector<double> weights_;
};

}  // namespace vesk
