// Point intersection: a target's position from stations with known pose,
// checked against the point the sightings were made of.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "precheck_support.h"

namespace engine_test {
namespace {

const pose point{"T1", {12.0, 7.0, 3.5}};
// Shares name and place with theodolite_a but not its angles, so the two must not stand in one
// network.
const pose tracker{"S1", {0.0, 0.0, 1.0}, {0.02, -0.01, 0.4}};
const pose theodolite_a{"S1", {0.0, 0.0, 1.0}, {0.0, 0.0, 0.3}};
const pose theodolite_b{"S2", {25.0, -4.0, 1.5}, {0.01, 0.02, -1.2}};
const pose theodolite_c{"S3", {-3.0, 18.0, 0.5}, {0.0, 0.0, 2.5}};

// One station of a test network. The tests pass typ 1 for the tracker and 0 for a theodolite.
struct station_use {
  pose where;
  int typ;
};

class Intersection : public EngineTest {
protected:
  // The target unknown (sel 2 at 0) sighted by the stations with direction,
  // zenith angle and distance.
  project& build(const std::vector<station_use>& stations) {
    // A fresh project for each call, so cases in a loop start clean. The reference returned by an
    // earlier build is dead from here on.
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    const int n = static_cast<int>(stations.size());
    EXPECT_EQ(0, run_->projectalloc(n, 1, n, 0, n, n, 0, 0, 0, 0));
    // The zeros and sel 2 are what expect_untouched looks for later, so both places must change
    // together.
    put_target(*run_, 0, {point.name, {0.0, 0.0, 0.0}}, 2);
    sight_writer rows(*run_);
    for (int i = 0; i < n; ++i) {
      put_station(*run_, i, stations[i].where, stations[i].typ);
      // Each call writes one direction, one zenith angle and one distance, in station order. Row i
      // of each observation array therefore belongs to station i, which the tests rely on when
      // they change single rows.
      rows.sight(stations[i].where, point);
    }
    return *run_;
  }

  // Exact comparison is right here: build stored plain zeros, and a failed computation must not
  // have written over them.
  void expect_untouched() {
    const struct edit_tar& row = run_->edit_tar[0];
    EXPECT_EQ(2, row.sel);
    for (double value : {row.X1, row.X2, row.X3}) EXPECT_EQ(0.0, value);
  }

  std::string report() { return read_file("interplus.out"); }

