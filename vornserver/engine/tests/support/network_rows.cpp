/*
 * Writes single rows into project arrays that must already be large enough for the given index.
 * Stations and targets share fill_point, and stations then get their rotation statuses as well.
 * Callers that want a fixed value change the status after the call, since each call sets them all
 * to 1.
 */
#include "network_rows.h"

#include "engine_fixture.h"

namespace engine_test {

namespace {

// Fields stations and targets share.
template <class Row>
void fill_point(Row& row, const char* name, double x1, double x2, double x3) {
  set_name(row.name, name);
  row.sel = 1;
  row.X1 = x1;
  row.X2 = x2;
  row.X3 = x3;
  row.d1 = row.d2 = row.d3 = 1;
}

}  // namespace

void station(project& run, int i, const char* name, double x1, double x2, double x3) {
  struct edit_sta& row = run.edit_sta[i];
  fill_point(row, name, x1, x2, x3);
  row.d1rot = row.d2rot = row.d3rot = 1;
}

void target(project& run, int i, const char* name, double x1, double x2, double x3) {
  fill_point(run.edit_tar[i], name, x1, x2, x3);
}

void observation(edit_mes& row, int sel, const char* source, const char* target, double real,
                 double std, int epoch) {
  // In an observation row sel carries the type code, while in a point row it is just 1.
  row.sel = sel;
  set_name(row.source, source);
  set_name(row.target, target);
  row.real = real;
  row.std = std;
  row.epoch = epoch;
}

}  // namespace engine_test
