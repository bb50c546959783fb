// Row factors, misclosures, reductions and the rows a pass has to leave out.

#include <cmath>
#include <memory>
#include <numbers>

#include "project/heap.h"
#include "solution_support.h"
#include "vorn/solution_setup.h"

namespace engine_test {
namespace {

// Checks the rows the solver forms one routine at a time, on networks small enough to work out by
// hand. Each test places points, adds observations or conditions, runs a routine through
// row_recorder and compares the recorded misclosure l and the coefficients, keyed by unknown
// number, with expected values. Coordinates and other unknowns are numbered separately, each from
// 0 in the order they were freed, so the order of the free_ calls decides which keys a test looks
// up. Observed values are often 0 and sigmas 1, which makes l simply minus the computed value. Run
// settings are shared by the cases of a test.
constexpr double earth_radius = 6371000.0;

class SolutionRows : public SolutionTest {
protected:
  // Runs one routine over the network and keeps the solver for its counts.
  const std::vector<recorded_row>& rows_of(row_routine routine) {
    // The returned reference points into this solver, so the next call invalidates it: read the
    // rows before asking for others. The setup is built anew each time and so picks up run
    // settings changed between calls.
    solver_ = std::make_unique<row_recorder>(net_.setup(*run_));
    (solver_.get()->*routine)();
    return solver_->rows;
  }

