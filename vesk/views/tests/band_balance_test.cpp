// The bands a picture is played in: cut by the calls of their rows, then by
// how long they took.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vesk/views/BandBalance.h"

namespace vesk::test {
namespace {

// How long each band takes when each row costs its calls times `perCall`.
std::vector<double> Durations(const std::vector<int>& cuts, const std::vector<int>& calls,
                              const std::vector<double>& perCall) {
  std::vector<double> durations;
  for (std::size_t b = 0; b + 1 < cuts.size(); ++b) {
    double taken = 0.0;
    for (int r = cuts[b]; r < cuts[b + 1]; ++r) taken += calls[static_cast<std::size_t>(r)] * perCall[static_cast<std::size_t>(r)];
    durations.push_back(taken);
  }
  return durations;
}

double Spread(const std::vector<double>& durations) {
  return *std::max_element(durations.begin(), durations.end()) / *std::min_element(durations.begin(), durations.end());
}

TEST(BandBalance, FirstCutByTheCallsOfTheRows) {
  std::vector<int> calls(600, 1);
  std::fill(calls.begin(), calls.begin() + 100, 5);  // the first 100 rows hold half the calls
  EXPECT_EQ(BandBalance().Cuts(calls, 2, 16), (std::vector<int>{0, 100, 600}));
  // A band is never thinner than asked, however heavy its rows.
  calls.assign(600, 1);
  calls[0] = 100'000;
  const std::vector<int> cuts = BandBalance().Cuts(calls, 3, 16);
  ASSERT_EQ(cuts.size(), 4u);
  EXPECT_EQ(cuts.front(), 0);
  EXPECT_EQ(cuts.back(), 600);
  for (std::size_t b = 0; b + 1 < cuts.size(); ++b) EXPECT_GE(cuts[b + 1] - cuts[b], 16);
}

TEST(BandBalance, BandsThatTookLongerGetFewerRowsUntilAllTakeAboutAsLong) {
  // Even calls, but the top third's rows cost four times the others' (names
  // laid out there, say): cut by calls, its band takes four times as long.
  const std::vector<int> calls(600, 10);
  std::vector<double> perCall(600, 1.0);
  std::fill(perCall.begin(), perCall.begin() + 200, 4.0);
  BandBalance balance;
  std::vector<int> cuts = balance.Cuts(calls, 3, 16);
  std::vector<double> durations = Durations(cuts, calls, perCall);
  EXPECT_DOUBLE_EQ(Spread(durations), 4.0);
  double spread = 0.0;
  for (int played = 0; played < 8; ++played) {
    balance.Played(durations);
    cuts = balance.Cuts(calls, 3, 16);
    durations = Durations(cuts, calls, perCall);
    spread = Spread(durations);
  }
  EXPECT_LT(cuts[1], 200);
  EXPECT_LT(spread, 1.1);
}

TEST(BandBalance, OneSlowPlayMovesTheCutsLittle) {
  const std::vector<int> calls(600, 10);
  BandBalance balance;
  balance.Cuts(calls, 3, 16);
  balance.Played({8.0, 1.0, 1.0});  // the first band held up once
  const std::vector<int> cuts = balance.Cuts(calls, 3, 16);
  EXPECT_LT(cuts[1], 200);
  EXPECT_GT(cuts[1], 120);
  // Another area's rows start even again.
  EXPECT_EQ(balance.Cuts(std::vector<int>(300, 1), 3, 16), (std::vector<int>{0, 100, 200, 300}));
}

}  // namespace
}  // namespace vesk::test
