// Lump transformations after a run with lumps split over epochs: engine copies
// placed by hand at known transformations of a reference epoch, and a whole
// run from error-free observations of a moved lump.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "project/heap.h"
#include "project/rotation.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

struct movement {
  int epoch;
  double t[3];
  double r[3];
  double s;
};

// x at the epoch = s R x at the reference + t.
void move_point(const movement& m, const double x[3], double y[3]) {
  double R[3][3];
  rotation_matrix(m.r[0], m.r[1], m.r[2], R);
  for (int k = 0; k < 3; ++k)
    y[k] = m.s * (R[k][0] * x[0] + R[k][1] * x[1] + R[k][2] * x[2]) + m.t[k];
}

// The seven values tx .. scale of one transformation.
void expect_parameters(const movement& m, const double got[7], double tolerance) {
  const double want[7] = {m.t[0], m.t[1], m.t[2], m.r[0], m.r[1], m.r[2], m.s};
  for (int v = 0; v < 7; ++v)
    EXPECT_NEAR(want[v], got[v], tolerance) << "epoch " << m.epoch << " value " << v;
}

void expect_movement(const movement& m, const engine_lump& lump, int k, double tolerance) {
  EXPECT_EQ(m.epoch, lump.epochs[k]);
  const double got[7] = {lump.tx[k], lump.ty[k], lump.tz[k],   lump.rx[k],
                         lump.ry[k], lump.rz[k], lump.scale[k]};
  expect_parameters(m, got, tolerance);
}

const movement identity{5, {0, 0, 0}, {0, 0, 0}, 1.0};
const movement at3{3, {0.1, -0.2, 0.05}, {0.0, 0.0, 0.02}, 1.0001};
const movement at7{7, {-0.3, 0.1, 0.2}, {0.01, -0.015, 0.0}, 0.9999};

std::vector<std::pair<int, int>> sightings(std::initializer_list<int> targets,
                                           const std::vector<int>& epochs) {
  std::vector<std::pair<int, int>> all;
  for (int e : epochs)
    for (int t : targets) all.emplace_back(t, e);
  return all;
}

// Station S sights lumped targets T1..T4 (lump 1) and L1..L3 (lump 2) at
// the epochs of each sighting. The engine copies are then placed by hand.
class LumpTransformations : public EngineTest {
protected:
  static constexpr double base[7][3] = {{10, 0, 1}, {12, 5, -1}, {8, 7, 2}, {11, 2, 6},
                                        {-5, 3, 0}, {-6, 8, 1},  {-9, 4, 3}};
  static constexpr const char* names[7] = {"T1", "T2", "T3", "T4", "L1", "L2", "L3"};

  // The engine writes back when it goes, which must happen inside the test's directory.
  void TearDown() override {
    engine_.reset();
    EngineTest::TearDown();
  }

  // Sightings as (target, epoch); makes the project and the engine records.
  void build(const std::vector<std::pair<int, int>>& seen) {
    ASSERT_EQ(0, run_.projectalloc(1, 7, 0, 0, static_cast<int>(seen.size()), 0, 0, 0, 0, 0));
    run_.dim = 3;
    run_.lump_method = 9;
    station(run_, 0, "S", 0, 0, 0);
    for (int t = 0; t < 7; ++t) target(run_, t, names[t], base[t][0], base[t][1], base[t][2]);
    for (auto [t, epoch] : seen) run_.edit_tar[t].ilump = t < 4 ? 1 : 2;
    for (std::size_t i = 0; i < seen.size(); ++i)
      observation(run_.edit_dir1[i], obs_horizontal_direction, "S", names[seen[i].first], 10.0,
                  0.001, seen[i].second);
    engine_ = std::make_unique<vorn>(&run_);
    ASSERT_EQ(0, engine_->fill_vorn());
  }

  // T1..T4 sighted at the movements' epochs, in that order, and placed by them.
  void build_moved(std::initializer_list<movement> moves) {
    std::vector<int> epochs;
    for (const movement& m : moves) epochs.push_back(m.epoch);
    build(sightings({0, 1, 2, 3}, epochs));
    for (int t = 0; t < 4; ++t)
      for (const movement& m : moves) place(t, m);
  }