  std::unique_ptr<project> run_;
};

TEST_F(Intersection, OneTrackerOrTwoTheodolitesGiveThePoint) {
  const struct {
    std::vector<station_use> stations;
    const char* start;
  } cases[] = {
      {{{tracker, 1}}, "Using tracker S1\n"},
      {{{theodolite_a, 0}, {theodolite_b, 0}}, "Using theos S1 and S2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    project& run = build(c.stations);
    ASSERT_EQ(0, run.do_inter(0, static_cast<int>(c.stations.size()), 0));
    const struct edit_tar& row = run.edit_tar[0];
    // Success moves sel from the 2 set by build to 1, together with the coordinates.
    EXPECT_EQ(1, row.sel);
    EXPECT_NEAR(point.x[0], row.X1, 1e-6);
    EXPECT_NEAR(point.x[1], row.X2, 1e-6);
    EXPECT_NEAR(point.x[2], row.X3, 1e-6);
    const std::string text = report();
    // Position 0 pins the start of the file. The second case would fail if its report were
    // appended to the first one.
    EXPECT_EQ(0u, text.find(std::string("\nSimple intersection\n\n") + c.start + "approx for T1 "))
        << text;
    EXPECT_NE(std::string::npos, text.find("\nSolution for T1 ")) << text;
    EXPECT_NE(std::string::npos, text.find("\nResiduals (gons-gons-length unit)\nS1 ")) << text;
  }
}

// The listed precision comes from the solver's partials; partials by
// differences must give the same standard deviations.
TEST_F(Intersection, ListedPrecisionAgreesWithPartialsByDifferences) {
  project& run = build({{tracker, 1}, {theodolite_b, 0}});
  const double angle_sigma = 0.3, distance_sigma = 0.05;  // gon, metres: sizeable sigmas
  for (int i = 0; i < 2; ++i) {
    // Replaces the small deviations that sight_writer gave these rows, before do_inter reads them.
    run.edit_dir1[i].std = run.edit_dir2[i].std = angle_sigma;
    run.edit_dist[i].std = distance_sigma;
  }
  ASSERT_EQ(0, run.do_inter(0, 2, 0));
  // Three unknowns and five observations. The second station contributes no distance although a
  // row for it exists, because a theodolite has typ 0. The order here must match the list of
  // sigmas passed below.
  auto model = [](const std::vector<double>& u) {
    const exact_view a = look(tracker, {u[0], u[1], u[2]});
    const exact_view b = look(theodolite_b, {u[0], u[1], u[2]});
    return std::vector<double>{a.hz, a.v, a.d, b.hz, b.v};
  };
  // look works in radians while the rows hold gon: 0.3 gon becomes about 0.00471 rad.
  const double angle = angle_sigma * run.pi / 200.0;
  const std::vector<double> expected = sigmas_by_differences(
      model, {point.x[0], point.x[1], point.x[2]}, {angle, angle, distance_sigma, angle, angle});
  // The marker ends in the middle of a heading line; the three deviations are read from the line
  // below it.
  const std::vector<double> listed = numbers_after(report(), "\nSolution for T1 ", 1);
  ASSERT_EQ(3u, listed.size()) << report();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[k], listed[k], 2e-5) << k;
}

// A single ray fixes no point, yet this counts as nothing to do rather than as an error: the code
// is 0 and the report file exists but is empty.
TEST_F(Intersection, OneTheodoliteComputesNothing) {
  project& run = build({{theodolite_a, 0}});
  EXPECT_EQ(0, run.do_inter(0, 1, 0));
  expect_untouched();
  EXPECT_TRUE(std::filesystem::exists("interplus.out"));
  EXPECT_EQ("", report());
}

TEST_F(Intersection, TrackerWithoutDistanceIsTooClose) {
  project& run = build({{tracker, 1}});
  run.edit_dist[0].sel = 0;
  run.edit_dist[0].target[0] = '\0';  // no distance row for the sighting at all
  // Unlike the lone theodolite, a lone tracker that lacks its distance is an error with a code of
  // its own.
  EXPECT_EQ(2, run.do_inter(0, 1, 0));
  EXPECT_NE(std::string::npos, report().find("T1 is too close from station S1\n")) << report();
  EXPECT_TRUE(feedback_.saw("do_inter: Error in runinter with code 2\n"));
  expect_untouched();
}

// Missing or invalid observations take no part: a solvable rest gives the
// point, an unsolvable rest (or parallel rays) fails without writing anything.
TEST_F(Intersection, UnusableObservationsAreLeftOut) {
  const pose parallel_a{"S1", {0.0, 0.0, 0.0}};
  const pose parallel_b{"S2", {0.0, 10.0, 0.0}};
  const struct {
    const char* name;
    std::vector<station_use> stations;
    // Runs after build and before do_inter, so it changes finished rows. Index 0 is the first
    // station listed in the case.
    std::function<void(project&)> spoil;
    int code;
  } cases[] = {
      {"theodolite without vertical angle beside a tracker",
       {{tracker, 1}, {theodolite_b, 0}},
       [](project& run) { run.edit_dir2[1].real = 400.0; },
       0},
      {"tracker with a 400 gon direction beside two theodolites",
       {{tracker, 1}, {theodolite_c, 0}, {theodolite_b, 0}},
       [](project& run) { run.edit_dir1[0].real = 400.0; },
       0},
      {"tracker without vertical angle",
       {{tracker, 1}},
       [](project& run) { run.edit_dir2[0].std = 0.0; },
       4},
      {"parallel rays",
       {{parallel_a, 0}, {parallel_b, 0}},
       [](project& run) {
         // Both stations are unrotated, so direction 0 with zenith angle 100 gon gives two
         // horizontal rays along the same axis. They start 10 apart and never meet.
         for (edit_mes* row : {&run.edit_dir1[0], &run.edit_dir1[1]}) row->real = 0.0;
         for (edit_mes* row : {&run.edit_dir2[0], &run.edit_dir2[1]}) row->real = 100.0;
       },
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project& run = build(c.stations);
    c.spoil(run);
    // The channel outlives the single case, and both failing cases expect the same text. Without
    // the reset the second could pass on the line left by the first.
    feedback_.Reset();
    EXPECT_EQ(c.code, run.do_inter(0, static_cast<int>(c.stations.size()), 0));
    if (c.code == 0) {
      EXPECT_NEAR(point.x[0], run.edit_tar[0].X1, 1e-6);
      EXPECT_NEAR(point.x[1], run.edit_tar[0].X2, 1e-6);
      EXPECT_NEAR(point.x[2], run.edit_tar[0].X3, 1e-6);
    } else {
      expect_untouched();
      EXPECT_TRUE(feedback_.saw("do_inter: Error in runinter with code 4\n"));
    }
  }
}

}  // namespace
}  // namespace engine_test
