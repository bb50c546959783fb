/*
 * Sorts the recorded sights of each station by point, drops repeats and fills the reverse list of
 * stations per point, after which find answers by binary search.
 */
#include "approximation/spread_work.h"

#include <algorithm>

void spread_work::index_sights() {
  auto by_point = [](const station_sight& a, const station_sight& b) { return a.point < b.point; };
  for (int s = 0; s < nsta; ++s) {
    std::vector<station_sight>& list = sights_[s];
    // Stable, so that directions 4 and then 9 to one point stay in that order and 9 is the one
    // kept.
    std::stable_sort(list.begin(), list.end(), by_point);
    // Of equal points the last recorded stays, as a later direction overwrote an earlier one.
    std::vector<station_sight> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      if (i + 1 == list.size() || list[i + 1].point != list[i].point) kept.push_back(list[i]);
    list = std::move(kept);
    // Stations come in ascending order, so these lists need no sort; a second call would append
    // the stations again.
    for (const station_sight& sight : list) observers_[sight.point].push_back(s);
  }
}

const station_sight* spread_work::find(int s, int p) const {
  if (p == s) return nullptr;
  const std::vector<station_sight>& list = sights_[s];
  const auto at = std::lower_bound(list.begin(), list.end(), p,
                                   [](const station_sight& a, int point) { return a.point < point; });
  return at != list.end() && at->point == p ? &*at : nullptr;
}
