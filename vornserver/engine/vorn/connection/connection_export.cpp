// The connection file of an exporting run, from the cofactors the solver
// packed into the connection tables.

#include <cstring>
#include <fstream>

#include "project/listing.h"
#include "vorn/connection_file.h"
#include "vorn/vorn.h"

int vorn::write_connection() {
  std::vector<connection_point> exported;
  for (int j = 0; j < nexport; ++j) {
    const int axis = dim == 1 ? 2 : 0;
    int p = 0;
    while (p < npt && points[p].n0[axis] != lcon[j]) ++p;
    if (p == npt) {
      report(format_text("backtoproject: no point carries connection unknown %d", lcon[j]));
      return -9;
    }
    const engine_point& point = points[p];
    connection_point line{point.name, {}};
    for (int k = 0; k < 3; ++k) line.x[k] = point.xpt[k] + x0[k];
    if (typ == 2) line.x[2] = point.h;  // the mixed model exports heights
    exported.push_back(line);
  }
  const long order = static_cast<long>(dim) * nexport;
  const std::vector<double> values(Qcon, Qcon + order * (order + 1) / 2);

  const std::string file_name = with_extension(name, "con");
  std::ofstream out(file_name, std::ios::out | std::ios::trunc);
  if (!out) {
    report(format_text("backtoproject: Cannot open %s file", file_name.c_str()));
    return -9;
  }
  if (!write_connection_file(out, file_name, dim, exported, values)) {
    report(format_text("backtoproject: Cannot write %s file", file_name.c_str()));
    return -9;
  }
  // The run's name now tells that an export followed: the next run imports it.
  const std::string renamed = with_extension(name, "inp");
  if (renamed.size() < static_cast<std::size_t>(run_name_size))
    std::memcpy(name, renamed.c_str(), renamed.size() + 1);
  return 0;
}
