/*
 * Checks fill_vorn(), which turns the edited rows of a project into the engine's points and
 * observations: it scales units, converts angles to radians, resolves point names to pointers and
 * translates status codes. The fixture fills one small network; a test changes run_ first and
 * constructs the engine afterwards, because construction copies the settings. Unusable input stops
 * the conversion with a negative code that tells the stage. The last test covers flagdecode(),
 * which needs no project.
 */
#include <cmath>
#include <numbers>

#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// One station S and targets T1, T2, with two distances, two horizontal
// directions, one zenith angle and one height difference.
class FillVorn : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(0, run_.projectalloc(1, 2, 2, 1, 2, 1, 1, 0, 0, 0));
    station(run_, 0, "S", 1000.0, 2000.0, 300.0);
    run_.edit_sta[0].sx1 = 5.0;
    target(run_, 0, "T1", 1100.0, 2000.0, 310.0);
    target(run_, 1, "T2", 1000.0, 2100.0, 290.0);
    observation(run_.edit_dist[0], obs_distance, "S", "T1", 100500.0, 2.0);
    observation(run_.edit_dist[1], obs_distance, "S", "T2", 100020.0, 2.0);
    run_.edit_dist[0].h1 = 1.5;
    run_.edit_dist[0].h2 = 0.2;
    observation(run_.edit_difh[0], obs_height_difference, "S", "T1", 10000.0, 1.0);
    observation(run_.edit_dir1[0], obs_horizontal_direction, "S", "T1", 0.0, 0.001);
    observation(run_.edit_dir1[1], obs_horizontal_direction, "S", "T2", 300.0, 0.001);
    observation(run_.edit_dir2[0], obs_zenith_angle, "S", "T1", 99.0, 0.002);
  }

  project run_{&feedback_, "run.inp"};
};

TEST_F(FillVorn, MillimetreInputScalesLengthsButNotHeightsOrAngles) {
  // Unit 1 means lengths in millimetres, so the distance 100500 becomes 100.5. Instrument and
  // target heights are left out of the scaling, and angles go from gon to radians by pi / 200.
  run_.unit = 1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  ASSERT_EQ(3, engine.npt);
  EXPECT_EQ(1, engine.nsta);
  EXPECT_EQ(2, engine.ntar);
  const engine_point& s = engine.points[0];
  EXPECT_STREQ("S", s.name);
  EXPECT_DOUBLE_EQ(1.0, s.xpt[0]);
  EXPECT_DOUBLE_EQ(0.3, s.xpt[2]);
  EXPECT_DOUBLE_EQ(0.005, s.sxpt[0]);
  EXPECT_STREQ("T2", engine.points[2].name);
  const engine_observation& d = engine.dist[0];
  EXPECT_DOUBLE_EQ(100.5, d.val);
  EXPECT_DOUBLE_EQ(0.002, d.sval);
  EXPECT_EQ(1.5, d.h1);  // heights keep their input value
  EXPECT_EQ(0.2, d.h2);
  // Observations point into the points array by address, so that array must stay in place as long
  // as they are used.
  EXPECT_EQ(&engine.points[0], d.from);
  EXPECT_EQ(&engine.points[1], d.to);
  EXPECT_DOUBLE_EQ(10.0, engine.difh[0].val);
  const double gon = std::numbers::pi / 200.0;
  EXPECT_DOUBLE_EQ(0.0, engine.dir1[0].val);
  // The sense of rotation is reversed: a reading of 300 gon becomes 400 - 300 = 100 gon. A reading
  // of 0 stays 0 and does not turn into a full circle.
  EXPECT_DOUBLE_EQ(100.0 * gon, engine.dir1[1].val);
  EXPECT_DOUBLE_EQ(0.001 * gon, engine.dir1[1].sval);
  // A zenith angle is stored as an elevation above the horizon: 100 - 99 = 1 gon.
  EXPECT_DOUBLE_EQ(1.0 * gon, engine.dir2[0].val);
  // Every observation end counts at its point.
  EXPECT_EQ(6, engine.points[0].ntie);
  // T1 is an end of one distance, one height difference, one horizontal direction and one zenith
  // angle, hence 4. T2 has a distance and a direction, and S stands on all six rows.
  EXPECT_EQ(4, engine.points[1].ntie);
  EXPECT_EQ(2, engine.points[2].ntie);
  EXPECT_DOUBLE_EQ(1.0, engine.sigma0);
}

