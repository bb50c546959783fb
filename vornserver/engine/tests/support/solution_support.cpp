/*
 * Builds engine records in memory and hands them to the solver as one solution_setup. The add and
 * free calls append records and number the unknowns, with one counter for coordinates and one for
 * all others, so call order decides the numbering. Observations keep only point indices until
 * setup turns them into pointers, because the point vector may move while it grows. Extending the
 * network afterwards can leave an earlier setup with dangling pointers.
 */
#include "solution_support.h"

#include <cstring>

namespace engine_test {

engine_point& test_network::add_point(const std::string& name, double x, double y,
                                      double z) {
  engine_point point{};
  // The record is zeroed and the last byte is held back, so a name that is too long is cut but
  // still terminated.
  std::strncpy(point.name, name.c_str(), sizeof point.name - 1);
  const double xyz[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    point.xpt[k] = point.x0[k] = xyz[k];
    point.n0[k] = -1;
    point.defdatum[k] = 1;
  }
  for (int k = 0; k < 5; ++k) point.n1[k] = -1;
  point.xex[4] = point.e0[4] = 1.0;
  points_.push_back(point);
  return points_.back();
}

int test_network::add_station(const std::string& name, double x, double y, double z) {
  add_point(name, x, y, z);
  // The station count serves as the index, which is right only while no target has been added.
  return nsta_++;
}

int test_network::add_target(const std::string& name, double x, double y, double z) {
  add_point(name, x, y, z);
  return static_cast<int>(points_.size()) - 1;
}

void test_network::free_coordinates(int index, std::initializer_list<int> axes) {
  for (int axis : axes) points_[index].n0[axis] = ncoord_++;
}

// Numbers in n1 start at 0 apart from the coordinates. With 6 coordinate unknowns, a rotation
// numbered 1 is unknown 7 of the whole system.
void test_network::free_rotation(int index, int axis) { points_[index].n1[axis] = nother_++; }

void test_network::free_calibration(int index) {
  points_[index].n1[3] = nother_++;
  points_[index].n1[4] = nother_++;
}

int test_network::add_lump(int id, int flag, int refepoch, int epoch, const double params[7]) {
  // The first of the seven parameters takes the current value of nother_, so this entry must be
  // made before the counter moves on by 7.
  lists_.push_back({nother_, epoch, params[0], params[1], params[2], params[3], params[4],
                    params[5], params[6]});
  nother_ += 7;
  lump_lists& lists = lists_.back();
  engine_lump lump{};
  lump.id = id;
  lump.flag = flag;
  lump.nep = 2;
  lump.refepoch = refepoch;
  // The lump points into the deque entry, which stays in place when further lumps are appended.
  lump.iunk = &lists.iunk;
  lump.epochs = &lists.epoch;
  lump.tx = &lists.tx;
  lump.ty = &lists.ty;
  lump.tz = &lists.tz;
  lump.rx = &lists.rx;
  lump.ry = &lists.ry;
  lump.rz = &lists.rz;
  lump.scale = &lists.scale;
  lumps_.push_back(lump);
  return static_cast<int>(lumps_.size());
}

// The returned reference holds only until the next observation of the same kind, which may move
// the vector.
engine_observation& test_network::observe(kind k, int from, int to, double value,
                                          double sigma, int epoch) {
  engine_observation obs{};
  obs.val = value;
  obs.sval = sigma;
  obs.epoch = epoch;
  observations_[k].push_back(obs);
  ends_[k].emplace_back(from, to);
  return observations_[k].back();
}

int test_network::add_camera(const std::string& name, double pixel_x, double pixel_y,
                             double cx, double cy, const double params[camera_param_count]) {
  engine_camera cam{};
  std::strncpy(cam.name, name.c_str(), sizeof cam.name - 1);
  cam.pixel_x = pixel_x;
  cam.pixel_y = pixel_y;
  cam.cx = cx;
  cam.cy = cy;
  cam.nparam = camera_param_count;
  for (int k = 0; k < camera_param_count; ++k) {
    cam.param[k] = params[k];
    cam.status[k] = -1;
  }
  cameras_.push_back(cam);
  return static_cast<int>(cameras_.size()) - 1;
}

void test_network::free_camera_parameter(int camera, int k) {
  cameras_[camera].status[k] = nother_++;
}

void test_network::observe_image(int camera, int from, int to, double u, double v, double su,
                                 double sv) {
  // u and v land at the same index of their two lists and share one entry in image_ends_. typ
  // holds the camera's index.
  const double values[2] = {u, v}, sigmas[2] = {su, sv};
  for (int axis = 0; axis < 2; ++axis) {
    engine_observation obs{};
    obs.typ = camera;
    obs.val = values[axis];
    obs.sval = sigmas[axis];
    image_[axis].push_back(obs);
  }
  image_ends_.emplace_back(from, to);
}

// Lets a test change an unknown by its number in the full system. A slot stays null if its number
// was replaced by freeing the same value twice, or if it was given to a target's rotation.
std::vector<double*> test_network::unknown_values() {
  std::vector<double*> values(ncoord_ + nother_, nullptr);
  for (int p = 0; p < static_cast<int>(points_.size()); ++p) {
    engine_point& point = points_[p];
    for (int k = 0; k < 3; ++k) {
      if (point.n0[k] >= 0) values[point.n0[k]] = &point.xpt[k];
    }
    for (int k = 0; k < 5; ++k) {
      if (p < nsta_ && point.n1[k] >= 0) values[ncoord_ + point.n1[k]] = &point.xex[k];
    }
  }
  for (lump_lists& lists : lists_) {
    double* parameters[7] = {&lists.tx, &lists.ty, &lists.tz, &lists.rx,
                             &lists.ry, &lists.rz, &lists.scale};
    for (int m = 0; m < 7; ++m) values[ncoord_ + lists.iunk + m] = parameters[m];
  }
  for (engine_camera& cam : cameras_)
    for (int k = 0; k < camera_param_count; ++k)
      if (cam.status[k] >= 0) values[ncoord_ + cam.status[k]] = &cam.param[k];
  return values;
}

// Call this once the network is complete. The sigmas and the reduction are copied from run here,
// so later changes to them in the project do not reach the returned setup.
solution_setup test_network::setup(project& run) {
  for (int k = 0; k < 4; ++k) {
    for (std::size_t i = 0; i < observations_[k].size(); ++i) {
      observations_[k][i].from = &points_[ends_[k][i].first];
      observations_[k][i].to = &points_[ends_[k][i].second];
    }
  }
  for (int axis = 0; axis < 2; ++axis) {
    for (std::size_t i = 0; i < image_ends_.size(); ++i) {
      image_[axis][i].from = &points_[image_ends_[i].first];
      image_[axis][i].to = &points_[image_ends_[i].second];
    }
  }
  auto count = [](const auto& list) { return static_cast<int>(list.size()); };
  // An empty list is passed on as a null pointer with count 0.
  auto first = [](auto& list) { return list.empty() ? nullptr : list.data(); };
  solution_setup setup;
  setup.pproject = &run;
  setup.pts = points_.data();
  setup.nsta = nsta_;
  setup.ntar = count(points_) - nsta_;
  setup.dist = first(observations_[distance]);
  setup.difh = first(observations_[height_difference]);
  setup.dir1 = first(observations_[horizontal]);
  setup.dir2 = first(observations_[vertical]);
  setup.ndist = count(observations_[distance]);
  setup.ndifh = count(observations_[height_difference]);
  setup.ndir1 = count(observations_[horizontal]);
  setup.ndir2 = count(observations_[vertical]);
  setup.sigma_dist = run.sigma_dist;
  setup.sigma_difh = run.sigma_difh;
  setup.sigma_dir1 = run.sigma_dir1;
  setup.sigma_dir2 = run.sigma_dir2;
  setup.reduction = run.reduction;
  setup.ncoord = ncoord_;
  setup.nother = nother_;
  setup.total = ncoord_ + nother_;
  setup.nlump = count(lumps_);
  setup.lumps = first(lumps_);
  setup.ncam = count(cameras_);
  setup.cams = first(cameras_);
  setup.nobsuv = count(image_ends_);
  setup.obsu = first(image_[0]);
  setup.obsv = first(image_[1]);
  setup.sigma_photo = run.sigma_photo;
  return setup;
}

void SolutionTest::SetUp() {
  // The base call comes first so that the project is created inside the temporary directory. It
  // gets no rows, because the records come from net_.
  EngineTest::SetUp();
  run_ = std::make_unique<project>(&feedback_, "run");
  ASSERT_EQ(0, run_->projectalloc(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace engine_test
