// The results write-back from engine records made by hand: measurement rows
// with their gon conversion and flags, point rows with status codes and
// ellipses, copies of lumped points, calibration rows, and failures.

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

#include "engine_fixture.h"
#include "network_rows.h"
#include "project/heap.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

class WriteBack : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    run_ = std::make_unique<project>(&feedback_, "run");
    // Stations S1, S2 (S2 unused), targets T1..T3 (T2 unused); distances
    // 0 and 2 used, directions 0 and 1 used, one calibration on S1.
    ASSERT_EQ(0, run_->projectalloc(2, 3, 3, 0, 2, 0, 1, 0, 0, 0));
    station(*run_, 0, "S1", 0, 0, 0);
    station(*run_, 1, "S2", 5, 0, 0);
    run_->edit_sta[1].sel = 0;
    for (int t = 0; t < 3; ++t) target(*run_, t, ("T" + std::to_string(t + 1)).c_str(), t, 1, 2);
    run_->edit_tar[1].sel = -1;
    observation(run_->edit_dist[0], obs_distance, "S1", "T1", 10.0);
    observation(run_->edit_dist[1], 0, "S1", "T2", 10.0);
    observation(run_->edit_dist[2], obs_distance, "S1", "T3", 10.0);
    observation(run_->edit_dir1[0], obs_horizontal_direction, "S1", "T1", 10.0);
    observation(run_->edit_dir1[1], obs_horizontal_direction, "S1", "T3", 20.0);
    edit_calib& calib = run_->edit_calib[0];
    calib.constant = 0.5;
    calib.scale = 1.5;
    calib.n_stations = 1;
    calib.stations[0] = 0;
    run_->istat = 1;
    run_->dim = 3;
    engine_ = std::make_unique<vorn>(run_.get());
  }

  // Engine records as a run leaves them: `copies` extra engine points of S1
  // (epoch copies), then the used targets; two distances and two directions.
  void build_engine(int copies = 0) {
    vorn& e = *engine_;
    e.nsta = 1 + copies;
    e.ntar = 2;
    e.npt = e.nsta + e.ntar;
    e.points = heap_alloc<engine_point>(e.npt);
    const char* names[] = {"T1", "T3"};
    for (int p = 0; p < e.npt; ++p) {
      engine_point& point = e.points[p];
      std::strcpy(point.name, p < e.nsta ? "S1" : names[p - e.nsta]);
      for (int k = 0; k < 3; ++k) {
        point.xpt[k] = 10.0 * p + k;
        point.x0[k] = 10.0 * p + k + 0.5;
        point.sxpt[k] = 0.001 * (k + 1);
        point.n0[k] = 3 * p + k;
        point.defdatum[k] = 1;
        point.xex[k] = 0.1 * k;
        point.sxex[k] = 0.01 * k;
      }
      for (int k = 0; k < 5; ++k) point.n1[k] = -1;
      for (int k = 0; k < 9; ++k) point.ell[k] = p + 0.1 * k;
    }
    e.ndist = 2;
    e.dist = heap_alloc<engine_observation>(2);
    e.dist[0].res = 0.01, e.dist[0].sres = 0.002, e.dist[0].flags = 11010;
    e.dist[1].res = -0.02, e.dist[1].sres = 0.003, e.dist[1].flags = 20000;
    e.ndir1 = 2;
    e.dir1 = heap_alloc<engine_observation>(2);
    e.dir1[0].res = 0.001, e.dir1[0].sres = 0.001, e.dir1[0].flags = 11011;
    e.temp_res = heap_alloc<run_statistics>(1);
    e.temp_res->dof = 5;
    e.temp_res->s0post = 1.25;
    e.temp_res->s0test = -1;
    e.temp_res->types[0] = {0.75, 1, 2, 3, 4, 5};
    e.sigma0 = 0.9;
    e.sigma_dist = 2.0;
  }

  std::unique_ptr<project> run_;
  std::unique_ptr<vorn> engine_;
};

TEST_F(WriteBack, MeasurementRowsCarryResidualsInGonAndTheDecodedFlags) {
  build_engine();
  ASSERT_EQ(0, engine_->backtoproject());
  const result& rec = *run_->runresults;
  EXPECT_EQ(2, rec.ndist);
  EXPECT_EQ(2, rec.ndir1);
  // Rows of unused observations are left out; selmes maps back.
  const int selmes[] = {0, 2, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(selmes[i], rec.selmes[i]) << i;
  EXPECT_EQ(0.01, rec.rmes[0]);
  EXPECT_EQ(0.003, rec.srmes[1]);
  // +0.001 rad is reported as -0.063662 gon, its sigma with the sign kept.
  EXPECT_NEAR(-0.063662, rec.rmes[2], 1e-6);
  EXPECT_NEAR(0.063662, rec.srmes[2], 1e-6);

  const struct {
    int row;
    int flags[5];
  } cases[] = {{0, {1, 1, 0, 1, 0}}, {1, {0, 0, 0, 0, 0}}, {2, {1, 1, 0, 1, 1}}};
  for (const auto& c : cases) {
    const int got[5] = {rec.rangeflag[c.row], rec.normflag[c.row], rec.normflag2[c.row],
                        rec.tauflag[c.row], rec.tauflag2[c.row]};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.flags[k], got[k]) << "row " << c.row << " digit " << k;
  }

  EXPECT_EQ(5, rec.dof);
  EXPECT_EQ(0.9, rec.s0);
  EXPECT_EQ(1.25, rec.s0post);
  EXPECT_EQ(-1, rec.s0test);
  EXPECT_EQ(2.0, rec.s0dist);
  EXPECT_EQ(0.75, rec.s0postdist);
  EXPECT_EQ(1, rec.chi2dist);
  EXPECT_EQ(5, rec.ntau2dist);
}

