#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"

namespace corvane::engine {

// Writes a network record (groups "Station", "Point", "Direction",
// "Triplet", "Distance" and "Height Difference", as the network builder files
// them) as the engine's input file: the stations, the points, the distances,
// the horizontal and vertical angles paired as observations and the height
// differences, each list closed by "END". Numbers are written in the C locale
// and read back exactly; a coordinate with status 0 or 1 carries the letter f
// or w. An angle without its partner is not written: `unpaired` gets its
// "source -> target" name. Failed record calls throw com::ComError.
void WriteInputFile(IBrevic* network, const std::function<void(std::string_view)>& putLine,
                    const std::function<void(std::string_view)>& unpaired);

}  // namespace corvane::engine