TEST_F(FillVorn, InvalidReadingsStopTheConversionWithTheirLine) {
  // The cases sit at the limits: a horizontal reading of 400 gon is already out, as is anything
  // below 0, and a zenith angle may not exceed 200.
  const struct {
    edit_mes* row;
    double reading;
    int code;
    const char* line;
  } cases[] = {{&run_.edit_dir1[1], 400.0, -6, "fill_measure: horizontal directions..\n"},
               {&run_.edit_dir1[1], -0.5, -6, "fill_measure: horizontal directions..\n"},
               {&run_.edit_dir2[0], 200.001, -7, "fill_measure: vertical angles..\n"}};
  for (const auto& c : cases) {
    const double kept = c.row->real;
    c.row->real = c.reading;
    {
      // The block ends the engine's life before the listing is read and before the next case
      // builds another on the same project.
      vorn engine(&run_);
      EXPECT_EQ(c.code, engine.fill_vorn()) << c.reading;
    }
    EXPECT_NE(std::string::npos, listing_text(run_).find(c.line)) << c.reading;
    EXPECT_TRUE(feedback_.saw("from S to T")) << c.reading;  // names the row
    // Put back so that the next case has a single bad reading.
    c.row->real = kept;
  }
}

TEST_F(FillVorn, UnknownPointStopsTheConversionAndNamesIt) {
  run_.edit_tar[1].sel = 0;  // neither used nor deselected: checkm keeps the rows
  vorn engine(&run_);
  EXPECT_EQ(-4, engine.fill_vorn());
  // Rows are counted from 0 in the message, so distance 1 is the second row.
  EXPECT_TRUE(feedback_.saw("fill_measure: distance 1 between S and T2 names T2"));
}

TEST_F(FillVorn, CalibratedDistancesAndCalibrationStatus) {
  run_.edit_sta[0].typ = 2;
  run_.edit_dist[0].sel = obs_calibrated_distance;
  edit_calib& calib = run_.edit_calib[0];
  calib.stat_const = 4;  // fixed: not applied at all
  calib.constant = 0.05;
  calib.stat_scale = 3;  // weighted: held, counted as weighted
  calib.scale = 1.00002;
  calib.sigma_scale = 1e-6;
  calib.n_stations = 1;
  calib.stations[0] = 0;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  // The calibrated kind of the row turns into typ 1, while the plain distance keeps 0.
  EXPECT_EQ(1, engine.dist[0].typ);
  EXPECT_EQ(0, engine.dist[1].typ);
  const engine_point& s = engine.points[0];
  // The 0.05 of the fixed constant is dropped, but the scale keeps its value and sigma in e0 and
  // sxex. Both are held with -1 in n1; only the scale is counted.
  EXPECT_EQ(0.0, s.xex[3]);
  EXPECT_EQ(-1, s.n1[3]);
  EXPECT_EQ(-1, s.n1[4]);
  EXPECT_EQ(1.00002, s.e0[4]);
  EXPECT_EQ(1e-6, s.sxex[4]);
  EXPECT_EQ(7, calib.kind);  // scale in use, constant not
  EXPECT_EQ(0, engine.ia1[6]);
  EXPECT_EQ(1, engine.ia1[7]);
  EXPECT_EQ(1, engine.nweighted);
}

TEST_F(FillVorn, CalibrationRowWithABadStationCountListsNoStation) {
  run_.edit_sta[0].typ = 2;
  // A negative count stands for an empty station list. The scale status then reaches no station,
  // so n1[4] stays -1 and kind 0.
  run_.edit_calib[0].n_stations = -3;
  run_.edit_calib[0].stat_scale = 1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(-1, engine.points[0].n1[4]);
  EXPECT_EQ(0, run_.edit_calib[0].kind);
}

