// The blunder check: one sighting per target (three per station) kept, the
// rest set aside and their distances compared with the coordinates found.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "precheck_support.h"
#include "project/fault_points.h"
#include "project/heap.h"

namespace engine_test {
namespace {

class Blunder : public EngineTest {
protected:
  // Trackers S1 (known) and S2 (sel 2) see four targets (sel 2) by direction,
  // zenith angle and distance, the S2->T4 distance 5 cm long.
  project& build() {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    EXPECT_EQ(0, run_->projectalloc(2, 4, 8, 0, 8, 8, 0, 0, 0, 0));
    put_station(*run_, 0, s1, 1);
    put_station(*run_, 1, {s2.name, {0.0, 0.0, 0.0}}, 1, 2);
    sight_writer rows(*run_);
    for (const pose* from : {&s1, &s2})
      for (int i = 0; i < 4; ++i) {
        put_target(*run_, i, {targets[i].name, {0.0, 0.0, 0.0}}, 2);
        rows.sight(*from, targets[i]);
      }
    run_->edit_dist[7].real += 0.05;
    return *run_;
  }

  const std::vector<pose>& targets = spread_targets;
  const pose s1{"S1", {0.0, 0.0, 0.0}, {0.01, -0.02, 0.3}};
  const pose s2{"S2", {7.0, 9.0, -1.0}, {0.02, 0.01, -0.6}};
  std::unique_ptr<project> run_;
};

TEST_F(Blunder, TheodoliteStopsTheCheck) {
  project& run = build();
  run.edit_sta[1].typ = 0;
  run.check_blunder();
  EXPECT_EQ(
      std::vector<std::string>{"check_blunder: Only trackers and/or total stations implemented"},
      feedback_.lines());
  EXPECT_TRUE(
      std::all_of(run.edit_dir1, run.edit_dir1 + 8, [](const edit_mes& m) { return m.sel > 0; }));
}

// Whatever the order and length of the zenith and distance arrays, exactly the
// rows of the S2->T4 shot are set aside, and its distance (if any) shows the blunder.
TEST_F(Blunder, SetsAsideOneShotAndShowsItsBlunder) {
  const struct {
    const char* name;
    std::function<void(project&)> arrange;
    bool blunder_measured;  // the S2->T4 distance exists
  } cases[] = {
      {"parallel arrays", [](project&) {}, true},
      {"other arrays reversed",
       [](project& run) {
         std::reverse(run.edit_dir2, run.edit_dir2 + run.n_dir2);
         std::reverse(run.edit_dist, run.edit_dist + run.n_dist);
       },
       true},
      {"distance array one shorter",
       [](project& run) {
         // The S2->T4 distance goes: no row 7 exists to be read.
         edit_mes* shorter = heap_alloc<edit_mes>(7);
         std::copy(run.edit_dist, run.edit_dist + 7, shorter);
         heap_free(run.edit_dist);
         run.edit_dist = shorter;
         run.n_dist = 7;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project& run = build();
    c.arrange(run);
    feedback_.Reset();
    run.check_blunder();

    EXPECT_TRUE(feedback_.saw("check_blunder: There are 16.000000 solutions"));
    const std::string listing = listing_text(run);
    EXPECT_NE(std::string::npos, listing.find("3 shots should be added to station S2\n"));
    EXPECT_EQ(c.blunder_measured, listing.find("S2 T4       -0.050000 \n") != std::string::npos)
        << listing;
    for (const auto& [rows, n] :
         {std::pair{run.edit_dir1, run.n_dir1}, std::pair{run.edit_dir2, run.n_dir2},
          std::pair{run.edit_dist, run.n_dist}})
      for (int r = 0; r < n; ++r) {
        const bool blunder =
            std::string(rows[r].source) == "S2" && std::string(rows[r].target) == "T4";
        EXPECT_EQ(blunder, rows[r].sel < 0) << rows[r].source << "->" << rows[r].target;
      }
    EXPECT_EQ(1, run.edit_sta[1].sel);
    EXPECT_NEAR(s2.x[0], run.edit_sta[1].X1, 1e-6);
  }
}

// Each of the check's own tables that cannot be had ends it with its message,
// the rows untouched; a failure further on (in the approximate values) ends
// it too, reported, and never as an exception.
TEST_F(Blunder, AllocationFailuresEndTheCheckWithTheirMessage) {
  const std::vector<std::string> tables = {
      "check_blunder: Cannot allocate sel_sta or sel_tar", "check_blunder: Cannot allocate tab_obs",
      "check_blunder: Cannot allocate tab_obs[0]", "check_blunder: Cannot allocate tab_obs[1]",
      "check_blunder: Cannot allocate tab_obs[2]"};
  for (long point = 0;; ++point) {
    project& run = build();
    feedback_.Reset();
    arm_fault_point(point);
    EXPECT_NO_THROW(run.check_blunder()) << "fault point " << point;
    const bool fired = fault_point_fired();
    arm_fault_point(-1);
    if (!fired) break;
    if (point < static_cast<long>(tables.size())) {
      EXPECT_EQ(std::vector<std::string>{tables[static_cast<std::size_t>(point)]},
                feedback_.lines());
      EXPECT_TRUE(std::all_of(run.edit_dir1, run.edit_dir1 + run.n_dir1,
                              [](const edit_mes& m) { return m.sel > 0; }));
      EXPECT_EQ(2, run.edit_sta[1].sel);
    }
    ASSERT_LT(point, 1000) << "the fault points never end";
  }
}

}  // namespace
}  // namespace engine_test
