// A connected network through whole runs: the exporting run writes the
// connection file beside its listing, the importing run reads it back into
// weighted coordinates, and a failed file switches the import off.

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "project/heap.h"
#include "project/listing.h"
#include "project/packed.h"
#include "synthetic_network.h"
#include "vorn/connection_file.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

class ConnectionRun : public EngineTest {
protected:
  // Two fixed stations and a free one around five targets, seen by
  // directions, zenith angles and distances with small errors.
  static synthetic_network space_network() {
    synthetic_network net;
    net.add("S1", 0.0, 0.0, 10.0, true, -1);
    net.add("S2", 150.0, 10.0, 11.0, true, -1);
    net.add("S3", 140.0, 120.0, 12.5, true);
    const char* names[] = {"T1", "TARGET_0011", "T3", "T4", "T5"};
    const double at[5][3] = {
        {30, 40, 15}, {70, 20, 13}, {110, 60, 18}, {60, 100, 14}, {20, 90, 16}};
    for (int t = 0; t < 5; ++t) net.add(names[t], at[t][0], at[t][1], at[t][2], false);
    net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
    for (std::size_t i = 0; i < net.sights.size(); ++i) {
      sight& s = net.sights[i];
      s.error = (s.type == obs_distance ? 0.0004 : 3e-6) * std::sin(2.3 * double(i) + 0.4);
    }
    return net;
  }

  // A fixed-datum levelling loop A..E with chords, A fixed. The loop's
  // observations carry errors that circulate (the same error along each
  // edge), so they leave residuals but not the heights: the adjusted heights
  // are the true ones, which the file's six decimals carry exactly.
  static synthetic_network levelling_network() {
    synthetic_network net;
    const double heights[] = {100.0, 101.5, 99.25, 102.0, 100.75};
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int p = 0; p < 5; ++p) net.add(names[p], 0.0, 0.0, heights[p], false, p == 0 ? -1 : 1);
    for (int p = 0; p < 5; ++p) net.observe(obs_height_difference, p, (p + 1) % 5, 0.0006);
    for (const auto& chord : {std::pair{0, 2}, std::pair{1, 3}, std::pair{2, 4}})
      net.observe(obs_height_difference, chord.first, chord.second);
    return net;
  }

  // Fills a run from `net`, marks the named targets with `iprimary`, and
  // prepares it; the approximation question is answered no.
  std::unique_ptr<vorn> start(project& run, const synthetic_network& net, int dim, int istat,
                              const std::vector<std::string>& marked, int iprimary) {
    net.fill(run, dim, 0.05);
    run.istat = istat;
    for (int t = 0; t < run.n_tar; ++t)
      for (const std::string& name : marked)
        if (name == run.edit_tar[t].name) run.edit_tar[t].iprimary = iprimary;
    feedback_.expectDecision(0, "Do you want to compute new approximate values?");
    auto engine = std::make_unique<vorn>(&run);
    EXPECT_EQ(0, engine->vornstart());
    return engine;
  }
};

