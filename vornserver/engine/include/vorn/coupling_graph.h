#pragma once

// Which unknowns share a row of the normal equations, collected as groups
// (every unknown of a group is coupled with every other one of it, as in the
// outer product of one observation row) and turned into adjacency lists. A
// station seen in thousands of rows is listed once per row, not once per pair.

#include <cstddef>
#include <vector>

class coupling_graph {
public:
  explicit coupling_graph(int unknowns) : unknowns_(unknowns) {}

  // A group of unknowns; -1 entries are passed over.
  void add_group(const std::vector<int>& unknowns);
  // One coupling between two unknowns.
  void couple(int a, int b) { add_group({a, b}); }
  // Per unknown, the unknowns it is coupled with, itself left out, without
  // repeats. Throws std::bad_alloc when memory is short.
  std::vector<std::vector<int>> adjacency() const;

private:
  int unknowns_;
  std::vector<int> members_;
  std::vector<std::size_t> start_{0};  // group g is members_[start_[g] .. start_[g + 1])
};
