/*
 * Collects groups of mutually coupled unknowns and turns them into a neighbour list for each
 * unknown. Groups lie back to back in members_, bounded by start_; adjacency inverts this into the
 * groups of each unknown and walks them to gather its neighbours.
 */
#include "vorn/coupling_graph.h"

void coupling_graph::add_group(const std::vector<int>& unknowns) {
  for (int u : unknowns)
    if (u >= 0) members_.push_back(u);
  if (members_.size() - start_.back() < 2) {
    members_.resize(start_.back());  // couples nothing
    return;
  }
  start_.push_back(members_.size());
}

std::vector<std::vector<int>> coupling_graph::adjacency() const {
  const std::size_t n = static_cast<std::size_t>(unknowns_);
  const std::size_t groups = start_.size() - 1;
  // The groups of each unknown.
  std::vector<std::size_t> first(n + 1, 0);
  // Counts go one place up, so that the sums below give starts. Groups {0, 2} and {2, 3} over four
  // unknowns give first = 0, 1, 1, 3, 4.
  for (int u : members_) ++first[static_cast<std::size_t>(u) + 1];
  for (std::size_t u = 0; u < n; ++u) first[u + 1] += first[u];
  std::vector<std::size_t> group_of(members_.size());
  std::vector<std::size_t> next(first.begin(), first.end() - 1);
  for (std::size_t g = 0; g < groups; ++g)
    for (std::size_t e = start_[g]; e < start_[g + 1]; ++e)
      group_of[next[static_cast<std::size_t>(members_[e])]++] = g;

  std::vector<std::vector<int>> adjacent(n);
  std::vector<int> seen(n, -1);  // last unknown whose list took it
  for (std::size_t u = 0; u < n; ++u) {
    // Marking u itself keeps it out of its own list.
    seen[u] = static_cast<int>(u);
    for (std::size_t k = first[u]; k < first[u + 1]; ++k) {
      const std::size_t g = group_of[k];
      for (std::size_t e = start_[g]; e < start_[g + 1]; ++e) {
        const int v = members_[e];
        if (seen[static_cast<std::size_t>(v)] == static_cast<int>(u)) continue;
        seen[static_cast<std::size_t>(v)] = static_cast<int>(u);
        adjacent[u].push_back(v);
      }
    }
  }
  return adjacent;
}
