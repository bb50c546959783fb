/*
 * Runs the lump check on a small project and reads back what it leaves in the engine. The fixture
 * fills the project's edit tables, a test may alter them or add an a-priori row, then fill_vorn
 * builds the engine's points and lumps from them and lumpcheck drops, renumbers and initialises
 * the lumps. Changes to the tables must therefore come before fill_vorn. The last test sets the
 * engine's fields by hand instead.
 */
#include "engine_fixture.h"
#include "network_rows.h"
#include "project/heap.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// A fully fixed station S observes lump 5 (P, Q: too small) and lump 8 (A, B,
// C) at epochs 1 and 2, with lumps estimated as unknowns.
class LumpCheck : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(1, 5, 0, 0, 8, 0, 0, 0, 0, 0));
    run_.lump_method = 1;
    station(run_, 0, "S", 0.0, 0.0, 0.0);
    struct edit_sta& s = run_.edit_sta[0];
    s.d1 = s.d2 = s.d3 = s.d1rot = s.d2rot = s.d3rot = -1;
    const char* names[] = {"P", "Q", "A", "B", "C"};
    for (int i = 0; i < 5; ++i) {
      target(run_, i, names[i], 10.0 * i, 5.0, 1.0);
      run_.edit_tar[i].ilump = i < 2 ? 5 : 8;
    }
    const struct {
      const char* to;
      int epoch;
    } shots[] = {{"A", 1}, {"B", 1}, {"C", 1}, {"P", 1}, {"A", 2}, {"B", 2}, {"C", 2}, {"Q", 2}};
    // Lump 8 is seen with three points at each of epochs 1 and 2, just enough to be kept, while P
    // and Q are seen once each.
    for (int i = 0; i < 8; ++i)
      observation(run_.edit_dir1[i], obs_horizontal_direction, "S", shots[i].to, 10.0 * i,
                  0.001, shots[i].epoch);
  }

  // A-priori row for lump 8 listing epoch 2.
  void add_prior(int flag, int refepoch) {
    run_.n_lump = 1;
    run_.edit_lump = heap_alloc<edit_lump>(1);
    struct edit_lump& row = run_.edit_lump[0];
    row.id = 8;
    row.flag = flag;
    row.refepoch = refepoch;
    row.n = 1;
    row.epochs = heap_alloc<int>(1);
    row.epochs[0] = 2;
    row.epoch_status = heap_alloc<int>(1);
    // Each parameter list has one entry per listed epoch, and n is 1.
    for (double** list : {&row.scale, &row.tx, &row.ty, &row.tz, &row.rx, &row.ry, &row.rz})
      *list = heap_alloc<double>(1);
    // Both values differ from the 1.0 and 0.0 a lump gets without a row, so a test can tell that
    // they were taken over.
    row.scale[0] = 1.5;
    row.tx[0] = 0.25;
  }

  project run_{&feedback_, "run.inp"};
};

TEST_F(LumpCheck, SmallLumpIsDroppedAndTheKeptOneRenumbered) {
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(2, engine.nlump);
  ASSERT_EQ(0, engine.lumpcheck());
  const std::string listing = listing_text(run_);
  EXPECT_NE(std::string::npos, listing.find("lumpcheck: lumps must contain at least 3 points\n"
                                            "                  P put back to world\n"
                                            "                  Q put back to world\n"));
  ASSERT_EQ(1, engine.nlump);
  // P, Q leave their lump; A, B, C follow theirs to number 1.
  const int expected_lump[] = {0, 0, 0, 1, 1, 1};  // S, P, Q, A, B, C
  // The points stand with the station first and the targets after it in table order.
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(expected_lump[i], engine.points[i].lump) << i;
  const engine_lump& lump = engine.lumps[0];
  // The id stays 8 while the number by which points refer to the lump changes to 1.
  EXPECT_EQ(8, lump.id);
  EXPECT_EQ(2, lump.nep);
  EXPECT_EQ(1, lump.refepoch);  // the first of the equal counts
  // The list leaves out the reference epoch, so two epochs give one entry.
  EXPECT_EQ(2, lump.epochs[0]);
  EXPECT_EQ(1.0, lump.scale[0]);
  EXPECT_EQ(0.0, lump.tx[0]);
  EXPECT_NE(nullptr, lump.stx);  // statistics run: room for the sigmas
}

