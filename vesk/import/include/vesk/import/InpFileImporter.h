#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "vesk/import/LinePassImporter.h"

namespace vesk {

enum class InpList;
struct InpRecord;

// The reader and writer of the engine's input files (data format 3), in the
// grammar the data connection reads and writes them.
//
// A list starts after a line that holds one of the titles "Theodolite
// Stations", "Object Points", "Observations", "Distances", "Height
// differences" or "Fixed Coordinates" (letter case counting, anywhere in a
// line outside a list, tried in this order) and ends at a line "END" (any
// case). A title seen again starts its list again. A station "name x y z rx
// ry rz" (rotations in radians) or point "name x y z" is its line and the
// file's next line, which is not read: a next line that is not empty is
// reported and left. Coordinates and rotations may carry the state letters
// "f" (fixed) and "w" (weighted). Distances and height differences are "from
// to value std", directions "from to hz v stdHz stdV" (gon). "Fixed
// Coordinates" is neither read nor written. Further words of a line are not
// read.
//
// A pass reads the stations and points first, then (unless it only
// selects) the distances, directions and height differences, and joins the
// directions and distances it added with the same ends into triplets. The
// direct mode reads the lists in the same way, from the whole file.
class InpFileImporter : public LinePassImporter {
public:
  // In exportMode the file is written as the dialog first shows.
  InpFileImporter(std::string_view path, bool exportMode);

protected:
  int ReadPass(const std::vector<PassLine>& lines) override;
  // The header, then the stations, points, distances (of triplets too),
  // directions (of triplets too) and height differences. Numbers read back
  // exactly; an item whose name (or an end's) is empty or holds a blank is
  // reported and left out.
  int WriteExport() override;

private:
  // Reads and adds the observations of one list; each standard deviation
  // becomes its component's import model and, with the block's averaging
  // on, the mean of a kind's becomes its default model. goOn, stopKeeping
  // or abortPass as PassProgress.
  int ReadObservationList(InpList list, const std::vector<PassLine>& lines,
                          const std::vector<InpRecord>& records);
  // "%d triplets built", when any were.
  void ReportTripletsBuilt(int built);
};

}  // namespace vesk