  // The engine copy of a target for an epoch: the end of its direction.
  engine_point* copy(int t, int epoch) {
    for (int i = 0; i < engine_->ndir1; ++i) {
      const engine_observation& obs = engine_->dir1[i];
      if (obs.epoch == epoch && std::string(obs.to->name) == names[t]) return obs.to;
    }
    ADD_FAILURE() << names[t] << " has no copy at epoch " << epoch;
    return &engine_->points[0];
  }

  void place(int t, const movement& m) { move_point(m, base[t], copy(t, m.epoch)->xpt); }

  void expect_at_base(int t, int epoch, double tolerance = 1e-8) {
    const engine_point* p = copy(t, epoch);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(base[t][k], p->xpt[k], tolerance) << names[t] << " at " << epoch;
  }

  // An a-priori lump row; with `listed_epoch` it lists that epoch with status
  // `status` and scale `scale`.
  void add_prior(int id, int flag, int refepoch, int listed_epoch = 0, int status = 0,
                 double scale = 0.0) {
    run_.n_lump = 1;
    run_.edit_lump = heap_alloc<edit_lump>(1);
    edit_lump& row = run_.edit_lump[0];
    row.id = id;
    row.flag = flag;
    row.refepoch = refepoch;
    if (listed_epoch == 0) return;
    row.n = 1;
    row.epochs = heap_alloc<int>(1);
    row.epochs[0] = listed_epoch;
    row.epoch_status = heap_alloc<int>(1);
    row.epoch_status[0] = status;
    for (double** list : {&row.scale, &row.tx, &row.ty, &row.tz, &row.rx, &row.ry, &row.rz})
      *list = heap_alloc<double>(1);
    row.scale[0] = scale;
  }

  project run_{&feedback_, "run.inp"};
  std::unique_ptr<vorn> engine_;
};

TEST_F(LumpTransformations, EachEpochIsComparedWithTheAprioriReference) {
  build_moved({at3, identity, at7});
  add_prior(1, 0, 5);
  ASSERT_EQ(0, engine_->usesimili(1));
  ASSERT_EQ(1, engine_->nlump);
  const engine_lump& lump = engine_->lumps[0];
  EXPECT_EQ(1, lump.id);
  EXPECT_EQ(5, lump.refepoch);
  ASSERT_EQ(3, lump.nep);
  expect_movement(at3, lump, 0, 1e-8);
  expect_movement(at7, lump, 1, 1e-8);
  // Every copy is moved back to the reference frame.
  for (int t = 0; t < 4; ++t)
    for (int epoch : {3, 5, 7}) expect_at_base(t, epoch);
  for (int t = 0; t < 4; ++t)
    for (int epoch : {3, 5, 7}) EXPECT_EQ(1, copy(t, epoch)->lump);

  const std::string listing = listing_text(run_);
  const std::size_t first = listing.find("Between epochs 3 and 5\n");
  ASSERT_NE(std::string::npos, first);
  EXPECT_LT(first, listing.find("Between epochs 7 and 5\n"));
  EXPECT_NE(std::string::npos, listing.find("\nLump 1 observed at 3 epochs is made of:\n"
                                            "     T1\n     T2\n     T3\n     T4\n"
                                            "\nEpoch 3 versus 5\n"));
  EXPECT_NE(std::string::npos, read_file(dir_ / "simili.out").find("based on 4 pairs"));
}

// Without the move the copies keep their adjusted coordinates.
TEST_F(LumpTransformations, OnlyListingLeavesTheCopiesWhereTheyAre) {
  build_moved({identity, at3});
  ASSERT_EQ(0, engine_->usesimili(0));
  expect_movement(at3, engine_->lumps[0], 0, 1e-8);
  double moved[3];
  move_point(at3, base[2], moved);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(moved[k], copy(2, 3)->xpt[k]);
}

// Rotations held at zero: exactly zero also where the data hold a rotation;
// a movement without one is still recovered.
TEST_F(LumpTransformations, FlagOneHoldsTheRotations) {
  const movement shift{3, {0.1, -0.2, 0.05}, {0, 0, 0}, 1.0001};
  build_moved({shift, identity, at7});
  add_prior(1, 1, 5);
  ASSERT_EQ(0, engine_->usesimili(1));
  const engine_lump& lump = engine_->lumps[0];
  ASSERT_EQ(3, lump.nep);
  EXPECT_EQ(1, lump.flag);
  expect_movement(shift, lump, 0, 1e-8);
  for (int k = 0; k < 2; ++k)
    for (const double* r : {lump.rx, lump.ry, lump.rz}) EXPECT_EQ(0.0, r[k]);
}

