/*
 * Checks what a vorn object takes over from the project it is built on, and how it gives up the
 * arrays it owns. The first test fills a project, constructs the engine and compares the members:
 * settings are copied, while row tables and text buffers are the project's own, so the project
 * must outlive the engine. The second test hangs heap arrays on the engine by hand and releases
 * them through clean() and the destructor.
 */
#include "engine_fixture.h"
#include "project/heap.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

using VornModel = EngineTest;

TEST_F(VornModel, ConstructionCopiesTheProjectSettingsAndRows) {
  project run(&feedback_, "run.inp");
  // The counts 2, 3, 4 and 5 differ, so a mix-up between two row tables would show in the n_
  // checks below.
  ASSERT_EQ(0, run.projectalloc(2, 3, 1, 1, 4, 5, 0, 0, 0, 0));
  run.debug = 1;
  run.dim = 2;
  run.istat = 0;
  run.typ = 2;
  run.r = 6380000.0;
  run.x0[0] = 1.0;
  run.x0[1] = 2.0;
  run.x0[2] = 3.0;
  run.h0 = 400.0;
  run.itermax = 20;
  run.valstop = 1e-6;
  run.unit = 1;
  run.reduction = 2;
  run.sigma_dist = 1.1;
  run.sigma_difh = 1.2;
  run.sigma_dir1 = 1.3;
  run.sigma_dir2 = 1.4;
  run.sigma_photo = 0.5;

  vorn engine(&run);
  EXPECT_EQ(&run, engine.pproject);
  EXPECT_EQ(&feedback_, engine.pfeedback);
  EXPECT_EQ(run.name, engine.name);  // the buffer itself, not a copy
  EXPECT_EQ(run.listing, engine.listing);
  EXPECT_EQ(1, engine.debug);
  EXPECT_EQ(2, engine.dim);
  EXPECT_EQ(0, engine.istat);
  EXPECT_EQ(2, engine.typ);
  EXPECT_EQ(6380000.0, engine.r);
  EXPECT_EQ(3.0, engine.x0[2]);
  EXPECT_EQ(400.0, engine.h0);
  EXPECT_EQ(20, engine.itermax);
  EXPECT_EQ(1e-6, engine.valstop);
  EXPECT_EQ(1, engine.unit);
  EXPECT_EQ(2, engine.reduction);
  EXPECT_EQ(run.edit_sta, engine.edit_sta);
  EXPECT_EQ(2, engine.n_sta);
  EXPECT_EQ(run.edit_tar, engine.edit_tar);
  EXPECT_EQ(3, engine.n_tar);
  EXPECT_EQ(run.edit_dir1, engine.edit_dir1);
  EXPECT_EQ(4, engine.n_dir1);
  EXPECT_EQ(run.edit_dir2, engine.edit_dir2);
  EXPECT_EQ(5, engine.n_dir2);
  EXPECT_EQ(1.3, engine.sigma_dir1);
  EXPECT_EQ(0.5, engine.sigma_photo);
  EXPECT_DOUBLE_EQ(3.14159265358979323846, engine.pi);

  // Construction leaves the working arrays null and the counters at zero; fill_vorn() fills them
  // later.
  EXPECT_EQ(nullptr, engine.points);
  EXPECT_EQ(nullptr, engine.lumps);
  EXPECT_EQ(nullptr, engine.temp_res);
  EXPECT_EQ(nullptr, engine.lcon);
  EXPECT_EQ(0, engine.npt);
  EXPECT_EQ(0, engine.nlump);
  EXPECT_EQ(0, engine.icon);
  EXPECT_EQ(0, engine.iapprox);
  EXPECT_EQ(0, engine.ndatum);
  // A change of the run name is seen through the engine's pointer.
  run.name[0] = 'X';
  EXPECT_EQ('X', engine.name[0]);
}

// The sanitizers check that everything the object owns goes exactly once.
TEST_F(VornModel, CleanReleasesOnceAndTheDestructorIsSafeAfterIt) {
  project run(&feedback_, "run.inp");
  ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  vorn engine(&run);
  engine.npt = 3;
  engine.points = heap_alloc<engine_point>(3);
  engine.dist = heap_alloc<engine_observation>(2);
  engine.obsu = heap_alloc<engine_observation>(1);
  engine.nlump = 2;
  engine.lumps = heap_alloc<engine_lump>(2);
  engine.lumps[0].iunk = heap_alloc<int>(1);
  engine.lumps[0].tx = heap_alloc<double>(1);
  engine.lumps[1].sscale = heap_alloc<double>(1);
  engine.temp_res = heap_alloc<run_statistics>(1);
  engine.lcon = heap_alloc<int>(2);
  engine.clean();
  EXPECT_EQ(nullptr, engine.points);
  EXPECT_EQ(nullptr, engine.lumps);
  EXPECT_EQ(nullptr, engine.temp_res);
  // The second call meets pointers already set to null. The destructor then runs over the same
  // members, and before run goes, because engine was declared after it.
  engine.clean();
}

}  // namespace
}  // namespace engine_test