// Three points are marked, one of them with a fixed coordinate: the file,
// beside the listing in a folder with a dot in its name, carries the two
// others with the translation x0 added, and reads back into them.
TEST_F(ConnectionRun, ExportedPointsReadBackFromTheFile) {
  std::filesystem::create_directory("dir.v1");
  synthetic_network net = space_network();
  net.points[5].status[1] = 4;  // T3's x2
  project run(&feedback_, "dir.v1/run.inp");
  run.x0[0] = 500000.0, run.x0[1] = 5000000.0, run.x0[2] = 400.0;
  std::unique_ptr<vorn> engine = start(run, net, 3, 1, {"T1", "TARGET_0011", "T3"}, 1);
  ASSERT_EQ(0, engine->vornL2());
  EXPECT_TRUE(feedback_.saw("writeQcon: T3 cannot be exported"));
  EXPECT_TRUE(feedback_.saw("writeQcon: had 2 exports (vs 3 wanted)"));
  EXPECT_EQ(2, engine->nexport);
  ASSERT_EQ(0, engine->backtoproject());
  EXPECT_STREQ("dir.v1/run.inp", run.name);

  std::ifstream file("dir.v1/run.con");
  std::string line;
  std::getline(file, line);
  EXPECT_EQ("File: dir.v1/run.con for 2 connections in dimension 3", line);
  const result& rec = *run.runresults;
  std::vector<std::array<double, 3>> adjusted;
  for (const char* name : {"T1", "TARGET_0011"}) {
    int row = rec.ntheo;  // the target rows follow the stations
    while (run.edit_tar[rec.typ[row] - rec.ntheo].name != std::string(name)) ++row;
    adjusted.push_back({rec.x1[row], rec.x2[row], rec.x3[row]});
    const std::array<double, 3>& x = adjusted.back();
    std::getline(file, line);
    EXPECT_EQ(format_text("%8s  %22.6lf%22.6lf%22.6lf", name, x[0] + run.x0[0],
                          x[1] + run.x0[1], x[2] + run.x0[2]),
              line);
  }
  int values = 0;
  for (; std::getline(file, line); ++values) EXPECT_EQ(25u, line.size()) << line;
  EXPECT_EQ(21, values);

  std::ifstream again("dir.v1/run.con");
  const connection_import back = read_connection_file(again, {"TARGET_0011", "T1"}, 3);
  ASSERT_EQ(connection_accepted, back.code);
  EXPECT_EQ((std::vector<int>{1, 0}), back.order);
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(adjusted[j][k], back.coordinates[j][k] - run.x0[k], 6e-7);
}

