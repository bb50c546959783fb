// Input that no adjustment can use is refused when the project is converted,
// with a message naming the row and its points, before anything is computed.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "project/heap.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Two fixed stations and two free targets in space, seen by distances,
// directions and zenith angles (rows in the order S1 to S2, T1, T2, then S2
// to S1, T1, T2), and one height difference S1 to T1.
void fill_network(project& run) {
  synthetic_network net;
  net.add("S1", 0, 0, 0, true, 4);
  net.add("S2", 100, 0, 2, true, 4);
  net.add("T1", 50, 50, 5, false);
  net.add("T2", 60, -40, 3, false);
  net.observe_all({obs_distance, obs_horizontal_direction, obs_zenith_angle});
  net.observe(obs_height_difference, 0, 2);
  net.fill(run, 3, 0.0);
}

using InputRefusal = EngineTest;

TEST_F(InputRefusal, UnusableNumbersAndNamesAreRefusedRowByRow) {
  struct refusal {
    const char* what;
    std::function<void(project&)> spoil;
    std::vector<std::string> messages;
  };
  const std::vector<refusal> cases = {
      {"coordinate", [](project& r) { r.edit_tar[0].X3 = nan; },
       {"chk_input: target 0 (T1): X3 is nan, not a finite number"}},
      {"rotation sigma",
       [](project& r) { r.edit_sta[1].sx1rot = inf; },
       {"chk_input: station 1 (S2): sx1rot is inf, not a finite number"}},
      {"distance",
       [](project& r) { r.edit_dist[5].real = inf; },
       {"chk_input: distance 5 from S2 to T2: real is inf, not a finite number"}},
      {"distance of zero", [](project& r) { r.edit_dist[4].real = 0.0; },
       {"chk_input: distance 4 from S2 to T1: the distance is 0; it must be positive"}},
      {"negative distance", [](project& r) { r.edit_dist[0].real = -12.5; },
       {"chk_input: distance 0 from S1 to S2: the distance is -12.5; it must be positive"}},
      {"direction reading",
       [](project& r) { r.edit_dir1[1].real = nan; },
       {"chk_input: horizontal direction 1 from S1 to T1: real is nan, not a finite number"}},
      {"zenith sigma and instrument height together",
       [](project& r) {
         edit_mes& zenith = r.edit_dir2[2];
         zenith.std = -inf;
         zenith.h1 = nan;
       },
       {"chk_input: vertical angle 2 from S1 to T2: std is -inf, not a finite number",
        "chk_input: vertical angle 2 from S1 to T2: h1 is nan, not a finite number"}},
      {"negative standard deviation", [](project& r) { r.edit_dir1[4].std = -0.0003; },
       {"chk_input: horizontal direction 4 from S2 to T1: the standard deviation is -0.0003; it "
        "must not be negative"}},
      {"reflector height",
       [](project& r) { r.edit_difh[0].h2 = inf; },
       {"chk_input: height difference 0 from S1 to T1: h2 is inf, not a finite number"}},
      {"sigma factor 0", [](project& r) { r.sigma_difh = 0.0; },
       {"chk_input: the sigma factor of the height differences is 0; it must be a positive "
        "finite number"}},
      {"negative sigma factor", [](project& r) { r.sigma_dir1 = -1.0; },
       {"chk_input: the sigma factor of the horizontal directions is -1"}},
      {"sigma factor not a number", [](project& r) { r.sigma_dist = nan; },
       {"chk_input: the sigma factor of the distances is nan"}},
      {"calibration constant",
       [](project& r) {
         r.edit_sta[0].typ = 2;
         r.n_calib = 1;
         r.edit_calib = heap_alloc<edit_calib>(1);
         r.edit_calib[0].stations = heap_alloc<int>(r.n_sta);
         r.edit_calib[0].n_stations = 1;
         r.edit_calib[0].scale = 1.0;
         r.edit_calib[0].constant = nan;
       },
       {"chk_input: calibration 0 of station S1: constant is nan, not a finite number"}},
      {"a-priori lump transformation",
       [](project& r) {
         // Both targets in lump 5, every direction dated, and a start value of lump 5.
         r.lump_method = 1;
         r.edit_tar[0].ilump = r.edit_tar[1].ilump = 5;
         for (int i = 0; i < r.n_dir1; ++i) r.edit_dir1[i].epoch = 1 + i % 2;
         r.n_lump = 1;
         r.edit_lump = heap_alloc<struct edit_lump>(1);
         struct edit_lump& lump = r.edit_lump[0];
         lump.id = 5;
         lump.n = 1;
         lump.epochs = heap_alloc<int>(1);
         lump.epochs[0] = 2;
         lump.epoch_status = heap_alloc<int>(1);
         for (double** list : {&lump.scale, &lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry,
                               &lump.rz})
           *list = heap_alloc<double>(1);
         lump.scale[0] = 1.0;
         lump.ry[0] = inf;
       },
       {"chk_input: lump 5 epoch 2: ry is inf, not a finite number"}},
      {"consecutive targets of one name",
       [](project& r) { set_name(r.edit_tar[1].name, "T1"); },
       {"chk_input: target 0 and target 1 are both named T1"}},
      {"station and target of one name",
       [](project& r) { set_name(r.edit_tar[1].name, "S2"); },
       {"chk_input: station 1 and target 1 are both named S2"}},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    feedback::ScriptedFeedback channel;
    project run(&channel, "run.inp");
    fill_network(run);
    c.spoil(run);
    {
      vorn engine(&run);
      EXPECT_EQ(-1, engine.vornstart());
    }
    for (const std::string& message : c.messages) EXPECT_TRUE(channel.saw(message)) << message;
    EXPECT_TRUE(channel.saw("fill_vorn: Stop in chk_input"));
    EXPECT_FALSE(channel.saw("backtoproject failed"));
    // Nothing was adjusted, so nothing but the counts comes back.
    ASSERT_NE(nullptr, run.runresults);
    EXPECT_EQ(0, run.runresults->ntheo + run.runresults->nobj);
    EXPECT_EQ(nullptr, run.runresults->rmes);
  }
}

TEST_F(InputRefusal, RowsThatAreNotUsedAreNotChecked) {
  // A point left out, under a used name and with a coordinate that is not a
  // number; a distance to it that is no number either (its observations are
  // deselected with it); a zero sigma factor of a kind left without rows.
  project run(&feedback_, "run.inp");
  fill_network(run);
  run.edit_tar[1].sel = 0;
  run.edit_tar[1].X1 = nan;
  set_name(run.edit_tar[1].name, "T1");
  run.edit_dist[2].real = inf;
  run.edit_difh[0].sel = 0;
  run.sigma_difh = 0.0;
  feedback_.expectDecision(0, "Do you want to compute new approximate values?");
  vorn engine(&run);
  EXPECT_EQ(0, engine.vornstart());
  EXPECT_FALSE(feedback_.saw("chk_input"));
}

}  // namespace
}  // namespace engine_test
