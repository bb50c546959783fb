#include "vesk/views/BandBalance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace vesk {
namespace {

// A band's timing moves its rows' costs at most this many times up or down
// at once, and by the square root of what it found: a band slowed once
// (names laid out the first time, another program on its CPU) barely
// moves the next cuts, a band slow every time soon gets fewer rows.
constexpr double mostStep = 1.5;

}  // namespace

std::vector<int> BandBalance::Cuts(const std::vector<int>& calls, int bands, int thinnest) {
  const std::size_t rows = calls.size();
  if (costs_.size() != rows) costs_.assign(rows, 1.0);
  weights_.resize(rows);
  std::vector<double> sums(rows + 1, 0.0);
  for (std::size_t r = 0; r < rows; ++r) {
    weights_[r] = std::max(calls[r], 1) * costs_[r];
    sums[r + 1] = sums[r] + weights_[r];
  }
  cuts_.assign(1, 0);
  const int count = static_cast<int>(rows);
  for (int k = 1; k < bands; ++k) {
    const double share = sums.back() * k / bands;
    int row = static_cast<int>(std::lower_bound(sums.begin(), sums.end(), share) - sums.begin());
    // No thinner than the thinnest band, leaving room for the bands to come.
    row = std::clamp(row, cuts_.back() + thinnest, count - (bands - k) * thinnest);
    cuts_.push_back(row);
  }
  cuts_.push_back(count);
  return cuts_;
}

void BandBalance::Played(const std::vector<double>& durations) {
  if (cuts_.size() < 2 || durations.size() != cuts_.size() - 1) return;
  const std::size_t bands = durations.size();
  std::vector<double> predicted(bands, 0.0);
  for (std::size_t b = 0; b < bands; ++b)
    for (int r = cuts_[b]; r < cuts_[b + 1]; ++r) predicted[b] += weights_[static_cast<std::size_t>(r)];
  const double allTaken = std::accumulate(durations.begin(), durations.end(), 0.0);
  const double allPredicted = std::accumulate(predicted.begin(), predicted.end(), 0.0);
  if (!(allTaken > 0.0) || !(allPredicted > 0.0)) return;
  for (std::size_t b = 0; b < bands; ++b) {
    if (!(predicted[b] > 0.0) || !(durations[b] > 0.0)) continue;
    const double found = (durations[b] / allTaken) / (predicted[b] / allPredicted);
    const double step = std::clamp(std::sqrt(found), 1.0 / mostStep, mostStep);
    for (int r = cuts_[b]; r < cuts_[b + 1]; ++r) costs_[static_cast<std::size_t>(r)] *= step;
  }
  // Only the costs' ratios count: kept about 1, so that steps never run them
  // out of range.
  const double mean = std::accumulate(costs_.begin(), costs_.end(), 0.0) / static_cast<double>(costs_.size());
  for (double& cost : costs_) cost /= mean;
}

}  // namespace vesk
