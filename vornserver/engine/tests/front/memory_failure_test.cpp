// Runs that run out of memory or lose a task: every engine allocation and
// every pool task is made to fail in turn, on one thread and on eight, and
// each run must end with its driver's code and a message, never hang or leak.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "project/fault_points.h"
#include "project/memory_room.h"
#include "synthetic_network.h"
#include "vorn/engine_threads.h"
#include "vorn/selected_inverse.h"
#include "vorn/sparse_ldlt.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

enum driver { L2, jordan, L1 };

const char* driver_name(driver which) {
  return which == L2 ? "vornL2" : which == jordan ? "vornjordan" : "vornL1";
}

// The arrays of each driver that must each fail once, sized, by name.
std::vector<std::string> large_arrays(driver which) {
  switch (which) {
    case L2:
      return {"the normal matrix", "the factor of the normal matrix",
              "the factorisation of the normal matrix", "the solution of the normal equations",
              "the selected inverse of the normal matrix"};
    case jordan: return {"the Gauss-Jordan normal matrix", "the Gauss-Jordan inverse"};
    default:
      return {"the linear programme of the L1 adjustment", "the normal matrix",
              "the factor of the normal matrix", "the factorisation of the normal matrix"};
  }
}

// What each "Out of memory: ... could not get" line of `listing` names.
std::set<std::string> sized_failures(const std::string& listing) {
  const std::string head = "*** Out of memory: ", tail = " could not get ";
  std::set<std::string> names;
  for (std::size_t at = listing.find(head); at != std::string::npos;
       at = listing.find(head, at + 1)) {
    const std::size_t from = at + head.size(), to = listing.find(tail, from);
    const std::size_t line_end = listing.find('\n', from);
    if (to != std::string::npos && to < line_end) names.insert(listing.substr(from, to - from));
  }
  return names;
}

class MemoryFailure : public EngineTest {
protected:
  void TearDown() override {
    arm_fault_point(-1);
    set_engine_threads(0);
    set_memory_room(0);
    EngineTest::TearDown();
  }

  // A started engine over the three-station plane with statistics.
  // The questions are answered no (balancing as `balance` says); `said` hears
  // the run alone, so that an answer a failed run left unasked is not given to
  // the next one.
  static std::unique_ptr<vorn> started(project& run, feedback::ScriptedFeedback& said,
                                       driver which, bool balance = false) {
    three_station_plane().fill(run, 2, 0.08);
    run.istat = which == L1 ? 0 : 1;
    said.expectDecision(0, "Do you want to compute new approximate values?");
    if (which == L1) said.expectDecision(balance ? 1 : 0, "Do you want to balance the observations?");
    auto engine = std::make_unique<vorn>(&run);
    EXPECT_EQ(0, engine->vornstart()) << listing_text(run);
    return engine;
  }

  static int drive(vorn& engine, driver which) {
    switch (which) {
      case L2: return engine.vornL2();
      case jordan: return engine.vornjordan();
      default: return engine.vornL1();
    }
  }
};

TEST_F(MemoryFailure, EveryAllocationAndTaskOfEachDriverFailsCleanly) {
  for (const int threads : {1, 8}) {
    set_engine_threads(threads);
    for (const driver which : {L2, jordan, L1}) {
      const std::string label = std::string(driver_name(which)) + " on " +
                                std::to_string(threads) + " threads";
      std::vector<double> adjusted;  // by the run without a failure
      int failures = 0;
      std::set<std::string> sized;  // what messages named with the memory it wanted
      for (long point = 0;; ++point) {
        feedback::ScriptedFeedback said;
        project run(&said, "run.inp");
        std::unique_ptr<vorn> engine = started(run, said, which);
        arm_fault_point(point);
        const int code = drive(*engine, which);
        const bool fired = fault_point_fired();
        arm_fault_point(-1);
        if (!fired || code == 0) {
          // Unfailed, or a failure the engine worked around (a work buffer
          // it did without): the same result.
          EXPECT_EQ(0, code) << label << ", fault point " << point << "\n" << listing_text(run);
          std::vector<double> coordinates;
          for (int p = 0; p < engine->npt; ++p)
            coordinates.insert(coordinates.end(), engine->points[p].xpt, engine->points[p].xpt + 3);
          if (adjusted.empty()) adjusted = coordinates;
          EXPECT_EQ(adjusted, coordinates) << label << ", fault point " << point;
          if (!fired) break;
          continue;
        }
        ++failures;
        const std::string where = label + ", fault point " + std::to_string(point);
        const std::vector<int> codes = which == L1 ? std::vector<int>{-1, -2, -3}
                                                   : std::vector<int>{-1, -2, -3, -5};
        EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), code)) << where << ": " << code;
        const std::string listing = listing_text(run);
        EXPECT_NE(std::string::npos, listing.find("*** Out of memory: ")) << where << "\n" << listing;
        EXPECT_TRUE(said.saw("Out of memory: ")) << where;
        for (const std::string& name : sized_failures(listing)) {
          EXPECT_TRUE(said.saw("Out of memory: " + name + " could not get ")) << where << ": " << name;
          sized.insert(name);
        }
        EXPECT_EQ(nullptr, engine->pcompact) << where;
        EXPECT_EQ(nullptr, engine->pjordan) << where;
        EXPECT_EQ(nullptr, engine->psimplex) << where;
        if (code == -5 || code == -1) {
          // Statistics that stopped half way are not handed on as the run's.
          if (engine->temp_res) {
            EXPECT_EQ(0, engine->temp_res->dof) << where;
          }
        }
        engine.reset();  // the write-back meets what the failure left
        ASSERT_LT(point, 5000) << label << ": the fault points never end";
      }
      EXPECT_GT(failures, 3) << label;
      for (const std::string& name : large_arrays(which))
        EXPECT_EQ(1u, sized.count(name)) << label << ": " << name;
    }
  }
}

