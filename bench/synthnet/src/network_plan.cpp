/*
 * Small helpers the planners share to create points, hold them fixed, name them and measure
 * between them; `station_count` lets `write_rows` split the points into stations and targets.
 */
#include "network_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace synthnet {

int network_plan::station_count() const {
  return static_cast<int>(std::count_if(points.begin(), points.end(),
                                        [](const planned_point& p) { return p.truth.station; }));
}

planned_point make_point(std::string name, bool station, std::array<double, 3> x,
                         std::array<double, 3> approx, seeded_random& random) {
  planned_point point;
  point.truth.name = std::move(name);
  point.truth.station = station;
  point.truth.x = x;
  // Draws once per axis even where `approx` is 0, so a zero offset still advances the generator.
  for (int k = 0; k < 3; ++k) point.offset[k] = random.uniform(-approx[k], approx[k]);
  return point;
}

double separation(const std::array<double, 3>& a, const std::array<double, 3>& b, int axes) {
  double sum = 0.0;
  for (int k = 0; k < axes; ++k) sum += (b[k] - a[k]) * (b[k] - a[k]);
  return std::sqrt(sum);
}

std::string numbered_name(char prefix, int number, int width) {
  char text[point_name_size];
  // The width is a minimum: 42 at width 5 gives 00042, while 123456 keeps all six digits.
  std::snprintf(text, sizeof text, "%c%0*d", prefix, width, number);
  return text;
}

void fix_point(planned_point& point) {
  point.status.fill(status_fixed);
  point.offset.fill(0.0);
}

}  // namespace synthnet
