/*
 * Builds small synthetic survey networks with known true coordinates and checks both the generated
 * rows and what the adjustment engine makes of them. Each test turns a spec into a network that
 * holds the project rows and the truth side by side, then compares the two directly or passes the
 * project to an engine. The parameterised tests run over a table of kinds and datums, while the
 * tests at the end cover single cases, refused specs and name parsing. An engine works on the
 * network's own project, so the network has to outlive it, and the engine must be started
 * successfully before an adjustment or a row pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/rotation.h"
#include "stages/compact_steps.h"
#include "stages/engine_stages.h"
#include "stages/observation_rows.h"
#include "synthnet/generate.h"
#include "vorn/vorn.h"

namespace synthnet {
// Readable parameter names in test reports.
void PrintTo(const network_spec& spec, std::ostream* out) { *out << describe(spec); }
}  // namespace synthnet

namespace {

using synthnet::datum_kind;
using synthnet::network_kind;
using synthnet::network_spec;
using vesk_bench::generated_network;

// Noise, statistics and approximate values stay at the spec's defaults, so a test that needs them
// off changes its own copy. The fixed seed makes the statistical checks repeatable from run to
// run.
network_spec spec_of(network_kind kind, datum_kind datum, int points, std::uint64_t seed = 7) {
  network_spec spec;
  spec.kind = kind;
  spec.datum = datum;
  spec.points = points;
  spec.stations = 6;
  spec.seed = seed;
  return spec;
}

// The point counts keep even the smallest case above 100 observations, which the noise test
// asserts: levelling with 110 points has more height differences than points.
const network_spec every_kind[] = {
    spec_of(network_kind::close_range, datum_kind::free, 150),
    spec_of(network_kind::close_range, datum_kind::fixed, 150),
    spec_of(network_kind::geodetic_2d, datum_kind::free, 120),
    spec_of(network_kind::geodetic_2d, datum_kind::fixed, 120),
    spec_of(network_kind::geodetic_3d, datum_kind::free, 130),
    spec_of(network_kind::geodetic_3d, datum_kind::fixed, 130),
    spec_of(network_kind::levelling, datum_kind::free, 110),
    spec_of(network_kind::levelling, datum_kind::fixed, 110),
};

// GoogleTest makes a new fixture for each test and case, so no two of them share a scratch
// directory. Networks are locals of the test body and are destroyed before the directory is.
class Generate : public ::testing::TestWithParam<network_spec> {
protected:
  vesk_bench::scratch_directory scratch_;
};

// GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so
// hyphens are replaced. The names must also differ from each other, which the pairing of kind and
// datum gives.
std::string case_name(const ::testing::TestParamInfo<network_spec>& info) {
  std::string name = std::string(synthnet::kind_name(info.param.kind)) + "_" +
                     std::string(synthnet::datum_name(info.param.datum));
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// A view of one of the project's arrays together with the type its rows should carry. It owns
// nothing and is valid only as long as the project's rows are.
struct row_span {
  const edit_mes* rows;
  int count;
  observation_type type;
};

// Pairs each array with its type, so that the tests can loop over all four. An array the network's
// kind leaves empty has count 0 and its pointer is not read.
std::vector<row_span> observation_arrays(const project& run) {
  return {{run.edit_dist, run.n_dist, obs_distance},
          {run.edit_difh, run.n_difh, obs_height_difference},
          {run.edit_dir1, run.n_dir1, obs_horizontal_direction},
          {run.edit_dir2, run.n_dir2, obs_zenith_angle}};
}

TEST_P(Generate, CountsNamesAndSightingsAreWhatTheKindPromises) {
  const network_spec spec = GetParam();
  generated_network network(spec, scratch_.path());
  const project& run = network.run();
  const auto& truth = network.truth().points;

  ASSERT_EQ(spec.points, run.n_sta + run.n_tar);
  ASSERT_EQ(spec.points, static_cast<int>(truth.size()));
  std::set<std::string> names;
  for (int i = 0; i < run.n_sta; ++i) names.insert(run.edit_sta[i].name);
  for (int i = 0; i < run.n_tar; ++i) names.insert(run.edit_tar[i].name);
  EXPECT_EQ(static_cast<std::size_t>(spec.points), names.size()) << "names are unique";
  // The truth lists stations first and targets after them, in row order. With 6 stations, truth[6]
  // belongs to edit_tar[0]. Other tests index the truth the same way.
  for (int i = 0; i < spec.points; ++i) {
    const char* row_name = i < run.n_sta ? run.edit_sta[i].name : run.edit_tar[i - run.n_sta].name;
    EXPECT_EQ(truth[i].name, row_name);
    EXPECT_EQ(i < run.n_sta, truth[i].station);
  }

  // Who observes whom, over every observation row.
  std::map<std::string, std::set<std::string>> observed_by, observes;
  for (const row_span& array : observation_arrays(run)) {
    for (int i = 0; i < array.count; ++i) {
      EXPECT_EQ(array.type, array.rows[i].sel);
      // One side is made a std::string so that the characters are compared and not two pointers.
      EXPECT_NE(std::string(array.rows[i].source), array.rows[i].target);
      // Sets count distinct partners, not rows: a direction, a zenith angle and a distance between
      // the same two points count once.
      observed_by[array.rows[i].target].insert(array.rows[i].source);
      observes[array.rows[i].source].insert(array.rows[i].target);
    }
  }

  switch (spec.kind) {
    case network_kind::close_range:
      EXPECT_EQ(spec.stations, run.n_sta);
      EXPECT_EQ(run.n_dir1, run.n_dir2);
      EXPECT_GT(run.n_dist, 0);
      EXPECT_LT(run.n_dist, run.n_dir1) << "theodolites measure no distances";
      EXPECT_EQ(0, run.n_difh);
      for (int i = 0; i < run.n_tar; ++i) {
        // Two different stations must see each target, since one station's directions alone give
        // no intersection. A target without rows gets an empty set from the lookup and fails here
        // with size 0.
        EXPECT_GE(observed_by[run.edit_tar[i].name].size(), 2u) << run.edit_tar[i].name;
      }
      break;
    case network_kind::geodetic_2d:
    case network_kind::geodetic_3d:
      EXPECT_EQ(0, run.n_tar);
      EXPECT_EQ(run.n_dir1, run.n_dist);
      // Only the 3-D kind has zenith angles, one for each horizontal direction; in 2-D there must
      // be none.
      EXPECT_EQ(spec.kind == network_kind::geodetic_3d ? run.n_dir1 : 0, run.n_dir2);
      for (int i = 0; i < run.n_sta; ++i) {
        const std::size_t neighbours = observes[run.edit_sta[i].name].size();
        EXPECT_GE(neighbours, 6u);
        EXPECT_LE(neighbours, 8u);
        EXPECT_FALSE(observed_by[run.edit_sta[i].name].empty()) << run.edit_sta[i].name;
      }
      break;
    case network_kind::levelling:
      EXPECT_EQ(0, run.n_sta);
      EXPECT_EQ(1, run.dim);
      // A tree of n points has n - 1 sections; loops add one each.
      EXPECT_GT(run.n_difh, run.n_tar);
      for (int i = 0; i < run.n_tar; ++i) {
        const std::string name = run.edit_tar[i].name;
        // A levelling point can be the source of one section and the target of another, so both
        // sides are added: one partner each way gives 1 + 1 = 2.
        EXPECT_GE(observed_by[name].size() + observes[name].size(), 2u) << "dead end at " << name;
      }
      break;
  }
}

// Brings an angle difference into -pi to pi. A reading just below the full circle against a true
// direction of 0 gives 2 pi - 0.001, which becomes -0.001 instead of an error of nearly a whole
// turn.
double wrap(double angle) {
  return std::remainder(angle, 2.0 * std::numbers::pi);
}

// Observation error of every row in its own standard deviations, recomputed
// from the truth through the project's angle conversions.
std::vector<double> standardised_errors(const project& run,
                                        const synthnet::network_truth& truth) {
  // Holds pointers into the truth's points, which stay put while this function runs. The lookups
  // below use at(), so a row naming an unknown point throws instead of yielding a null pointer.
  std::map<std::string, const synthnet::true_point*> by_name;
  for (const auto& point : truth.points) by_name[point.name] = &point;
  const double gon = std::numbers::pi / 200.0;
  std::vector<double> errors;
  for (const row_span& array : observation_arrays(run)) {
    for (int i = 0; i < array.count; ++i) {
      const edit_mes& row = array.rows[i];
      const auto& s = *by_name.at(row.source);
      const auto& t = *by_name.at(row.target);
      double d[3], l[3] = {0, 0, 0}, m[3][3];
      for (int k = 0; k < 3; ++k) d[k] = t.x[k] - s.x[k];
      rotation_matrix(s.rotation[0], s.rotation[1], s.rotation[2], m);
      for (int k = 0; k < 3; ++k) {
        // Multiplies by the transpose of the matrix (m[j][k], not m[k][j]), which takes the
        // difference vector from the network's axes into those of the source station. Directions
        // and zenith angles are formed from l, distances and height differences from d.
        for (int j = 0; j < 3; ++j) l[k] += m[j][k] * d[j];
      }
      double error = 0.0;
      switch (array.type) {
        case obs_distance:
          // A 2-D network compares horizontal distances: d = (3, 4, 12) gives 5 there and 13
          // otherwise.
          error = row.real - (run.dim == 2 ? std::hypot(d[0], d[1]) : std::hypot(d[0], d[1], d[2]));
          break;
        case obs_height_difference:
          error = row.real - d[2];
          break;
        case obs_horizontal_direction:
          // The difference is wrapped in radians first and only then divided into gon, the unit in
          // which the row's standard deviation is applied below.
          error = wrap(run.rawtoh(1, row.real) - std::atan2(l[1], l[0])) / gon;
          break;
        default:
          // The arcsine gives the angle above the horizontal, so rawtov has to deliver the reading
          // in that form: l = (3, 0, 4) gives asin(0.8). It needs no wrapping because it stays
          // within a quarter turn either side of 0.
          error = (run.rawtov(1, row.real) - std::asin(l[2] / std::hypot(l[0], l[1], l[2]))) / gon;
          break;
      }
      // Dividing by the row's own standard deviation puts metres and gon on one scale, so that all
      // types can be pooled. It relies on a non-zero std, also in networks generated without
      // noise.
      errors.push_back(error / row.std);
    }
  }
  return errors;
}

TEST_P(Generate, ObservationNoiseIsNormalWithinItsBound) {
  generated_network network(GetParam(), scratch_.path());
  const std::vector<double> errors = standardised_errors(network.run(), network.truth());
  // The limits below assume a fair sample; this also rules out the division by zero an empty one
  // would cause.
  ASSERT_GT(errors.size(), 100u);
  double sum = 0.0, squares = 0.0, largest = 0.0;
  for (double e : errors) {
    sum += e;
    squares += e * e;
    largest = std::max(largest, std::fabs(e));
  }
  const double n = static_cast<double>(errors.size());
  EXPECT_LE(largest, synthnet::noise_bound + 1e-6);
  // The mean of n unit errors scatters by 1/sqrt(n), so the limit is four times that: 0.2 for 400
  // rows.
  EXPECT_NEAR(0.0, sum / n, 4.0 / std::sqrt(n)) << "mean of standardised errors";
  EXPECT_NEAR(1.0, std::sqrt(squares / n), 0.1) << "rms of standardised errors";
}

TEST_P(Generate, ErrorFreeObservationsAreTheTrueValues) {
  network_spec spec = GetParam();
  // Only the errors are switched off. The rows keep their standard deviations, so the limit of
  // 1e-6 below is a fraction of a standard deviation, not metres or gon.
  spec.noise = false;
  generated_network network(spec, scratch_.path());
  for (double e : standardised_errors(network.run(), network.truth())) {
    ASSERT_LT(std::fabs(e), 1e-6);
  }
}

TEST_P(Generate, ApproximateCoordinatesAreOffsetExceptFixedControl) {
  const network_spec spec = GetParam();
  generated_network network(spec, scratch_.path());
  const project& run = network.run();
  int fixed = 0;
  double largest_offset = 0.0;
  for (int i = 0; i < spec.points; ++i) {
    const bool station = i < run.n_sta;
    const edit_sta* s = station ? &run.edit_sta[i] : nullptr;
    const edit_tar* t = station ? nullptr : &run.edit_tar[i - run.n_sta];
    const double x[3] = {station ? s->X1 : t->X1, station ? s->X2 : t->X2,
                         station ? s->X3 : t->X3};
    const int status[3] = {station ? s->d1 : t->d1, station ? s->d2 : t->d2,
                           station ? s->d3 : t->d3};
    EXPECT_EQ(1, station ? s->sel : t->sel);
    bool all_fixed = true;
    for (int k = 0; k < 3; ++k) {
      const double offset = x[k] - network.truth().points[i].x[k];
      // Status 4 marks a coordinate held fixed. The comparison is exact, so the generator must
      // store the true value itself and not one that went through rounding.
      if (status[k] == 4) {
        EXPECT_EQ(0.0, offset) << "a fixed value is the true one";
      } else {
        all_fixed = false;
        EXPECT_LE(std::fabs(offset), 0.1);
        largest_offset = std::max(largest_offset, std::fabs(offset));
      }
    }
    // Counts a point only when all three of its axes are fixed; one free axis is enough to leave
    // it out.
    fixed += all_fixed;
  }
  EXPECT_GT(largest_offset, 1e-3) << "approximate values must differ from the truth";
  if (spec.datum == datum_kind::free) {
    EXPECT_EQ(0, fixed);
  } else {
    EXPECT_GE(fixed, 2);
  }
}

// Compares the rows byte by byte, so padding and the characters after a name's end must match too.
// The counts are compared first, which lets same() use one count for both sides, and a count of 0
// returns before memcmp sees a pointer.
bool same_rows(const project& a, const project& b) {
  auto same = [](const auto* x, const auto* y, int n) {
    return n == 0 || std::memcmp(x, y, sizeof *x * static_cast<std::size_t>(n)) == 0;
  };
  return a.n_sta == b.n_sta && a.n_tar == b.n_tar && a.n_dist == b.n_dist &&
         a.n_difh == b.n_difh && a.n_dir1 == b.n_dir1 && a.n_dir2 == b.n_dir2 &&
         same(a.edit_sta, b.edit_sta, a.n_sta) && same(a.edit_tar, b.edit_tar, a.n_tar) &&
         same(a.edit_dist, b.edit_dist, a.n_dist) && same(a.edit_difh, b.edit_difh, a.n_difh) &&
         same(a.edit_dir1, b.edit_dir1, a.n_dir1) && same(a.edit_dir2, b.edit_dir2, a.n_dir2);
}

TEST_P(Generate, TheSeedDecidesEveryRow) {
  network_spec spec = GetParam();
  // The networks exist at the same time in one scratch directory, so each gets a name of its own.
  generated_network first(spec, scratch_.path(), "first");
  generated_network again(spec, scratch_.path(), "again");
  EXPECT_TRUE(same_rows(first.run(), again.run()));
  spec.seed += 1;
  generated_network other(spec, scratch_.path(), "other");
  EXPECT_FALSE(same_rows(first.run(), other.run()));
}

TEST_P(Generate, TheEngineConversionAcceptsEveryRow) {
  generated_network network(GetParam(), scratch_.path());
  project& run = network.run();
  vorn engine(&run);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(run.n_sta, engine.nsta);
  EXPECT_EQ(run.n_tar, engine.ntar);
  EXPECT_EQ(run.n_dist, engine.ndist);
  EXPECT_EQ(run.n_difh, engine.ndifh);
  EXPECT_EQ(run.n_dir1, engine.ndir1);
  EXPECT_EQ(run.n_dir2, engine.ndir2);
  // Runs after the conversion on the project's own rows, so a type the engine had changed to
  // reject a row would show here.
  for (const row_span& array : observation_arrays(run)) {
    for (int i = 0; i < array.count; ++i) EXPECT_EQ(array.type, array.rows[i].sel);
  }
}

// Datum parameters the engine must find: none with fixed control; in a free
// network the translations and the rotation about the vertical (levelled
// instruments hold the tilts), and nothing but the height in levelling.
int expected_datum_parameters(const network_spec& spec) {
  // In 2-D, two translations and a rotation make 3; in the two spatial kinds, three translations
  // and a rotation make 4. Scale is not among them because measured distances fix it.
  if (spec.datum == datum_kind::fixed) return 0;
  switch (spec.kind) {
    case network_kind::geodetic_2d:
      return 3;
    case network_kind::levelling:
      return 1;
    default:
      return 4;
  }
}

TEST_P(Generate, TheEnginePreparesTheRunWithTheIntendedDatum) {
  const network_spec spec = GetParam();
  generated_network network(spec, scratch_.path());
  vorn engine(&network.run());
  ASSERT_EQ(0, engine.vornstart());
  EXPECT_EQ(expected_datum_parameters(spec), engine.ndatum);
  // The engine keeps stations and targets in one list, so its count is the spec's total.
  EXPECT_EQ(spec.points, engine.npt);
}

// The engine's own observation equations, evaluated at the true coordinates and
// orientations, must close every error-free observation.
TEST_P(Generate, ErrorFreeObservationsCloseOnTheEnginesModelAtTheTruth) {
  network_spec spec = GetParam();
  spec.noise = false;
  generated_network network(spec, scratch_.path());
  vorn engine(&network.run());
  ASSERT_EQ(0, engine.vornstart());
  const auto& truth = network.truth().points;
  ASSERT_EQ(static_cast<int>(truth.size()), engine.npt);
  // Overwrites the coordinates and rotations that vornstart set up, so it has to come after that
  // call and before form_rows. The name check makes sure that index p means the same point on both
  // sides.
  for (int p = 0; p < engine.npt; ++p) {
    ASSERT_EQ(truth[p].name, engine.points[p].name);
    for (int k = 0; k < 3; ++k) {
      engine.points[p].xpt[k] = truth[p].x[k];
      engine.points[p].xex[k] = truth[p].rotation[k];
    }
  }
  vesk_bench::row_pass pass(engine);
  const vesk_bench::row_pass_summary rows = pass.form_rows();
  // Without this count, rows left out of the pass could make the largest misclosure look small.
  EXPECT_EQ(engine.ndist + engine.ndifh + engine.ndir1 + engine.ndir2, rows.rows);
  EXPECT_LT(rows.largest_misclosure, 1e-6) << "in standard deviations";

  // The approximate values, by contrast, leave misclosures to adjust.
  vorn approximate(&network.run());
  // A second engine is needed because the first one's points now hold the truth. It shows that the
  // misclosure does react to wrong coordinates.
  ASSERT_EQ(0, approximate.vornstart());
  EXPECT_GT(vesk_bench::row_pass(approximate).form_rows().largest_misclosure, 1.0);
}

// Runs every TEST_P of the fixture once per table entry, including those defined further down,
// because GoogleTest expands them only when the program starts its tests.
INSTANTIATE_TEST_SUITE_P(EveryKind, Generate, ::testing::ValuesIn(every_kind), case_name);

// Distance of every point from the first, over the axes the network's dimension
// uses: unchanged by any datum the engine may choose.
std::vector<double> datum_free_shape(const std::vector<std::array<double, 3>>& x, int dim) {
  std::vector<double> shape;
  for (const auto& p : x) {
    const double d[3] = {p[0] - x[0][0], p[1] - x[0][1], p[2] - x[0][2]};
    // In one dimension the height difference keeps its sign, so a network turned upside down would
    // not pass. The first entry is 0 in each case.
    shape.push_back(dim == 1 ? d[2] : dim == 2 ? std::hypot(d[0], d[1])
                                               : std::hypot(d[0], d[1], d[2]));
  }
  return shape;
}

TEST_P(Generate, ErrorFreeNetworksAdjustToTheTruth) {
  network_spec spec = GetParam();
  spec.noise = false;
  spec.statistics = false;
  generated_network network(spec, scratch_.path());
  vorn engine(&network.run());
  ASSERT_EQ(0, engine.vornstart());
  ASSERT_EQ(0, engine.vornL2());
  std::vector<std::array<double, 3>> adjusted, truth;
  for (int p = 0; p < engine.npt; ++p) {
    adjusted.push_back({engine.points[p].xpt[0], engine.points[p].xpt[1], engine.points[p].xpt[2]});
    truth.push_back(network.truth().points[p].x);
  }
  // A free network may come out shifted or turned as a whole, so its coordinates cannot be
  // compared directly, but distances from the first point can.
  const auto expected = datum_free_shape(truth, engine.dim);
  const auto actual = datum_free_shape(adjusted, engine.dim);
  for (std::size_t p = 0; p < expected.size(); ++p) {
    ASSERT_NEAR(expected[p], actual[p], 1e-6) << network.truth().points[p].name;
  }
  if (spec.datum == datum_kind::fixed) {
    for (std::size_t p = 0; p < truth.size(); ++p) {
      // Fixed control removes that freedom, so every coordinate must match. All three axes are
      // compared whatever the dimension, including those the adjustment does not solve for.
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(truth[p][k], adjusted[p][k], 1e-6);
    }
  }
}

// The noise is as large as the rows' standard deviations say: the adjustment's
// sigma a posteriori comes out near 1.
TEST_P(Generate, SigmaAPosterioriMatchesTheStatedPrecision) {
  generated_network network(GetParam(), scratch_.path());
  vorn engine(&network.run());
  ASSERT_EQ(0, engine.vornstart());
  run_statistics stats{};
  // The solver gets a pointer to stats, which is therefore declared first and read only after both
  // steps have returned 0.
  vesk_bench::compact_steps solver(engine, &stats);
  ASSERT_EQ(0, solver.run());
  ASSERT_EQ(0, solver.inversion());
  // A small levelling network has only a few loops; the others have thousands.
  ASSERT_GT(stats.dof, 3);
  // Sigma a posteriori scatters by about 1/sqrt(2 dof) around 1.
  EXPECT_NEAR(1.0, stats.s0post, 4.0 / std::sqrt(2.0 * stats.dof)) << "dof " << stats.dof;
}

// Levelling is linear, so the single pass of an L1 run from the offset
// approximate heights lands on the truth when the observations are error-free.
TEST(GenerateAdjust, ErrorFreeLevellingAdjustsInL1ToTheTrueHeights) {
  vesk_bench::scratch_directory scratch;
  network_spec spec = spec_of(network_kind::levelling, datum_kind::fixed, 60);
  spec.noise = false;
  generated_network network(spec, scratch.path());
  vorn engine(&network.run());
  ASSERT_EQ(0, engine.vornstart());
  ASSERT_EQ(0, engine.vornL1());
  for (int p = 0; p < engine.npt; ++p) {
    // Only the height is compared, the one axis levelling determines. Fixed control allows a
    // direct comparison without going through the shape.
    EXPECT_NEAR(network.truth().points[p].x[2], engine.points[p].xpt[2], 1e-9)
        << engine.points[p].name;
  }
}

// Without approximate values the engine spreads coordinates out from the held
// control, using the stations' orientations as given (each off by up to 2 mrad,
// so about a metre across these networks); the adjustment from there must
// still reach the truth.
TEST(GenerateApproximate, MarkedPointsAreApproximatedWellEnoughToAdjustToTheTruth) {
  vesk_bench::scratch_directory scratch;
  for (network_spec spec : {spec_of(network_kind::geodetic_3d, datum_kind::fixed, 130),
                            spec_of(network_kind::geodetic_2d, datum_kind::fixed, 120)}) {
    SCOPED_TRACE(synthnet::describe(spec));
    spec.noise = false;
    spec.statistics = false;
    spec.approximate_values = false;
    generated_network network(spec, scratch.path());
    const project& run = network.run();
    ASSERT_EQ(spec.points, run.n_sta);  // every geodetic point is a station
    int marked = 0;
    for (int i = 0; i < run.n_sta; ++i) {
      const edit_sta& row = run.edit_sta[i];
      // A row with sel 2 asks the engine to find approximate values; ordinary rows have 1. Marked
      // rows must hold zeros in X1 and X2, so that no usable position slips through.
      if (row.sel != 2) continue;
      ++marked;
      EXPECT_EQ(0.0, row.X1);
      EXPECT_EQ(0.0, row.X2);
    }
    EXPECT_EQ(spec.points - 4, marked) << "all but the four control corners";

    vorn engine(&network.run());
    ASSERT_EQ(0, engine.vornstart());
    // Limits both comparisons to the solved axes, so the height of the 2-D network is not checked.
    const int axes = engine.dim;
    for (int p = 0; p < engine.npt; ++p) {
      const auto& truth = network.truth().points[p];
      for (int k = 0; k < axes; ++k) {
        // Reads x0, the starting values, before the adjustment; the adjusted result is read from
        // xpt afterwards. The limit leaves room for the orientation error: 2 mrad over 500 m is
        // already 1 m.
        ASSERT_NEAR(truth.x[k], engine.points[p].x0[k], 2.5) << truth.name << " axis " << k;
      }
    }
    ASSERT_EQ(0, engine.vornL2());
    for (int p = 0; p < engine.npt; ++p) {
      const auto& truth = network.truth().points[p];
      for (int k = 0; k < axes; ++k) {
        ASSERT_NEAR(truth.x[k], engine.points[p].xpt[k], 1e-6) << truth.name << " axis " << k;
      }
    }
  }
}

TEST(GenerateSpec, RefusesWhatAKindCannotForm) {
  vesk_bench::scratch_directory scratch;
  const network_spec refused[] = {
      spec_of(network_kind::geodetic_2d, datum_kind::free, 8),
      spec_of(network_kind::levelling, datum_kind::free, 3),
      spec_of(network_kind::close_range, datum_kind::free, 6),  // no target besides 6 stations
  };
  for (const network_spec& spec : refused) {
    // The refusal has to come from the constructor, before a network object exists.
    EXPECT_THROW(generated_network(spec, scratch.path()), std::invalid_argument)
        << synthnet::describe(spec);
  }
  network_spec one_station = spec_of(network_kind::close_range, datum_kind::free, 50);
  // A single station cannot give each target the two different sources that the counts test
  // demands.
  one_station.stations = 1;
  EXPECT_THROW(generated_network(one_station, scratch.path()), std::invalid_argument);
}

TEST(GenerateSpec, NamesRoundTrip) {
  for (auto kind : {network_kind::close_range, network_kind::geodetic_2d,
                    network_kind::geodetic_3d, network_kind::levelling}) {
    // Parsing returns an optional, and an empty one never equals a kind, so an unrecognised name
    // fails here as well.
    EXPECT_EQ(kind, synthnet::parse_kind(synthnet::kind_name(kind)));
  }
  for (auto datum : {datum_kind::fixed, datum_kind::free}) {
    EXPECT_EQ(datum, synthnet::parse_datum(synthnet::datum_name(datum)));
  }
  // A partial name must give no value instead of settling on one of the two geodetic kinds.
  EXPECT_FALSE(synthnet::parse_kind("geodetic").has_value());
}

}  // namespace
