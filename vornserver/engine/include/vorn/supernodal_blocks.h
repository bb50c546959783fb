#pragma once

// A supernodal Cholesky factor L as it is stored: supernode s holds columns
// first[s] .. first[s + 1] - 1, which share the rows
// rows[row_start[s] .. row_start[s + 1]) (ascending, the supernode's own
// columns first), and its values are a dense block by columns from
// values[value_start[s]], as many rows high as it has rows.

#include <cstddef>

struct supernodal_blocks {
  std::size_t count = 0;
  const int* first = nullptr;
  const int* row_start = nullptr;
  const int* value_start = nullptr;
  const int* rows = nullptr;
  const double* values = nullptr;

  int columns(std::size_t s) const { return first[s + 1] - first[s]; }
  int height(std::size_t s) const { return row_start[s + 1] - row_start[s]; }
};