// An epoch the a-priori row lists with status 4 keeps the row's scale, even
// against the data; the others are estimated.
TEST_F(LumpTransformations, AprioriRowHoldsTheScaleOfAnEpoch) {
  build_moved({at3, identity, at7});
  add_prior(1, 0, 5, 3, 4, 1.0);
  ASSERT_EQ(0, engine_->usesimili(1));
  const engine_lump& lump = engine_->lumps[0];
  ASSERT_EQ(3, lump.nep);
  EXPECT_EQ(1.0, lump.scale[0]);
  EXPECT_NEAR(at3.r[2], lump.rz[0], 1e-6);
  expect_movement(at7, lump, 1, 1e-8);
}

// Epoch 9 comes first but sees only T1 and T2: it is no reference, nothing is
// compared with it, and its copies, off by far, do not enter the mean. The
// reference is then the last epoch with the most points.
TEST_F(LumpTransformations, AnEpochWithTwoPointsIsLeftOut) {
  std::vector<std::pair<int, int>> seen = sightings({0, 1}, {9});
  for (auto s : sightings({0, 1, 2, 3}, {3, 5})) seen.push_back(s);
  build(seen);
  for (int t = 0; t < 4; ++t)
    for (const movement& m : {at3, identity}) place(t, m);
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) copy(t, 9)->xpt[k] = base[t][k] + 100.0;
  ASSERT_EQ(0, engine_->usesimili(1));
  const engine_lump& lump = engine_->lumps[0];
  EXPECT_EQ(5, lump.refepoch);
  ASSERT_EQ(2, lump.nep);
  expect_movement(at3, lump, 0, 1e-8);
  for (int t = 0; t < 2; ++t)
    for (int epoch : {9, 3, 5}) expect_at_base(t, epoch);
}

// T4 is first seen at epoch 3: it joins the reference through that epoch's
// transformation, which lets epoch 7, where T1 is missing, pair three points.
TEST_F(LumpTransformations, APointSeenLaterJoinsTheReference) {
  std::vector<std::pair<int, int>> seen = sightings({0, 1, 2}, {5});
  for (auto s : sightings({0, 1, 2, 3}, {3})) seen.push_back(s);
  for (auto s : sightings({1, 2, 3}, {7})) seen.push_back(s);
  build(seen);
  for (auto [t, epoch] : seen) place(t, epoch == 5 ? identity : epoch == 3 ? at3 : at7);
  ASSERT_EQ(0, engine_->usesimili(1));
  const engine_lump& lump = engine_->lumps[0];
  EXPECT_EQ(5, lump.refepoch);
  ASSERT_EQ(3, lump.nep);
  expect_movement(at3, lump, 0, 1e-8);
  expect_movement(at7, lump, 1, 1e-8);
  for (int epoch : {3, 7}) expect_at_base(3, epoch);
}

// Lump 2 is seen at epoch 5 only: it is listed with one epoch and gives the
// results no row; lump 1 gives its one row.
TEST_F(LumpTransformations, ALumpSeenOnceGivesNoResultRow) {
  std::vector<std::pair<int, int>> seen = sightings({0, 1, 2, 3}, {5, 3});
  for (auto s : sightings({4, 5, 6}, {5})) seen.push_back(s);
  build(seen);
  for (int t = 0; t < 4; ++t)
    for (const movement& m : {at3, identity}) place(t, m);
  for (int t = 4; t < 7; ++t) place(t, identity);
  ASSERT_EQ(0, engine_->backtoproject());
  ASSERT_EQ(2, engine_->nlump);
  EXPECT_EQ(1, engine_->lumps[1].nep);
  EXPECT_NE(std::string::npos, listing_text(run_).find("\nLump 2 observed at 1 epochs is made of:\n"
                                                       "     L1\n     L2\n     L3\n"));
  const result& rec = *run_.runresults;
  ASSERT_EQ(1, rec.nlumptr);
  EXPECT_EQ(1, rec.lumpid[0]);
  EXPECT_EQ(3, rec.lumpepoch[0]);
  EXPECT_EQ(5, rec.lumpref[0]);
  EXPECT_NEAR(at3.s, rec.scale[0], 1e-8);
  // One row per target, at its reference position.
  ASSERT_EQ(7, rec.nobj);
  for (int t = 0; t < 7; ++t) {
    EXPECT_EQ(rec.ntheo + t, rec.typ[rec.ntheo + t]);
    EXPECT_NEAR(base[t][0], rec.x1[rec.ntheo + t], 1e-8) << names[t];
  }
}

