#include "approximation_networks.h"

namespace engine_test {
namespace {

// The pair start is exact; the guessed one leaves millimetres. Either way the
// adjustment of the error-free observations comes back to the truth.
TEST_F(Approximation, SpaceNetworksAdjustToTheTruthFromEitherStart) {
  for (const network& net : {pair_network(), guess_network()}) {
    SCOPED_TRACE(net.sel_unknown == 1 ? "pair start" : "guessed start");
    project run(&feedback_, "run.inp");
    net.fill(run);
    run.istat = 0;
    if (net.sel_unknown == 1) feedback_.expectDecision(1);
    vorn engine(&run);
    ASSERT_EQ(0, engine.vornstart());
    ASSERT_EQ(0, engine.vornL2());
    for (const auto* list : {&net.stations, &net.targets})
      for (const site& s : *list) {
        const engine_point& p = point(engine, s.name);
        const double truth[3] = {s.x, s.y, s.z};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(truth[k], p.xpt[k], 1e-6) << s.name << k;
      }
  }
}

}  // namespace
}  // namespace engine_test
