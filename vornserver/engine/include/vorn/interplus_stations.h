#pragma once

// "interplus.sta": the stations whose coordinates, rotations and cofactors a
// least-squares run hands to the intersection program in "interplus.cov".
// One station name per line, as the first word; the rest of a line is a
// comment, blank lines are ignored.

#include <iosfwd>
#include <string>
#include <vector>

// The names in file order, repeats included.
std::vector<std::string> read_interplus_stations(std::istream& in);
