#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Stations S1 (lumped, epochs 3 and 5) and S2, target T (lumped, seen at epochs 3
// and 5) and target U (not lumped). Lumps split over epochs (method 9).
class LumpSplit : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(2, 2, 3, 0, 4, 0, 0, 0, 0, 0));
    run_.lump_method = 9;
    station(run_, 0, "S1", 0.0, 0.0, 0.0);
    station(run_, 1, "S2", 50.0, 0.0, 0.0);
    target(run_, 0, "T", 100.0, 0.0, 0.0);
    target(run_, 1, "U", 0.0, 100.0, 0.0);
    run_.edit_sta[0].ilump = 4;
    run_.edit_tar[0].ilump = 4;
    observation(run_.edit_dir1[0], obs_horizontal_direction, "S1", "T", 0.0, 0.001, 3);
    observation(run_.edit_dir1[1], obs_horizontal_direction, "S1", "T", 0.0, 0.001, 5);
    observation(run_.edit_dir1[2], obs_horizontal_direction, "S2", "U", 10.0, 0.001, 3);
    observation(run_.edit_dir1[3], obs_horizontal_direction, "S1", "U", 20.0, 0.001, 5);
    observation(run_.edit_dist[0], obs_distance, "S2", "T", 50.0, 0.001, 5);
    observation(run_.edit_dist[1], obs_distance, "S2", "T", 50.0, 0.001, 0);
    observation(run_.edit_dist[2], obs_distance, "S1", "T", 100.0, 0.001, 5);
  }

  project run_{&feedback_, "run.inp"};
};

TEST_F(LumpSplit, APointSeenAtTwoEpochsBecomesTwoEnginePoints) {
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  // S1, its epoch-5 copy, S2; T, its epoch-5 copy, U.
  ASSERT_EQ(3, engine.nsta);
  ASSERT_EQ(3, engine.ntar);
  const char* names[] = {"S1", "S1", "S2", "T", "T", "U"};
  for (int i = 0; i < engine.npt; ++i) EXPECT_STREQ(names[i], engine.points[i].name) << i;
  // The copy's coordinates are to be computed; the lumps end with the split.
  EXPECT_EQ(9, engine.points[4].n0[0]);
  EXPECT_EQ(0.0, engine.points[4].xpt[0]);
  EXPECT_EQ(0, engine.nlump);
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(0, engine.points[i].lump);

  engine_point* p = engine.points;
  EXPECT_EQ(&p[0], engine.dir1[0].from);
  EXPECT_EQ(&p[3], engine.dir1[0].to);
  EXPECT_EQ(&p[1], engine.dir1[1].from);  // epoch 5 at both ends
  EXPECT_EQ(&p[4], engine.dir1[1].to);
  EXPECT_EQ(&p[4], engine.dist[0].to);  // a distance at epoch 5 meets the copy
  EXPECT_EQ(&p[3], engine.dist[1].to);  // one without epoch the base point
  EXPECT_EQ(&p[1], engine.dist[2].from);  // both lumped ends move
  EXPECT_EQ(&p[4], engine.dist[2].to);
  EXPECT_EQ(&p[5], engine.dir1[3].to);  // U is in no lump
}

TEST_F(LumpSplit, MethodNineWithoutDatedDirectionsRunsWithoutLumps) {
  for (int i = 0; i < run_.n_dir1; ++i) run_.edit_dir1[i].sel = 0;
  for (int i = 0; i < run_.n_dist; ++i) run_.edit_dist[i].epoch = 0;
  run_.edit_tar[1].sel = 0;  // U is seen by directions only
  for (int i = 0; i < 2; ++i) run_.edit_sta[i].d1 = run_.edit_sta[i].d2 = run_.edit_sta[i].d3 = -1;
  feedback_.expectDecision(0);
  vorn engine(&run_);
  // Nothing to split: the lumps wait for the transformations after the run.
  ASSERT_EQ(0, engine.vornstart());
  EXPECT_EQ(0, engine.nlump);
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(0, engine.points[i].lump) << i;
}

TEST_F(LumpSplit, WithoutMethodNineLumpsStayWhole) {
  run_.lump_method = 1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(4, engine.npt);
  EXPECT_EQ(1, engine.nlump);
  EXPECT_EQ(1, engine.points[0].lump);
  EXPECT_EQ(0, engine.points[1].lump);
  EXPECT_EQ(1, engine.points[2].lump);
}

TEST_F(LumpSplit, NoLumpMethodRegistersNoLumpOnThePoints) {
  run_.lump_method = 0;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, engine.nlump);
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(0, engine.points[i].lump) << i;
}

}  // namespace
}  // namespace engine_test
