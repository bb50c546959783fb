#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "vesk/import/LinePassImporter.h"

namespace vesk {

class StdDevAverages;

// The reader of the engine's listings (data format 4): the adjusted
// stations and points of the results section and the observations of the
// residual tables.
//
// Counts come from the "number of" lines: the first whole number after it
// on the first such line naming the word (letter case ignored). After the
// first line holding "result" come the counted stations (a name line, "RxRyRz
// :" with rotations in radians, "xyz :" with coordinates; a record cut short
// is reported on the line where it fails and the next station is read) and
// the counted points (name x y z). Every line holding "residual" but not
// "histogram" titles a table of the count of its first word: records "from to
// value residual std" of distances, height differences, horizontal or
// vertical directions (gon). A horizontal and a vertical table fill the same
// direction; a direction that has only one of them is reported and not
// added. Observations are taken only with an end added by the pass. With
// the block's averaging on, the mean standard deviation of a table becomes
// its kind's default model, unless a table titled "simple..." came before.
// Directions and distances of the same ends become triplets.
class OutFileImporter : public LinePassImporter {
public:
  explicit OutFileImporter(std::string_view path);

protected:
  int ReadPass(const std::vector<PassLine>& lines) override;
  // After an import of observations their standard deviations can be set.
  void OnDone() override;

private:
  struct Table;
  struct PendingDirections;

  // The stations and points of the results section, their number added to
  // `found`: goOn, stopKeeping or abortPass.
  int ReadResults(const std::vector<PassLine>& lines, int& found);
  // The residual tables, their records added to `found`: goOn, stopKeeping
  // or abortPass.
  int ReadResidualTables(const std::vector<PassLine>& lines, int& found);
  // The table's records; directions wait in `pending` for their other
  // reading.
  int ReadTable(const std::vector<PassLine>& lines, const Table& table, bool averaging,
                PendingDirections& pending);
  // Adds the directions that got both readings; reports the others.
  void AddPendingDirections(const std::vector<PassLine>& lines, PendingDirections& pending);
};

}  // namespace vesk