TEST_F(FillVorn, StatusCodesBecomeEngineCodes) {
  struct edit_sta& s = run_.edit_sta[0];
  s.d1 = -1;  // fixed
  s.d2 = 4;   // fixed
  s.d3 = 3;   // weighted
  s.d1rot = 4;
  s.d3rot = 3;
  run_.edit_tar[0].sel = 2;  // coordinates to be computed
  run_.edit_tar[0].d1 = 4;
  run_.edit_tar[0].d2 = 2;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  const engine_point& p = engine.points[0];
  // Statuses -1 and 4 both become -1. Status 3 becomes 1, like a free coordinate, and is told
  // apart by -1 in defdatum. Rotations follow the same scheme in n1 and in defdatum from index 3
  // on.
  EXPECT_EQ((std::vector<int>{-1, -1, 1}), std::vector<int>(p.n0, p.n0 + 3));
  EXPECT_EQ(-1, p.defdatum[2]);
  EXPECT_EQ((std::vector<int>{-1, 1, 1}), std::vector<int>(p.n1, p.n1 + 3));
  EXPECT_EQ(-1, p.defdatum[5]);
  const engine_point& t = engine.points[1];
  // A point still to be computed gets 9 in place of 1, and the sign still tells fixed from free.
  EXPECT_EQ((std::vector<int>{-9, 9, 9}), std::vector<int>(t.n0, t.n0 + 3));
  // Status 2 leaves the coordinate free but takes it out of the datum, which is the 0 here.
  EXPECT_EQ(0, t.defdatum[1]);
  // Fixed values are counted by parameter: x1 at S and T1 gives 2, x2 at S gives 1, x3 none and
  // the first rotation 1. The weighted d3 and d3rot make nweighted 2.
  EXPECT_EQ(2, engine.ia1[0]);
  EXPECT_EQ(1, engine.ia1[1]);
  EXPECT_EQ(0, engine.ia1[2]);
  EXPECT_EQ(1, engine.ia1[3]);
  EXPECT_EQ(2, engine.nweighted);
}

TEST_F(FillVorn, SingleFixedHeightOfTheMixedModelAtAWeightedStationBecomesWeighted) {
  run_.typ = 2;
  struct edit_sta& s = run_.edit_sta[0];
  // With x1 and x2 weighted, the fixed status of the height gives way: it gets the weighted mark
  // -1 in defdatum and is not counted in nfixh. The listing names the station.
  s.d1 = s.d2 = 3;
  s.d3 = 4;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(-1, engine.points[0].defdatum[2]);
  EXPECT_EQ(0, engine.nfixh);
  const std::string listing = listing_text(run_);
  EXPECT_NE(std::string::npos, listing.find("\n***** temporary test in fill_pt()***\nS\n"));
}

TEST_F(FillVorn, NoPointsStopsAtAllocation) {
  // Points with sel 0 are neither used nor deselected, so their observations stay.
  run_.edit_sta[0].sel = 0;
  run_.edit_tar[0].sel = run_.edit_tar[1].sel = 0;
  vorn engine(&run_);
  // The same code and message come from the allocation step, which runs before any row is
  // converted.
  EXPECT_EQ(-3, engine.fill_vorn());
  const std::string listing = listing_text(run_);
  EXPECT_NE(std::string::npos, listing.find("\nMust have some points to adjust!!!\n"));
  EXPECT_NE(std::string::npos, listing.find("fill_vorn: Stop in vornallocate"));
}

TEST_F(FillVorn, CombinedSigmaWeighsTheKindsByTheirCounts) {
  run_.sigma_dist = 2.0;
  run_.sigma_difh = 1.0;
  run_.sigma_dir1 = 3.0;
  run_.sigma_dir2 = 1.0;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  // The squared factors are averaged over the rows: (2*4 + 1*1 + 2*9 + 1*1) / 6 = 28 / 6, whose
  // root is about 2.16.
  EXPECT_DOUBLE_EQ(std::sqrt((2 * 4.0 + 1 * 1.0 + 2 * 9.0 + 1 * 1.0) / 6.0), engine.sigma0);
}

TEST_F(FillVorn, PhotographsRaiseTheDimension) {
  run_.photo = 1;
  run_.dim = 2;
  vorn engine(&run_);
  EXPECT_EQ(0, engine.fill_vorn());
  // The dimension is raised in the project itself, with a message, and the run is not refused.
  EXPECT_EQ(3, run_.dim);
  EXPECT_TRUE(feedback_.saw("fill_vorn: With photogrammetric data, dim=3"));
}

TEST(FlagDecode, SplitsTheFiveDigits) {
  const struct {
    int flag;
    std::vector<int> digits;
  } cases[] = {{10110, {1, 0, 1, 1, 0}},
               {11111, {1, 1, 1, 1, 1}},
               {0, {0, 0, 0, 0, 0}},
               {1, {0, 0, 0, 0, 1}},
               {12111, {1, 0, 0, 0, 0}}};  // a digit above 1 ends the decoding
  for (const auto& c : cases) {
    // Starting from -1 shows up an output that flagdecode() leaves unset. The leading decimal
    // digit goes to d[0], and in 12111 the 2 stops the decoding after that first 1, so the rest
    // are 0.
    std::vector<int> d(5, -1);
    vorn::flagdecode(c.flag, d[0], d[1], d[2], d[3], d[4]);
    EXPECT_EQ(c.digits, d) << c.flag;
  }
}

}  // namespace
}  // namespace engine_test
