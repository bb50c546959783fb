#pragma once

// The first of the ascending entries [from, end) whose key is not below
// `target`, found by steps doubling from `from`: entries looked up in order
// mostly lie close together, and a long list is still searched in few steps.

#include <algorithm>
#include <cstddef>

template <class Entry, class Key>
const Entry* gallop(const Entry* from, const Entry* end, int target, Key key) {
  const Entry* probe = from;
  std::ptrdiff_t step = 1;
  while (probe < end && key(*probe) < target) {
    from = probe + 1;
    probe += step;
    step *= 2;
  }
  return std::lower_bound(from, probe < end ? probe + 1 : end, target,
                          [&](const Entry& e, int t) { return key(e) < t; });
}