  std::unique_ptr<row_recorder> solver_;
};

// The factor is type sigma over sigma down to and including 1e-7, as 2 / 1e-7 = 2e7 shows. Below
// that it is 1e8 whatever the type sigma: 3 with 5e-8 gives 1e8, not 6e7.
TEST_F(SolutionRows, RowFactorIsTheTypeSigmaOverTheSigmaAndFixedBelowOneTenthMicro) {
  using N = test_network;
  const struct {
    N::kind kind;
    double type_sigma, sigma, expected;
  } cases[] = {
      {N::distance, 1.0, 0.0, 1e8},          {N::distance, 2.0, 1e-7, 2e7},
      {N::height_difference, 0.5, 0.002, 250}, {N::horizontal, 1.0, 0.0, 1e8},
      {N::vertical, 3.0, 5e-8, 1e8},
  };
  for (const auto& c : cases) {
    test_network net;
    const int s = net.add_station("S", 0, 0, 0);
    // At distance 1 along x, a small move across the sight changes the angle by the same amount in
    // radians, so the coefficient is the bare row factor for directions as well.
    const int t = net.add_target("T", 1, 0, 0);
    net.free_coordinates(t, {0, 1, 2});
    net.observe(c.kind, s, t, 0.0, c.sigma);
    run_->sigma_dist = run_->sigma_difh = run_->sigma_dir1 = run_->sigma_dir2 = c.type_sigma;
    // The target's unknown that the observation moves by exactly w: x for a
    // distance, y for a horizontal direction, z otherwise.
    const struct {
      // Entries are picked by the numeric value of the kind, so their order must match the order
      // of the enumerators in test_network.
      row_routine routine;
      int unknown;
    } by_kind[] = {{&row_recorder::norm_dist, 0},
                   {&row_recorder::norm_difh, 2},
                   {&row_recorder::norm_dir1, 1},
                   {&row_recorder::norm_dir2, 2}};
    row_recorder solver(net.setup(*run_));
    (solver.*by_kind[c.kind].routine)();
    ASSERT_EQ(1u, solver.rows.size());
    EXPECT_DOUBLE_EQ(c.expected, solver.rows[0].coordinates.at(by_kind[c.kind].unknown))
        << "kind " << c.kind << " sigma " << c.sigma;
  }
}

TEST_F(SolutionRows, DistanceIsHorizontalOnlyInAPlaneRunWithoutReduction) {
  // The offsets 3, 4, 12 give 5 in the plane and 13 in space. A reduction code brings the height
  // back in even when dim is 2.
  const struct {
    int dim, reduction;
    double length;
  } cases[] = {{2, 0, 5.0}, {3, 0, 13.0}, {2, 3, 13.0}};
  const int s = net_.add_station("S", 0, 0, 0);
  const int t = net_.add_target("T", 3, 4, 12);
  net_.observe(test_network::distance, s, t, 0.0, 1.0);
  for (const auto& c : cases) {
    run_->dim = c.dim;
    run_->reduction = c.reduction;
    const auto& rows = rows_of(&row_recorder::norm_dist);
    ASSERT_EQ(1u, rows.size());
    EXPECT_DOUBLE_EQ(-c.length, rows[0].l) << "dim " << c.dim << " reduction " << c.reduction;
  }
}

TEST_F(SolutionRows, CalibrationIsAppliedFromStationsOnly) {
  const int s = net_.add_station("S", 0, 0, 0);
  const int t = net_.add_target("T", 3, 4, 0);
  const int u = net_.add_target("U", 3, 4, 12);
  net_.free_calibration(s);
  net_.point(s).xex[3] = 0.01;
  net_.point(s).xex[4] = 2.0;
  // A target's calibration fields stay as the conversion leaves them: zero.
  for (int k = 0; k < 5; ++k) net_.point(t).n1[k] = 0;
  net_.point(t).xex[4] = 0.0;
  // Both observations ask for the calibration, but only the first starts at a station.
  net_.observe(test_network::distance, s, t, 0.0, 1.0).typ = 1;
  net_.observe(test_network::distance, t, u, 0.0, 1.0).typ = 1;

  const auto& rows = rows_of(&row_recorder::norm_dist);
  ASSERT_EQ(2u, rows.size());
  // The length 5 becomes 2 * 5 + 0.01 = 10.01. The derivative with respect to the constant is 1,
  // and with respect to the scale it is the uncalibrated length 5.
  EXPECT_DOUBLE_EQ(-(2.0 * 5.0 + 0.01), rows[0].l);
  EXPECT_DOUBLE_EQ(1.0, rows[0].others.at(0));
  EXPECT_DOUBLE_EQ(5.0, rows[0].others.at(1));
  // The plain length 12 shows that the target's zero scale was not used; with it the computed
  // distance would be 0.
  EXPECT_DOUBLE_EQ(-12.0, rows[1].l);
  EXPECT_TRUE(rows[1].others.empty());
}

TEST_F(SolutionRows, HeightDifferenceComparesWithTheCurrentHeights) {
  // Observed 2.7 between raised points (1.5 above S, 1.3 above T): the marks
  // differ by 2.9, while the current heights differ by 2.5.
  const struct {
    int dim, typ;
    double sphere_height_S, sphere_height_T, expected;
  } cases[] = {
      {3, 0, 0.0, 0.0, 0.4},  // without an earth model the coordinates themselves count
      {2, 0, 0.0, 0.0, 0.4},
      {1, 0, 0.0, 0.0, 0.4},
      {3, 1, 1.0, 3.6, 0.3},  // with one, the heights above the sphere
  };
  const int s = net_.add_station("S", 10.0, 20.0, 1.0);
  const int t = net_.add_target("T", 30.0, 40.0, 3.5);
  engine_observation& obs = net_.observe(test_network::height_difference, s, t, 2.7, 1.0);
  obs.h1 = 1.5;
  obs.h2 = 1.3;
  for (const auto& c : cases) {
    run_->dim = c.dim;
    run_->typ = c.typ;
    net_.point(s).h = c.sphere_height_S;
    net_.point(t).h = c.sphere_height_T;
    const auto& rows = rows_of(&row_recorder::norm_difh);
    ASSERT_EQ(1u, rows.size());
    EXPECT_NEAR(c.expected, rows[0].l, 1e-12) << "dim " << c.dim << " earth model " << c.typ;
  }
}

// Observed and computed angles close to the cut at pi can differ by nearly a full turn though the
// directions are 0.1 apart. In the first case the raw difference 2 pi - 0.1 must become -0.1; the
// last case, 0.3, has to pass unchanged.
TEST_F(SolutionRows, HorizontalMisclosureIsBroughtIntoPlusMinusPiOnce) {
  const double pi = std::numbers::pi;
  const struct {
    double target_angle, observed, expected;
  } cases[] = {
      {-pi + 0.05, pi - 0.05, -0.1},
      {pi - 0.05, -pi + 0.05, 0.1},
      {0.2, 0.5, 0.3},
  };
  for (const auto& c : cases) {
    test_network net;
    const int s = net.add_station("S", 0, 0, 0);
    const int t = net.add_target("T", 10 * std::cos(c.target_angle),
                                 10 * std::sin(c.target_angle), 0);
    net.observe(test_network::horizontal, s, t, c.observed, 1.0);
    row_recorder solver(net.setup(*run_));
    solver.norm_dir1();
    ASSERT_EQ(1u, solver.rows.size());
    EXPECT_NEAR(c.expected, solver.rows[0].l, 1e-12) << "observed " << c.observed;
  }
}

TEST_F(SolutionRows, DirectionWithoutHorizontalExtentLeavesOutOnlyItsOwnRow) {
  const struct {
    test_network::kind kind;
    row_routine routine;
    solution_kind counted;
    const char* problem;
    const char* told;  // to the feedback channel, with the sight's names
  } cases[] = {
      {test_network::horizontal, &row_recorder::norm_dir1, kind_horizontal_direction,
       "\nProblem with horizontal direction 1\n",
       "left out: horizontal direction from S to UP: the sight has no horizontal extent"},
      {test_network::vertical, &row_recorder::norm_dir2, kind_vertical_direction,
       "\nProblem with vertical direction 1\n",
       "left out: vertical angle from S to UP: the sight goes straight up or down"},
  };
  for (const auto& c : cases) {
    test_network net;
    const int s = net.add_station("S", 0, 0, 0);
    const int t1 = net.add_target("T1", 10, 0, 1);
    const int up = net.add_target("UP", 0, 0, 10);  // straight above the station
    const int t2 = net.add_target("T2", 0, 10, 2);
    // Freed in this order, T1 has unknowns 0 to 2, UP 3 to 5 and T2 6 to 8, which lets the test
    // recognise T2's row by its keys.
    for (int p : {t1, up, t2}) net.free_coordinates(p, {0, 1, 2});
    net.observe(c.kind, s, t1, 0.1, 0.001);
    net.observe(c.kind, s, up, 0.1, 0.001);
    net.observe(c.kind, s, t2, 0.1, 0.001);
    row_recorder solver(net.setup(*run_));
    (solver.*c.routine)();

    ASSERT_EQ(2u, solver.rows.size()) << c.problem;
    // The loss is counted under its own kind and in the total, so equal numbers show that no other
    // kind was charged.
    EXPECT_EQ(1, solver.skipped_rows(c.counted));
    EXPECT_EQ(1, solver.skipped_rows());
    EXPECT_NE(solver.rows[1].coordinates.end(), solver.rows[1].coordinates.lower_bound(6))
        << "the direction after the bad one still has its row (T2 is unknowns 6..8)";
    EXPECT_NE(std::string::npos, listing_text(*run_).find(c.problem));
    EXPECT_EQ(1, feedback_.count(c.told));
    // The next pass leaves it out again, and tells of it no more.
    (solver.*c.routine)();
    // Still 1 after two passes: the count belongs to the latest pass and does not add up.
    EXPECT_EQ(1, solver.skipped_rows(c.counted));
    EXPECT_EQ(1, feedback_.count(c.told));
  }
}

// A height difference of 5 cannot fit into a slope distance of 3, since 3 squared less 5 squared
// is negative and has no real root. The row must be dropped before a NaN can get into the normal
// equations, and the second distance has to survive.
TEST_F(SolutionRows, DistanceWithoutHorizontalReductionIsLeftOutAndReported) {
  const int s = net_.add_station("S", 0, 0, 0);
  const int t = net_.add_target("T", 3, 0, 0);
  const int far = net_.add_target("FAR", 10, 0, 0);
  net_.free_coordinates(t, {0, 1, 2});
  net_.free_coordinates(far, {0, 1, 2});
  net_.observe(test_network::distance, s, t, 3.0, 0.001).h2 = 5.0;  // 5 up, 3 long
  net_.observe(test_network::distance, s, far, 10.0, 0.001);
  for (int code : {2, 9}) {
    run_->reduction = code;
    const auto& rows = rows_of(&row_recorder::norm_dist);
    ASSERT_EQ(1u, rows.size()) << "code " << code;
    EXPECT_EQ(1, solver_->skipped_rows(kind_distance));
    for (const auto& [unknown, coefficient] : rows[0].coordinates) {
      EXPECT_TRUE(std::isfinite(coefficient));
    }
    EXPECT_TRUE(std::isfinite(rows[0].l));
    // T holds unknowns 0 to 2, so key 3 is the x of FAR.
    EXPECT_TRUE(rows[0].coordinates.count(3)) << "the other distance keeps its row";
  }
  EXPECT_NE(std::string::npos,
            listing_text(*run_).find("dist_reduction: distance 0 from S to T (3.000000)"));
}

TEST_F(SolutionRows, DistanceReductionsByCode) {
  run_->r = earth_radius;
  // Turns on the listing line for each reduction that is counted at the end of the test.
  run_->debug = 1;
  const double theta = 1e-4;
  // The straight line between two points on the sphere that are 1e-4 rad apart, about 637.1 long.
  const double chord = 2.0 * earth_radius * std::sin(theta / 2.0);
  const struct {
    int code;
    double h0, h1, h2, observed;
    double bx, by, bz;
    double expected;
  } cases[] = {
      // Both marks on the sphere, both raised by 1.5: the raised chord is longer
      // by the factor (R + 1.5) / R.
      {1, 0.0, 1.5, 1.5, chord, earth_radius * std::sin(theta), 0.0,
       earth_radius * std::cos(theta) - earth_radius, -chord * 1.5 / earth_radius},
      // Same plane radius at both ends: only the height difference 3 counts.
      {2, 0.0, 0.0, 3.0, 5.0, 4.0, 3.0, 0.0, -1.0},
      {9, 10.0, 0.0, 3.0, 5.0, 4.0, 3.0, 0.0,
       (earth_radius + 10.0) * 4.0 / (1.5 + earth_radius) - 5.0},
      {1, 0.0, 0.0, 0.0, 5.0, 4.0, 3.0, 0.0, 0.0},  // no heights, no reduction
  };
  for (const auto& c : cases) {
    test_network net;
    // For codes 2 and 9 the station is at (3, 4) and the target at (4, 3), both at radius 5 from
    // the origin, so the earth's curvature adds no height difference between them.
    const int s = net.add_station("S", c.code == 1 ? 0.0 : 3.0, c.code == 1 ? 0.0 : 4.0, 0);
    const int t = net.add_target("T", c.bx, c.by, c.bz);
    engine_observation& obs = net.observe(test_network::distance, s, t, c.observed, 1.0);
    obs.h1 = c.h1;
    obs.h2 = c.h2;
    run_->reduction = c.code;
    run_->h0 = c.h0;
    row_recorder solver(net.setup(*run_));
    // Starts as false so that the check below proves the call sets it, also where the reduction is
    // 0.
    bool valid = false;
    EXPECT_NEAR(c.expected, solver.dist_reduction(0, valid), 1e-9) << "code " << c.code;
    EXPECT_TRUE(valid);
  }
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos,
            listing.find("S ( 0.000000)  T ( 3.000000)         5.000000    -1.000000\n"));
  // Four reductions are computed but three lines are expected, because the last case has no
  // heights.
  EXPECT_EQ(3u, [&] {
    std::size_t lines = 0;
    for (std::size_t at = listing.find("S ("); at != std::string::npos;
         at = listing.find("S (", at + 1)) {
      ++lines;
    }
    return lines;
  }()) << "one line per reduction, none where both heights are 0";
}

TEST_F(SolutionRows, DirectionReductionsAtALevelledStation) {
  run_->r = earth_radius;
  const struct {
    double h1, h2, bx, by;
    double horizontal, vertical;
  } cases[] = {
      {0.0, 0.0, 100.0, 50.0, 0.0, 0.0},
      // The raised instrument looks down 1.5 over 100 m onto the unraised target.
      {1.5, 0.0, 100.0, 0.0, 0.0, std::asin(1.5 / std::sqrt(100.0 * 100.0 + 1.5 * 1.5))},
  };
  for (const auto& c : cases) {
    test_network net;
    const int s = net.add_station("S", 0, 0, 0);
    const int t = net.add_target("T", c.bx, c.by, 0);
    for (test_network::kind kind : {test_network::horizontal, test_network::vertical}) {
      // Each kind has its own observation array, so index 0 below means the horizontal sight in
      // one call and the vertical one in the other.
      engine_observation& obs = net.observe(kind, s, t, 0.0, 1.0);
      obs.h1 = c.h1;
      obs.h2 = c.h2;
    }
    row_recorder solver(net.setup(*run_));
    EXPECT_NEAR(c.horizontal, solver.dir1_reduction(0), 1e-12) << "h1 " << c.h1;
    EXPECT_NEAR(c.vertical, solver.dir2_reduction(0), 1e-12) << "h1 " << c.h1;
  }
}

TEST_F(SolutionRows, SpecialHeightRowIsTheGradientOfTheHeightAboveTheSphere) {
  run_->r = earth_radius;
  run_->h0 = 40.0;
  const int p = net_.add_target("H", 300.0, -400.0, 50.0);
  net_.free_coordinates(p, {0, 1, 2});
  engine_point& point = net_.point(p);
  point.defdatum[2] = -3;
  // An independent form of the height above the sphere: the plane offset squared over twice the
  // radius, plus h0 and z. For the point above it is 250000 / (2 * 6371090) + 90, about 90.0196.
  auto height = [&](const double x[3]) {
    return (x[0] * x[0] + x[1] * x[1]) / (2.0 * (earth_radius + run_->h0 + x[2])) + run_->h0 +
           x[2];
  };
  // Storing the height of the current coordinates makes the row close exactly, so l can be
  // compared with 0 without a tolerance.
  point.h = height(point.xpt);

  const auto& rows = rows_of(&row_recorder::norm_height);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(0.0, rows[0].l);
  for (int k = 0; k < 3; ++k) {
    double x[3] = {point.xpt[0], point.xpt[1], point.xpt[2]};
    x[k] += 1e-3;
    const double up = height(x);
    x[k] -= 2e-3;
    // A central difference over 2e-3, scaled by the fixed factor 1e8. Along x the expected
    // coefficient is about 300 / 6371090 * 1e8 = 4709, well above the tolerance of 100, so a
    // missing horizontal term would show.
    const double gradient = 1e8 * (up - height(x)) / 2e-3;
    EXPECT_NEAR(gradient, rows[0].coordinates.at(k), 1e-6 * 1e8) << "axis " << k;
  }
}

TEST_F(SolutionRows, ConditionRowsHoldWeightedValuesAndLumpParameters) {
  const int s = net_.add_station("S", 1.0, 2.0, 3.0);
  net_.free_coordinates(s, {0, 1, 2});
  net_.free_rotation(s, 0);
  engine_point& station = net_.point(s);
  // defdatum holds the coordinates at 0 to 2 and the rotations from 3 on, so these marks weight y
  // and the first rotation. The other free values must produce no row.
  station.defdatum[1] = -1;
  station.sxpt[1] = 0.004;
  station.x0[1] = station.xpt[1] + 0.0031;
  station.defdatum[3] = -1;
  station.sxex[0] = 0.002;
  station.e0[0] = station.xex[0] - 0.001;

  const double params[7] = {0.1, 0.2, 0.3, 0.01, 0.02, 0.03, 1.0004};
  // The station's rotation already holds other unknown 0, so the lumps start at 1 and take seven
  // numbers each: three translations, three rotations and the scale.
  net_.add_lump(3, 1, 1, 2, params);  // rotations held at zero: unknowns 1..7
  net_.add_lump(4, 2, 1, 2, params);  // scale held at one: 8..14
  net_.add_lump(5, 0, 1, 2, params);  // scale of epoch 2 from the a-priori row: 15..21
  net_.add_lump(6, 0, 1, 2, params);  // a-priori row of another reference epoch: none

  run_->n_lump = 2;
  run_->edit_lump = heap_alloc<edit_lump>(2);
  const struct {
    int id, refepoch;
  } apriori[] = {{5, 1}, {6, 3}};
  for (int k = 0; k < 2; ++k) {
    edit_lump& row = run_->edit_lump[k];
    row.id = apriori[k].id;
    row.refepoch = apriori[k].refepoch;
    row.n = 2;
    row.epochs = heap_alloc<int>(2);
    row.epoch_status = heap_alloc<int>(2);
    row.scale = heap_alloc<double>(2);
    row.epochs[0] = 9;  // held, but not an epoch of the lump
    row.epochs[1] = 2;
    row.epoch_status[0] = row.epoch_status[1] = 4;
    // The value of epoch 9 differs clearly from that of epoch 2, so taking the first held entry
    // instead of the matching epoch would change the last misclosure.
    row.scale[0] = 1.1;
    row.scale[1] = 0.9998;
  }

  const auto& weighted = rows_of(&row_recorder::norm_weight);
  // Misclosures are the a-priori value minus the current one over its sigma: -0.001 / 0.002 = -0.5
  // for the rotation and 0.0031 / 0.004 = 0.775 for y.
  ASSERT_EQ(2u, weighted.size());  // axis by axis: the rotation about 1, then y
  EXPECT_DOUBLE_EQ(1.0 / 0.002, weighted[0].others.at(0));
  EXPECT_NEAR(-0.001 / 0.002, weighted[0].l, 1e-9);
  EXPECT_DOUBLE_EQ(1.0 / 0.004, weighted[1].coordinates.at(1));
  EXPECT_NEAR(0.0031 / 0.004, weighted[1].l, 1e-9);

  // This call replaces the solver, so weighted must not be used from here on.
  const auto& conditions = rows_of(&row_recorder::norm_lump);
  const struct {
    int other;
    double l;
  } expected[] = {
      {4, -1e8 * 0.01}, {5, -1e8 * 0.02}, {6, -1e8 * 0.03},
      {14, 1e8 * (1.0 - 1.0004)},
      {21, 1e8 * (0.9998 - 1.0004)},
  };
  ASSERT_EQ(std::size(expected), conditions.size());
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    EXPECT_EQ(1e8, conditions[i].others.at(expected[i].other)) << "row " << i;
    EXPECT_NEAR(expected[i].l, conditions[i].l, 1e-6) << "row " << i;
  }
}

