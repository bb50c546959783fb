#pragma once

// The connection file, which carries the adjusted coordinates of exported
// points and their cofactors from one run to a later run that imports them.
//
// Text, one item per line: the header "File: <name> for <n> connections in
// dimension <d>", n point lines (the name right-aligned in at least eight
// columns, two blanks, three coordinates), then the (d n)(d n + 1) / 2 values
// of the packed lower triangle of the cofactor matrix, one per line, row by
// row, coordinates numbered d * point + axis. Numbers are in the C locale.

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

struct connection_point {
  std::string name;
  std::array<double, 3> x{};
};

// Writes the whole file; `values` holds (d n)(d n + 1) / 2 entries for the
// n points. False when the stream failed.
bool write_connection_file(std::ostream& out, const std::string& file_name, int dim,
                           const std::vector<connection_point>& points,
                           const std::vector<double>& values);

// Outcome of reading a connection file.
enum connection_code : int {
  connection_accepted = 0,
  connection_header_mismatch = 1,  // point count or dimension differs from the run
  connection_no_memory = 2,
  connection_unknown_point = 3,    // a name that is no import point, or one named twice
  connection_malformed = 4,        // a line of the wrong form, or the file ends too early
  connection_value_count = 5,      // more or fewer cofactor values than the points need
  connection_singular = 6,         // the cofactors are not positive definite, or too
                                   // ill-conditioned to be inverted into weights
};

struct connection_import {
  int code = connection_accepted;
  // The line (from 1) at which a refused file was given up; the last line
  // read when the number of values is wrong.
  int line = 0;
  // Per point line, in file order: the index of its point in the names given
  // to the reader, and the three coordinates as written.
  std::vector<int> order;
  std::vector<std::array<double, 3>> coordinates;
  // The packed weight matrix: the inverse of the file's cofactors.
  std::vector<double> weights;
};

// Reads a connection file for a run importing the points `names` (compared
// without surrounding blanks) in dimension `dim`. The header must announce
// names.size() points and `dim`; every point must be named once.
connection_import read_connection_file(std::istream& in, const std::vector<std::string>& names,
                                       int dim);

// `path` with the extension of its file part (everything after the first '.'
// of the part after the last '/') replaced by `extension`; a file part
// without a '.' gets one. Dots in the directory part are left alone.
std::string with_extension(const std::string& path, const char* extension);
