// The import of a connected network: the points and cofactors an earlier run
// exported become weighted approximate coordinates of this run.

#include <fstream>
#include <new>

#include "project/listing.h"
#include "vorn/connection_file.h"
#include "vorn/vorn.h"

void vorn::fill_connect() {
  auto disable = [&] {
    icon = 0;
    nweighted -= dim * nimport;
    report("=>disable connected computation");
  };
  std::ifstream file(pproject->confile);
  if (!file) {
    report(format_text("fill_vorn: Cannot open %s file", pproject->confile));
    disable();
    return;
  }

  connection_import imported;
  try {
    std::vector<std::string> names;
    for (int j = 0; j < nimport; ++j) names.emplace_back(points[lcon[j]].name);
    imported = read_connection_file(file, names, dim);
  } catch (const std::bad_alloc&) {
    imported.code = connection_no_memory;
  }
  if (imported.code != connection_accepted) {
    if (imported.line > 0)
      listing_printf(listing, "fill_connect: %s refused at line %d\n", pproject->confile,
                     imported.line);
    if (imported.code == connection_singular)
      report(format_text("fill_connect: the covariance in %s is not positive definite or too "
                         "ill-conditioned",
                         pproject->confile));
    report(format_text("fill_connect: Incompatibilities with %d code", imported.code));
    disable();
    if (debug) listing_printf(listing, "\nWarning disable connected computation\n\n");
    return;
  }

  // The file's order becomes the order of the import list and of its weights.
  const std::vector<int> row_order(lcon, lcon + nimport);
  for (int line = 0; line < nimport; ++line) {
    const int point = row_order[static_cast<std::size_t>(imported.order[line])];
    lcon[line] = point;
    // The earth models take the translation off later with every other point.
    for (int k = 0; k < 3; ++k)
      points[point].xpt[k] = imported.coordinates[line][k] - (typ == 0 ? x0[k] : 0.0);
  }
  std::copy(imported.weights.begin(), imported.weights.end(), Qcon);
}
