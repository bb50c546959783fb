#pragma once

#include <string>
#include <vector>

#include "EngineRecords.h"

namespace corvane::engine {

// The engine's points file: stations of three lines (name, "RxRyRz :" and
// rotations, "xyz :" and coordinates) and points of one line (name and
// coordinates). Records are strict; a line that starts neither is skipped.
std::vector<Record> ReadPointsFile(const std::vector<std::string>& lines);

// The engine's target file: one record per line, chosen by its first word
// (THEO, POINT, SCALE, PDIR, SDIR, DIST, PTDST, PTHDIF, RELAT; "#" comments).
// Records are tolerant: a word that does not fit its field is kept as a
// problem text of the record.
std::vector<Record> ReadTargetFile(const std::vector<std::string>& lines);

}  // namespace corvane::engine
