#pragma once

// Reading image coordinate files: one measured image point per line, the point
// name in columns 1 to 8, then the image coordinates u and v and optionally their
// standard deviations su and sv, decimal numbers separated by white space.

#include <functional>
#include <istream>
#include <string>
#include <string_view>

struct image_line {
  std::string name;  // columns 1 to 8 without the blanks around it; empty when unusable
  int count = 0;     // numbers read, at most 4: u, v, su, sv
  double values[4] = {};  // the numbers read; 0 beyond them
};

// Reads one line (without its end). Numbers are read in the C locale up to the
// first word that is not a finite number; a name holding a NUL byte is unusable.
image_line parse_image_line(std::string_view line);

// Hands every line of `in` to `visit`, whatever its length; a line ending in
// CR LF is read like one ending in LF.
void for_each_image_line(std::istream& in, const std::function<void(const image_line&)>& visit);