TEST_F(WriteBack, PointRowsTakeStatusCodesCoordinatesAndEllipses) {
  build_engine();
  engine_point* t3 = &engine_->points[2];
  t3->n0[0] = -1;          // fixed
  t3->defdatum[1] = -1;    // weighted
  t3->defdatum[2] = 0;     // outside the datum
  ASSERT_EQ(0, engine_->backtoproject());
  const result& rec = *run_->runresults;
  EXPECT_EQ(1, rec.ntheo);
  EXPECT_EQ(2, rec.nobj);
  const int typ[] = {0, 1 + 0, 1 + 2};  // S1; ntheo + T1, ntheo + T3
  for (int row = 0; row < 3; ++row) EXPECT_EQ(typ[row], rec.typ[row]) << row;
  EXPECT_EQ(4, rec.i1[2]);
  EXPECT_EQ(3, rec.i2[2]);
  EXPECT_EQ(2, rec.i3[2]);
  EXPECT_EQ(1, rec.i1[1]);
  EXPECT_EQ(20.0, rec.x1[2]);
  EXPECT_EQ(21.5, rec.x02[2]);
  EXPECT_EQ(0.003, rec.sx3[2]);
  EXPECT_EQ(0.2, rec.r3[0]);
  EXPECT_EQ(0.02, rec.sr3[0]);
  // ell holds majors 12, 13, 23, minors, then orientations.
  EXPECT_DOUBLE_EQ(2.0, rec.Major12[2]);
  EXPECT_DOUBLE_EQ(2.2, rec.Major23[2]);
  EXPECT_DOUBLE_EQ(2.4, rec.Minor13[2]);
  EXPECT_DOUBLE_EQ(2.8, rec.Phi23[2]);
}

TEST_F(WriteBack, EpochCopiesOfAPointGiveOneRow) {
  run_->lump_method = 9;  // the only runs that split points over epochs
  build_engine(2);
  ASSERT_EQ(0, engine_->backtoproject());
  const result& rec = *run_->runresults;
  EXPECT_EQ(1, rec.ntheo);
  EXPECT_EQ(2, rec.nobj);
  EXPECT_EQ(0.0, rec.x1[0]);   // the first engine point of S1
  EXPECT_EQ(30.0, rec.x1[1]);  // T1 is engine point 3
}

TEST_F(WriteBack, ErrorPropagationHasEllipsesButNoStatistics) {
  run_->istat = -2;
  engine_ = std::make_unique<vorn>(run_.get());
  build_engine();
  heap_free(engine_->temp_res);
  ASSERT_EQ(0, engine_->backtoproject());
  const result& rec = *run_->runresults;
  EXPECT_EQ(0, rec.dof);
  EXPECT_EQ(0.0, rec.s0);
  EXPECT_EQ(nullptr, rec.srmes);
  EXPECT_EQ(nullptr, rec.normflag);
  ASSERT_NE(nullptr, rec.Phi23);
  EXPECT_DOUBLE_EQ(1.8, rec.Phi23[1]);
}

TEST_F(WriteBack, CalibrationRowsTakeTheEstimatedValuesOnly) {
  build_engine();
  engine_point& s1 = engine_->points[0];
  s1.n1[3] = 0;  // constant estimated, scale fixed
  s1.xex[3] = 0.0123;
  s1.sxex[3] = 0.0004;
  s1.xex[4] = 9.0;
  ASSERT_EQ(0, engine_->backtoproject());
  const edit_calib& calib = run_->edit_calib[0];
  EXPECT_EQ(0.0123, calib.constant);
  EXPECT_EQ(0.0004, calib.sigma_const);
  EXPECT_EQ(1.5, calib.scale);
}

// More used project rows than engine rows: the failure is reported (not 0),
// no partly filled record is left, and the calibration rows are still written.
TEST_F(WriteBack, SizeProblemIsReportedAndCalibrationsAreStillWritten) {
  build_engine();
  engine_->ndist = 1;  // the project has two used distances
  engine_->points[0].n1[4] = 1;
  engine_->points[0].xex[4] = 1.0002;
  EXPECT_EQ(-3, engine_->backtoproject());
  EXPECT_EQ(nullptr, run_->runresults);
  EXPECT_TRUE(feedback_.saw("Size problem in pproject->runresults"));
  EXPECT_EQ(1.0002, run_->edit_calib[0].scale);
  // The destructor runs the write-back no second time, and says it failed.
  engine_.reset();
  EXPECT_EQ(1, feedback_.count("Size problem in pproject->runresults"));
  EXPECT_TRUE(feedback_.saw("backtoproject failed"));
}

// The destructor writes back; a run that never built its records leaves a
// record with counts and no rows, and the previous record is replaced.
TEST_F(WriteBack, DestructorWritesBackAlsoWithoutEngineRecords) {
  build_engine();
  engine_.reset();
  ASSERT_NE(nullptr, run_->runresults);
  engine_ = std::make_unique<vorn>(run_.get());
  engine_.reset();
  const result& rec = *run_->runresults;
  EXPECT_EQ(1, rec.istat);
  EXPECT_EQ(0, rec.ndist);
  EXPECT_EQ(nullptr, rec.typ);
  EXPECT_EQ(nullptr, rec.selmes);
  EXPECT_FALSE(feedback_.saw("backtoproject failed"));
  EXPECT_EQ(0.5, run_->edit_calib[0].constant);
}

}  // namespace
}  // namespace engine_test