TEST_F(LumpCheck, APrioriRowGivesStartValuesAndAForeignReferenceIsIgnored) {
  add_prior(0, 7);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(0, engine.lumpcheck());
  const engine_lump& lump = engine.lumps[0];
  // Epoch 7 was never observed, so the reference is chosen as if none were given, and the row's
  // values for epoch 2 still find their place.
  EXPECT_EQ(1, lump.refepoch);
  EXPECT_EQ(2, lump.epochs[0]);
  EXPECT_EQ(1.5, lump.scale[0]);
  EXPECT_EQ(0.25, lump.tx[0]);
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("lumpcheck: reference epoch 7 of lump 8 is not among its epochs"));
}

TEST_F(LumpCheck, APrioriReferenceAmongTheEpochsAndHeldScale) {
  add_prior(2, 2);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(0, engine.lumpcheck());
  const engine_lump& lump = engine.lumps[0];
  EXPECT_EQ(2, lump.refepoch);
  EXPECT_EQ(1, lump.epochs[0]);  // the transformation now maps epoch 1
  // The row lists its 1.5 for epoch 2, which is the reference here; the remaining epoch 1 has
  // scale 1.0.
  EXPECT_EQ(1.0, lump.scale[0]);
  EXPECT_EQ(2, lump.flag);
}

TEST_F(LumpCheck, NegativeEpochFromTheFixedStationChoosesNoReference) {
  run_.edit_dir1[7].epoch = -4;  // the last direction from S, to Q
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(0, engine.lumpcheck());
  ASSERT_EQ(1, engine.nlump);
  // Lump 8 still has three points at both its epochs, so the first is chosen; -4 is lower than
  // either but must not be taken.
  EXPECT_EQ(1, engine.lumps[0].refepoch);
}

TEST_F(LumpCheck, EpochWithTooFewPointsDropsTheLump) {
  run_.edit_dir1[5].epoch = 3;  // C seen at epoch 3 alone: epochs 1, 2, 3 see 3, 2, 1
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(0, engine.lumpcheck());
  // Entry 5 is the direction to B at epoch 2. Moving it leaves A and C at epoch 2 and B alone at
  // epoch 3, so lump 8 fails, and lump 5 is too small anyway.
  EXPECT_EQ(0, engine.nlump);
  // With no lump left the array is gone too, so nlump has to be looked at before lumps is used.
  EXPECT_EQ(nullptr, engine.lumps);
  EXPECT_NE(std::string::npos, listing_text(run_).find("lumpcheck: all epochs must have 3 points\n"));
  for (int i = 0; i < engine.npt; ++i) EXPECT_EQ(0, engine.points[i].lump);
}

TEST_F(LumpCheck, WholeRunsWithoutLumps) {
  const struct {
    int dim, reduction;
    const char* line;
  } cases[] = {{2, 0, "lumpcheck: treat lumps only in 3 dimensions\n"},
               {3, 2, "lumpcheck: no reduction on observations with lumps now\n"}};
  // Each case breaks one condition only: two dimensions without reduction, then reduction in three
  // dimensions.
  for (const auto& c : cases) {
    project run(&feedback_, "whole.inp");
    ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    vorn engine(&run);
    engine.dim = c.dim;
    engine.reduction = c.reduction;
    engine.nlump = 1;
    engine.npt = 1;
    engine.points = heap_alloc<engine_point>(1);
    engine.points[0].lump = 1;
    // Giving up the lumps is no error: the check returns 0 and the point goes back to lump 0.
    EXPECT_EQ(0, engine.lumpcheck());
    EXPECT_EQ(0, engine.nlump);
    EXPECT_EQ(0, engine.points[0].lump);
    EXPECT_NE(std::string::npos,
              listing_text(run).find(std::string(c.line) + "           elimate all lumps notions\n"));
  }
}

}  // namespace
}  // namespace engine_test