using LumpRun = EngineTest;

// Four lumped targets sighted at epochs 3, 5 and 7 from fixed levelled
// trackers, the lump moved from epoch 5 by known transformations: the run
// adjusts every epoch's copies, and the write-back reports the two
// transformations and one row per target at its epoch-5 position.
TEST_F(LumpRun, MovedLumpIsRecoveredEndToEnd) {
  synthetic_network net;
  net.add("S1", 0.0, 0.0, 10.0, true, 4);
  net.add("S2", 120.0, 5.0, 12.0, true, 4);
  net.add("S3", 60.0, 110.0, 11.0, true, 4);
  const double lumped[4][3] = {{40, 35, 14}, {80, 60, 16}, {50, 75, 13}, {62, 48, 20}};
  const movement moves[3] = {{3, {0.02, -0.01, 0.005}, {0.0, 0.0, 0.001}, 1.00005},
                             identity,
                             {7, {-0.03, 0.02, 0.01}, {0.0005, -0.0008, -0.002}, 0.99995}};
  for (int t = 0; t < 4; ++t) {
    for (const movement& m : moves) {
      double x[3];
      move_point(m, lumped[t], x);
      const int p = net.add("T" + std::to_string(t + 1) + "e" + std::to_string(m.epoch), x[0], x[1],
                            x[2], false);
      for (int s = 0; s < 3; ++s)
        for (int type : {obs_horizontal_direction, obs_zenith_angle, obs_distance})
          net.observe(type, s, p, 0.0, m.epoch);
    }
  }
  project run(&feedback_, "run.inp");
  net.fill(run, 3, 0.0);
  run.istat = 1;
  run.lump_method = 9;
  // One target row per point, named as the observations name it.
  for (int r = 0; r < run.n_tar; ++r) {
    edit_tar& row = run.edit_tar[r];
    const std::string name = row.name;
    row.sel = name.ends_with("e5") ? 1 : 0;
    row.ilump = 1;
    set_name(row.name, name.substr(0, 2));
  }
  for (auto [rows, count] : {std::pair{run.edit_dir1, run.n_dir1},
                             {run.edit_dir2, run.n_dir2},
                             {run.edit_dist, run.n_dist}})
    for (int i = 0; i < count; ++i)
      set_name(rows[i].target, std::string(rows[i].target).substr(0, 2));
  run.n_lump = 1;
  run.edit_lump = heap_alloc<edit_lump>(1);
  run.edit_lump[0].id = 1;
  run.edit_lump[0].refepoch = 5;

  feedback_.expectDecision(0, "Do you want to compute new approximate values?");
  {
    vorn engine(&run);
    ASSERT_EQ(0, engine.vornstart());
    ASSERT_EQ(0, engine.vornL2());
    ASSERT_EQ(0, engine.backtoproject());
  }
  EXPECT_FALSE(feedback_.saw("backtoproject: Pb with usesimili"));
  const result& rec = *run.runresults;
  ASSERT_EQ(2, rec.nlumptr);
  for (int k = 0; k < 2; ++k) {
    const movement& m = moves[2 * k];
    EXPECT_EQ(1, rec.lumpid[k]);
    EXPECT_EQ(m.epoch, rec.lumpepoch[k]);
    EXPECT_EQ(5, rec.lumpref[k]);
    const double got[7] = {rec.tx[k], rec.ty[k], rec.tz[k],   rec.rx[k],
                           rec.ry[k], rec.rz[k], rec.scale[k]};
    expect_parameters(m, got, 1e-6);
  }
  ASSERT_EQ(3, rec.ntheo);
  ASSERT_EQ(4, rec.nobj);
  for (int t = 0; t < 4; ++t) {
    const int row = rec.ntheo + t;
    const double got[3] = {rec.x1[row], rec.x2[row], rec.x3[row]};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(lumped[t][k], got[k], 1e-6) << "T" << t + 1 << " axis " << k;
  }
}

}  // namespace
}  // namespace engine_test
