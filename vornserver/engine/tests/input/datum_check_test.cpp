/*
 * Checks datumcheck(), which decides whether position, orientation and scale of a network are
 * determined, completes a free network with datum parameters and refuses one it cannot settle. The
 * tests start from one network of two stations and three targets, change statuses or rows, and
 * read the return code, ndatum and the messages. fill_vorn() has to succeed first, because
 * datumcheck() works on the points and observations it converts.
 */
#include "engine_fixture.h"
#include "network_rows.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

// Two stations and three targets in space; every target is seen by horizontal
// directions and zenith angles from both stations, the stations see each other.
void build(project& run, int distances) {
  // Eight rows per angle kind: two stations, each sighting three targets and the other station.
  ASSERT_EQ(0, run.projectalloc(2, 3, distances, 0, 8, 8, 0, 0, 0, 0));
  station(run, 0, "S1", 0.0, 0.0, 0.0);
  station(run, 1, "S2", 100.0, 0.0, 0.0);
  const char* names[] = {"T1", "T2", "T3"};
  for (int i = 0; i < 3; ++i) target(run, i, names[i], 30.0 * i, 50.0, 5.0);
  int n = 0;
  for (const char* from : {"S1", "S2"}) {
    // The second character of the name tells the stations apart. Rows 0 to 3 are from S1 and 4 to
    // 7 from S2, an order on which the row indices in later tests depend.
    for (const char* to : {"T1", "T2", "T3", from[1] == '1' ? "S2" : "S1"}) {
      observation(run.edit_dir1[n], obs_horizontal_direction, from, to, 10.0 + n);
      observation(run.edit_dir2[n], obs_zenith_angle, from, to, 99.0);
      ++n;
    }
  }
  // Distances run from S1 to T1, T2 and T3 in turn, so at most three can be asked for.
  for (int i = 0; i < distances; ++i)
    observation(run.edit_dist[i], obs_distance, "S1", names[i], 60.0);
}

class DatumCheck : public EngineTest {
protected:
  void build(int distances) { engine_test::build(run_, distances); }

  project run_{&feedback_, "run.inp"};
};

TEST_F(DatumCheck, FreeSpaceNetworkWithoutScaleOrLevelGetsSevenDatumParameters) {
  build(0);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, engine.datumcheck());
  // Three shifts, three rotations and the scale: angles alone carry no length.
  EXPECT_EQ(7, engine.ndatum);
  EXPECT_TRUE(feedback_.saw("datumcheck: free network: no coordinate or orientation is fixed and "
                            "0 values are weighted, fewer than the 7 a weighted datum needs; 7 "
                            "datum parameters complete it"));
}

TEST_F(DatumCheck, FreeSpaceNetworkWithDistancesHasItsScale) {
  build(2);
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, engine.datumcheck());
  // A measured distance supplies the scale, which leaves three shifts and three rotations.
  EXPECT_EQ(6, engine.ndatum);
}

TEST_F(DatumCheck, OneFixedStationNeedsADistance) {
  // The fixed station gives the shifts and its held rotations the orientation, so the scale alone
  // depends on the distance. Without one the network is refused rather than completed with a datum
  // parameter.
  for (int distances : {1, 0}) {
    project run(&feedback_, distances ? "with.inp" : "without.inp");
    engine_test::build(run, distances);
    struct edit_sta& s = run.edit_sta[0];
    s.d1 = s.d2 = s.d3 = -1;
    // Starts the pass with a fresh channel, so that saw() answers for this network alone.
    feedback_.Reset();
    vorn engine(&run);
    ASSERT_EQ(0, engine.fill_vorn());
    const int result = engine.datumcheck();
    // The fixed station also holds the rotations the datum needs.
    EXPECT_EQ(-1, engine.points[0].n1[0]);
    EXPECT_EQ(-1, engine.points[0].n1[2]);
    if (distances) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(0, engine.ndatum);
      EXPECT_FALSE(feedback_.saw("free network"));
    } else {
      EXPECT_EQ(-22, result);
      EXPECT_TRUE(feedback_.saw("datumcheck: Not enough information to define a datum"));
      EXPECT_NE(std::string::npos,
                listing_text(run).find("datumcheck: Not enough information to define a datum\n"
                                       "\nTo define the datum, 1 x1 fixed\n"));
    }
  }
}

TEST_F(DatumCheck, TargetSeenByOneDirectionHasTooFewObservations) {
  build(0);
  set_name(run_.edit_tar[2].name, "T9");
  for (int i = 0; i < 8; ++i) {
    // Of the sights to the third target only the direction from S1 stays in use, one observation
    // for three unknown coordinates.
    if (std::string(run_.edit_dir2[i].target) == "T3") run_.edit_dir2[i].sel = 0;
    if (std::string(run_.edit_dir1[i].target) == "T3" && std::string(run_.edit_dir1[i].source) == "S2")
      run_.edit_dir1[i].sel = 0;
  }
  // The renaming has to wait until here, because the loop above finds the rows by their old name.
  // The deselected zenith angles keep it.
  for (int i = 0; i < 8; ++i)
    if (std::string(run_.edit_dir1[i].target) == "T3") set_name(run_.edit_dir1[i].target, "T9");
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(-7, engine.datumcheck());
  EXPECT_TRUE(feedback_.saw("datumcheck: Not enough observations for T9"));
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("\ndatumcheck: Not enough observations for T9\n"));
}

TEST_F(DatumCheck, DirectionHeightsNeedALevelledInstrument) {
  build(0);
  // Row 0 is S1 to T1 from a station that is not levelled, so its height is set to zero. Row 4 is
  // S2 to T1, and S2 is levelled below.
  run_.edit_dir1[0].h1 = 1.6;
  run_.edit_dir2[4].h2 = 0.3;
  run_.edit_sta[1].levelled = 1;  // S2 keeps its heights
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(0, engine.datumcheck());
  EXPECT_EQ(0.0, engine.dir1[0].h1);
  EXPECT_EQ(0.3, engine.dir2[4].h2);
  EXPECT_NE(std::string::npos,
            listing_text(run_).find("datumcheck: Cannot do dir1 reduction with non-levelled "
                                    "instrument\n     S1  T1\n"));
}

TEST_F(DatumCheck, PlaneNetworkFromOneFixedPointWithoutDistanceIsRefused) {
  build(0);
  run_.dim = 2;
  struct edit_sta& s = run_.edit_sta[0];
  // Fixing x1 and x2 settles the shifts in the plane and one held rotation the orientation. The
  // scale stays open, since build(0) makes no distances.
  s.d1 = s.d2 = -1;
  vorn engine(&run_);
  ASSERT_EQ(0, engine.fill_vorn());
  EXPECT_EQ(-22, engine.datumcheck());
  EXPECT_EQ(-1, engine.points[0].n1[2]);  // the orientation was held first
  EXPECT_NE(std::string::npos, listing_text(run_).find("                     1 rotations \n"));
}

}  // namespace
}  // namespace engine_test
