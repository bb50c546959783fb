#pragma once

#include <vector>

// Work tables of one conversion of a project, gone when it returns.
struct lump_tables {
  // Distinct `ilump` values in use, in order of first appearance; the engine
  // lump number of an identifier is its position + 1. False when the table
  // could not be made and no lump is registered.
  std::vector<int> ids;
  bool ids_available = true;
  // Distinct non-zero epochs of the used horizontal directions (epoch-split runs).
  std::vector<int> epochs;
  // One row per lumped point (stations first): the project row index, then per
  // epoch slot the epoch when the point was observed at it, else 0.
  std::vector<std::vector<int>> split;
  int lumped_stations = 0;
  int lumped_targets = 0;

  int q() const { return static_cast<int>(epochs.size()); }
};