// Engine records made by hand: the point lines find their points by the
// first unknown (the height's in one dimension), and the mixed earth model
// writes the height as the third value, without translation.
TEST_F(ConnectionRun, PointLinesFollowTheUnknownsAndTheEarthModel) {
  for (int dim : {1, 3}) {
    project run(&feedback_, "run");
    ASSERT_EQ(0, run.projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    run.dim = dim;
    run.typ = dim == 3 ? 2 : 0;
    run.x0[0] = 10.0, run.x0[1] = 20.0, run.x0[2] = 30.0;
    vorn e(&run);
    e.npt = 3;
    e.points = heap_alloc<engine_point>(3);
    for (int p = 0; p < 3; ++p) {
      engine_point& point = e.points[p];
      std::strcpy(point.name, ("P" + std::to_string(p)).c_str());
      for (int k = 0; k < 3; ++k) {
        point.xpt[k] = p + 0.5 * k;
        point.n0[k] = dim == 1 ? (k == 2 ? 2 - p : -1) : 3 * p + k;
      }
      point.h = 100.0 + p;
    }
    e.nexport = 2;
    e.lcon = heap_alloc<int>(2);
    e.lcon[0] = dim == 1 ? 0 : 6;  // P2 first
    e.lcon[1] = dim == 1 ? 1 : 0;  // then P1 in 1-D, P0 in 3-D
    const int values = (2 * dim) * (2 * dim + 1) / 2;
    e.Qcon = heap_alloc<double>(values);
    for (int v = 0; v < values; ++v) e.Qcon[v] = 0.5 + v;
    ASSERT_EQ(0, e.write_connection());
    EXPECT_STREQ("run.inp", run.name);

    std::ifstream file("run.con");
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(format_text("File: run.con for 2 connections in dimension %d", dim), line);
    const int second = dim == 1 ? 1 : 0;
    for (int p : {2, second}) {
      const engine_point& point = e.points[p];
      const double third = dim == 3 ? point.h : point.xpt[2] + 30.0;
      std::getline(file, line);
      EXPECT_EQ(format_text("%8s  %22.6lf%22.6lf%22.6lf", point.name, point.xpt[0] + 10.0,
                            point.xpt[1] + 20.0, third),
                line);
    }
    for (int v = 0; v < values; ++v) {
      std::getline(file, line);
      EXPECT_EQ(format_text("%25.21lf", 0.5 + v), line);
    }
    EXPECT_FALSE(std::getline(file, line));
  }
}

// A run asked to export that made no covariance export writes no file and
// says so; a file that cannot be created fails the write-back with -9 but
// keeps the complete results record and the name of the run.
TEST_F(ConnectionRun, ExportFailuresAreReported) {
  const synthetic_network net = space_network();
  {
    project run(&feedback_, "none.inp");
    std::unique_ptr<vorn> engine = start(run, net, 3, 1, {"T1", "T3", "T4"}, 1);
    ASSERT_EQ(1, engine->icon);
    EXPECT_EQ(0, engine->backtoproject());  // no solver ran
    EXPECT_TRUE(
        feedback_.saw("backtoproject: no connection file: the run made no covariance export"));
    EXPECT_FALSE(std::filesystem::exists("none.con"));
    EXPECT_EQ(nullptr, engine->lcon);
  }
  std::filesystem::create_directory("blocked.con");
  project run(&feedback_, "blocked.inp");
  std::unique_ptr<vorn> engine = start(run, net, 3, 1, {"T1", "T3", "T4"}, 1);
  ASSERT_EQ(0, engine->vornL2());
  EXPECT_EQ(-9, engine->backtoproject());
  EXPECT_TRUE(feedback_.saw("backtoproject: Cannot open blocked.con file"));
  ASSERT_NE(nullptr, run.runresults);
  EXPECT_NE(nullptr, run.runresults->x1);
  EXPECT_STREQ("blocked.out", run.name);
}

// What an import does with the file it reads: the order of the file, the
// translation taken off without an earth model (the earth models take it off
// later), the inverse of the cofactors as weights; and every refused file
// switches the import off with its code.
class ConnectionImport : public EngineTest {
protected:
  // A plane problem with four imported targets I1..I4 seen from one station.
  void fill(project& run) {
    ASSERT_EQ(0, run.projectalloc(1, 4, 4, 0, 0, 0, 0, 0, 0, 0));
    run.dim = 2;
    station(run, 0, "S", 0.0, 0.0, 0.0);
    for (int i = 0; i < 4; ++i) {
      const std::string name = "I" + std::to_string(i + 1);
      target(run, i, name.c_str(), 10.0 * (i + 1), 5.0, 0.0);
      run.edit_tar[i].iprimary = 2;
      observation(run.edit_dist[i], obs_distance, "S", name.c_str(), 11.0);
    }
    std::strcpy(run.confile, "in.con");
  }

  // Independent coordinates with variance 0.25; `covariance` may damage them.
  static void write(const std::vector<std::string>& names, int extra_values = 0,
                    const std::function<void(std::vector<double>&)>& covariance = {}) {
    std::vector<connection_point> points;
    for (std::size_t i = 0; i < names.size(); ++i)
      points.push_back({names[i], {1000.0 + i, 2000.0 + i, 7.0}});
    const int order = 2 * static_cast<int>(names.size());
    std::vector<double> c(static_cast<std::size_t>(order) * (order + 1) / 2 + extra_values, 0.0);
    for (int i = 0; i < order; ++i) c[packed_index(i, i)] = 0.25;
    if (covariance) covariance(c);
    std::ofstream out("in.con");
    ASSERT_TRUE(write_connection_file(out, "in.con", 2, points, c));
  }
};

TEST_F(ConnectionImport, AcceptedFileGivesCoordinatesOrderAndWeights) {
  write({"I3", "I1", "I4", "I2"});
  for (int typ : {0, 1}) {
    project run(&feedback_, "run.inp");
    fill(run);
    run.typ = typ;
    run.x0[0] = 900.0, run.x0[1] = 1900.0;
    vorn engine(&run);
    ASSERT_EQ(0, engine.fill_vorn());
    ASSERT_EQ(2, engine.icon) << typ;
    EXPECT_EQ(8, engine.nweighted);
    const char* order[] = {"I3", "I1", "I4", "I2"};
    for (int j = 0; j < 4; ++j) {
      const engine_point& point = engine.points[engine.lcon[j]];
      EXPECT_STREQ(order[j], point.name);
      const double shift = typ == 0 ? 900.0 : 0.0;
      EXPECT_EQ(1000.0 + j - shift, point.xpt[0]) << typ;
    }
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(4.0, engine.Qcon[packed_index(i, i)], 1e-12);
  }
}

TEST_F(ConnectionImport, RefusedFileSwitchesTheImportOff) {
  const std::vector<std::string> all = {"I1", "I2", "I3", "I4"};
  const char* unusable =
      "fill_connect: the covariance in in.con is not positive definite or too ill-conditioned\n";
  const struct {
    const char* what;
    std::vector<std::string> names;
    int extra_values;
    const char* message;
    const char* listed;
    std::function<void(std::vector<double>&)> covariance = {};
  } cases[] = {
      {"five announced for four", {"I1", "I2", "I3", "I4", "I5"}, 0,
       "fill_connect: Incompatibilities with 1 code", "fill_connect: in.con refused at line 1\n"},
      {"one value too many", {"I1", "I2", "I3", "I4"}, 1,
       "fill_connect: Incompatibilities with 5 code", "fill_connect: in.con refused at line 42\n"},
      {"a name of no import point", {"I1", "I2", "S", "I4"}, 0,
       "fill_connect: Incompatibilities with 3 code", "fill_connect: in.con refused at line 4\n"},
      {"no file", {}, 0, "fill_vorn: Cannot open in.con file", nullptr},
      {"a negative variance", all, 0, "fill_connect: Incompatibilities with 6 code", unusable,
       [](std::vector<double>& c) { c[packed_index(3, 3)] = -0.25; }},
      {"condition number 1e15", all, 0, "fill_connect: Incompatibilities with 6 code", unusable,
       [](std::vector<double>& c) { c[packed_index(5, 4)] = 0.25 * (1.0 - 2e-15); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("in.con");
    if (!c.names.empty()) write(c.names, c.extra_values, c.covariance);
    feedback::ScriptedFeedback channel;
    project run(&channel, "run.inp");
    fill(run);
    run.debug = 1;
    vorn engine(&run);
    ASSERT_EQ(0, engine.fill_vorn()) << c.what;
    EXPECT_TRUE(channel.saw(c.message)) << c.what;
    EXPECT_TRUE(channel.saw("=>disable connected computation")) << c.what;
    EXPECT_EQ(0, engine.icon) << c.what;
    EXPECT_EQ(0, engine.nweighted) << c.what;
    // Nothing of the file reached the points.
    for (int i = 0; engine.lcon && i < engine.nimport; ++i)
      EXPECT_GT(1000.0, engine.points[engine.lcon[i]].xpt[0]) << c.what;
    if (!c.listed) continue;
    const std::string listing = listing_text(run);
    EXPECT_NE(std::string::npos, listing.find(c.listed)) << c.what;
    EXPECT_NE(std::string::npos, listing.find("\nWarning disable connected computation\n\n"))
        << c.what;
  }
}

// Rerunning a fixed-datum levelling network that imports all its free heights
// from the first run reproduces them; as error propagation, the second run
// holds the first run's information twice, so its standard deviations are the
// first run's over the square root of two.
TEST_F(ConnectionRun, LevellingImportReproducesHeightsAndHalvesTheVariances) {
  const synthetic_network net = levelling_network();
  const std::vector<std::string> free = {"B", "C", "D", "E"};
  for (int istat : {1, -2}) {
    const std::string stem = istat == 1 ? "adjusted" : "propagated";
    project first(&feedback_, (stem + "1.inp").c_str());
    std::unique_ptr<vorn> exporting = start(first, net, 1, istat, free, 1);
    ASSERT_EQ(0, exporting->vornL2());
    ASSERT_EQ(0, exporting->backtoproject());

    project second(&feedback_, (stem + "2.inp").c_str());
    std::strcpy(second.confile, (stem + "1.con").c_str());
    std::unique_ptr<vorn> importing = start(second, net, 1, istat, free, 2);
    ASSERT_EQ(2, importing->icon);
    ASSERT_EQ(0, importing->vornL2());
    ASSERT_EQ(0, importing->backtoproject());

    const result& one = *first.runresults;
    const result& two = *second.runresults;
    for (int row = 1; row < 5; ++row) {
      if (istat == 1) {
        EXPECT_NEAR(net.points[static_cast<std::size_t>(row)].x[2], one.x3[row], 1e-9) << row;
        EXPECT_NEAR(one.x3[row], two.x3[row], 1e-9) << row;
      } else {
        EXPECT_GT(one.Major13[row], 1e-4) << row;
        EXPECT_NEAR(one.Major13[row] / std::sqrt(2.0), two.Major13[row], 1e-12) << row;
      }
    }
  }
}

}  // namespace
}  // namespace engine_test
