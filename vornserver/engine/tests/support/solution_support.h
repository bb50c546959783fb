#pragma once

// Small networks of engine records for the observation-equation tests.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "recording/row_recorder.h"
#include "vorn/solution.h"

namespace engine_test {

// A routine of the observation loop, by its member.
using row_routine = void (row_recorder::*)();

// Engine records of a test network. Points are stations first, then targets;
// every value starts fixed (-1) and rotation-free (identity), scale factor 1.
class test_network {
public:
  // Adds a point and returns its index; stations must be added before targets.
  int add_station(const std::string& name, double x, double y, double z);
  int add_target(const std::string& name, double x, double y, double z);
  engine_point& point(int index) { return points_[index]; }

  // Makes the listed coordinate axes of a point unknowns, numbered in call order.
  void free_coordinates(int index, std::initializer_list<int> axes);
  // Makes rotation axis k of a station an other unknown, numbered in call order.
  void free_rotation(int index, int axis);
  // Makes a station's calibration constant and scale factor other unknowns.
  void free_calibration(int index);

  // Adds a lump with one transformation (epoch onto refepoch) whose seven
  // parameters become other unknowns; returns its engine number (index + 1).
  int add_lump(int id, int flag, int refepoch, int epoch, const double params[7]);

  // Adds a camera with the given pixel sizes, principal point and parameters,
  // every parameter fixed; returns its index.
  int add_camera(const std::string& name, double pixel_x, double pixel_y, double cx, double cy,
                 const double params[camera_param_count]);
  // Makes camera parameter k an other unknown, numbered in call order.
  void free_camera_parameter(int camera, int k);
  // Adds an image observation pair of `camera` from station `from` to `to`.
  void observe_image(int camera, int from, int to, double u, double v, double su, double sv);
  engine_camera& camera(int index) { return cameras_[index]; }
  engine_observation& image_u(int i) { return image_[0][i]; }
  engine_observation& image_v(int i) { return image_[1][i]; }

  enum kind { distance, height_difference, horizontal, vertical };
  // Adds an observation between two points; returns it for further settings.
  engine_observation& observe(kind k, int from, int to, double value, double sigma,
                              int epoch = 0);

  int coordinate_unknowns() const { return ncoord_; }
  int other_unknowns() const { return nother_; }
  // The record value behind each unknown, coordinates first.
  std::vector<double*> unknown_values();

  // The solver's view of the records; pointers stay valid while the network
  // is not extended.
  solution_setup setup(project& run);

private:
  struct lump_lists {
    int iunk, epoch;
    double tx, ty, tz, rx, ry, rz, scale;
  };
  engine_point& add_point(const std::string& name, double x, double y, double z);

  std::vector<engine_point> points_;
  int nsta_ = 0;
  std::vector<engine_observation> observations_[4];
  std::vector<std::pair<int, int>> ends_[4];
  std::deque<lump_lists> lists_;  // stable addresses for the lump records
  std::vector<engine_lump> lumps_;
  std::vector<engine_camera> cameras_;
  std::vector<engine_observation> image_[2];  // u and v of each pair
  std::vector<std::pair<int, int>> image_ends_;
  int ncoord_ = 0;
  int nother_ = 0;
};

// A test with an allocated project (listing "run.out") and an empty network.
class SolutionTest : public EngineTest {
protected:
  void SetUp() override;

  std::unique_ptr<project> run_;
  test_network net_;
};

}  // namespace engine_test