TEST_F(MemoryFailure, WriteBackWithoutMemoryReportsAndReleases) {
  for (long point = 0;; ++point) {
    feedback::ScriptedFeedback said;
    project run(&said, "run.inp");
    std::unique_ptr<vorn> engine = started(run, said, L2);
    ASSERT_EQ(0, engine->vornL2()) << listing_text(run);
    arm_fault_point(point);
    engine.reset();
    const bool fired = fault_point_fired();
    arm_fault_point(-1);
    if (!fired) break;
    EXPECT_TRUE(said.saw("backtoproject failed")) << "fault point " << point;
    ASSERT_LT(point, 5000);
  }
}

TEST_F(MemoryFailure, DenseArraysThatCannotFitAreRefusedBeforeAllocating) {
  struct refusal {
    driver which;
    int code;
    const char* what;
  };
  const refusal refusals[] = {
      {jordan, -2, "the Gauss-Jordan normal matrix and its inverse needs"},
      // The adjustment itself keeps nothing dense; the balancing does.
      {L1, -2, "the balancing's normal matrix and its inverse needs"},
  };
  for (const refusal& r : refusals) {
    feedback::ScriptedFeedback said;
    project run(&said, "run.inp");
    std::unique_ptr<vorn> engine = started(run, said, r.which, r.which == L1);
    set_memory_room(64);
    EXPECT_EQ(r.code, drive(*engine, r.which)) << driver_name(r.which);
    set_memory_room(0);
    // Refused before trying: not one engine allocation of that array was made.
    const std::string listing = listing_text(run);
    EXPECT_NE(std::string::npos, listing.find(std::string("*** Not enough memory: ") + r.what))
        << listing;
    EXPECT_TRUE(said.saw(std::string("Not enough memory: ") + r.what))
        << driver_name(r.which);
    EXPECT_NE(std::string::npos, listing.find(", the machine has 64 bytes ***")) << listing;
  }
}

TEST_F(MemoryFailure, AColumnOfTheSelectedInverseThatCannotBeMadeIsNamedAndSized) {
  // A chain of unknowns: its two ends are apart on the factor's pattern, so
  // reading their element solves for a column. Long enough that the factor
  // does not gather it into one dense block.
  constexpr int n = 200;
  std::vector<std::vector<int>> chain(n);
  for (int i = 1; i < n; ++i) chain[i] = {i - 1};
  sparse_ldlt matrix;
  matrix.shape(chain, {});
  for (int i = 0; i < n; ++i) {
    matrix.set(i, i, 4.0);
    if (i > 0) matrix.set(i, i - 1, -1.0);
  }
  std::vector<double> pivot(n);
  ASSERT_EQ(0, matrix.factor(pivot));
  const selected_inverse inverse(matrix);
  arm_fault_point(0);
  try {
    inverse.element(0, n - 1);
    ADD_FAILURE() << "the column was made";
  } catch (const allocation_failure& failure) {
    EXPECT_STREQ("a column of the inverse of the normal matrix", failure.array());
    EXPECT_EQ(2 * n * sizeof(double), failure.bytes());
  }
  EXPECT_TRUE(fault_point_fired());
  arm_fault_point(-1);
  // Nothing half made was kept: the element read again is the inverse's.
  std::vector<double> column(n, 0.0);
  column[n - 1] = 1.0;
  matrix.solve(column.data());
  EXPECT_NEAR(column[0], inverse.element(0, n - 1), 1e-15);
}

}  // namespace
}  // namespace engine_test