// Guards the hand-over by name: several members change theirs on the way, such as nfixh to
// nspecial, nnuis to nother and icon to conmode. A field added to the setup needs a line in both
// halves of this test.
TEST_F(SolutionRows, SetupTakesEachValueFromItsEngineMember) {
  vorn engine(run_.get());
  engine.nsta = 2;
  engine.ntar = 5;
  engine.ndist = 3;
  engine.ndifh = 4;
  engine.ndir1 = 6;
  engine.ndir2 = 7;
  engine.nweighted = 8;
  engine.nfixh = 9;
  engine.sigma0 = 0.7;
  engine.reduction = 2;
  engine.ncoord = 12;
  engine.nnuis = 5;
  engine.ndatum = 7;
  // Equals ncoord + nnuis without the 7 datum rows, so the check on total shows that the engine's
  // own number is taken over and not summed again.
  engine.nunk = 17;
  engine.datum[6] = 1.5;
  engine.icon = 3;
  engine.nexport = 11;
  engine.nimport = 13;
  engine.nobsuv = 14;
  engine.sigma_photo = 0.25;
  run_statistics stats{};

  const solution_setup setup = make_solution_setup(engine, &stats);
  EXPECT_EQ(run_.get(), setup.pproject);
  EXPECT_EQ(2, setup.nsta);
  EXPECT_EQ(5, setup.ntar);
  EXPECT_EQ(3, setup.ndist);
  EXPECT_EQ(4, setup.ndifh);
  EXPECT_EQ(6, setup.ndir1);
  EXPECT_EQ(7, setup.ndir2);
  EXPECT_EQ(8, setup.nweighted);
  EXPECT_EQ(9, setup.nspecial);
  EXPECT_EQ(0.7, setup.s0);
  EXPECT_EQ(2, setup.reduction);
  EXPECT_EQ(12, setup.ncoord);
  EXPECT_EQ(5, setup.nother);
  EXPECT_EQ(7, setup.ndatum);
  EXPECT_EQ(17, setup.total);
  EXPECT_EQ(1.5, setup.datum[6]);
  EXPECT_EQ(3, setup.conmode);
  EXPECT_EQ(11, setup.nexport);
  EXPECT_EQ(13, setup.nimport);
  EXPECT_EQ(14, setup.nobsuv);
  EXPECT_EQ(0.25, setup.sigma_photo);
  EXPECT_EQ(&stats, setup.stats);
}

}  // namespace
}  // namespace engine_test
