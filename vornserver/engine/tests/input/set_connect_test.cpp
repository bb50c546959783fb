#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "project/heap.h"
#include "project/packed.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Three imported targets in a plane problem, numbered as the run numbers them;
// the import is then put in force by hand with a known weight matrix.
class ImportedPoints : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(1, 3, 3, 0, 0, 0, 0, 0, 0, 0));
    run_.dim = 2;
    station(run_, 0, "S", 0.0, 0.0, 0.0);
    const char* names[] = {"I1", "I2", "I3"};
    for (int i = 0; i < 3; ++i) {
      target(run_, i, names[i], 10.0 * (i + 1), 5.0, 0.0);
      run_.edit_tar[i].iprimary = 2;
      observation(run_.edit_dist[i], obs_distance, "S", names[i], 11.0);
    }
  }

  // Converts and numbers the run, then puts the import back in force with the
  // weights of `covariance` (order 6, packed).
  void prepare(vorn& engine, const std::vector<double>& covariance) {
    ASSERT_EQ(0, engine.fill_vorn());  // no connection file is named: the import is off
    engine.set_prepare();
    engine.icon = 2;
    engine.nimport = 3;
    engine.nweighted += 6;
    std::copy(covariance.begin(), covariance.end(), engine.Qcon);
    ASSERT_EQ(0, invert_packed(engine.Qcon, 6));
  }

  project run_{&feedback_, "run.inp"};
};

std::vector<double> example_covariance() {
  std::vector<double> c(21, 0.0);
  for (int i = 0; i < 6; ++i) {
    c[packed_index(i, i)] = 4.0 + i;
    for (int j = 0; j < i; ++j) c[packed_index(i, j)] = 0.5 / (1 + i + j);
  }
  return c;
}

TEST_F(ImportedPoints, UsablePointsGiveTheirFirstUnknown) {
  vorn engine(&run_);
  prepare(engine, example_covariance());
  ASSERT_EQ(0, engine.set_connect());
  EXPECT_EQ(2, engine.icon);
  EXPECT_EQ(3, engine.nimport);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(2 * j, engine.lcon[j]);  // targets come first
}

TEST_F(ImportedPoints, UnusablePointIsTakenOutOfTheTables) {
  run_.edit_tar[1].d2 = -1;  // I2 cannot be an imported point
  vorn engine(&run_);
  const std::vector<double> covariance = example_covariance();
  prepare(engine, covariance);
  const int weighted = engine.nweighted;
  ASSERT_EQ(0, engine.set_connect());
  EXPECT_TRUE(feedback_.saw("set_connect: I2 cannot be used in connected net"));
  ASSERT_EQ(2, engine.nimport);
  EXPECT_EQ(weighted - 2, engine.nweighted);
  EXPECT_EQ(0, engine.lcon[0]);  // I1: unknowns 0, 1
  EXPECT_EQ(3, engine.lcon[1]);  // I3: unknowns 3, 4 after I2's single free x1 (2)
  // The kept weights are the inverse of the kept points' covariance block.
  const int kept[] = {0, 1, 4, 5};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += covariance[packed_index(kept[a], kept[k])] * engine.Qcon[packed_index(k, b)];
      EXPECT_NEAR(a == b ? 1.0 : 0.0, sum, 1e-12) << a << "," << b;
    }
}

TEST_F(ImportedPoints, NoUsablePointEndsTheImport) {
  for (int i = 0; i < 3; ++i) run_.edit_tar[i].d1 = -1;
  vorn engine(&run_);
  prepare(engine, example_covariance());
  const int weighted = engine.nweighted;
  ASSERT_EQ(0, engine.set_connect());
  EXPECT_EQ(0, engine.icon);
  EXPECT_EQ(weighted - 6, engine.nweighted);
  EXPECT_TRUE(feedback_.saw("set_connect: put back icon to 0 because no connection"));
}

}  // namespace
}  // namespace engine_test
