/*
 * Copies the figures of a run from the engine's structures into records, one row for each call.
 * The engine keeps a separate array for each row figure, so a row index picks one element from
 * each of them; callers must keep it within the run's counts. Scalars go through the same helpers
 * by passing their address with index 0. Ellipses of object rows and relation rows share
 * putEllipse, and the remaining functions write field by field.
 */
#include "ResultRecords.h"

#include <array>

#include "RecordKeys.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/FieldAccess.h"
#include "data_util/FieldBatch.h"

namespace ostrel {

namespace {

// Every adjusted object gets these twelve fields: their keys are made once.
const std::array<RecordKey, 12> ellipseKeys{
    RecordKey(u"Major12"), RecordKey(u"Minor12"), RecordKey(u"Phi12"), RecordKey(u"Major13"),
    RecordKey(u"Minor13"), RecordKey(u"Phi13"),   RecordKey(u"Major23"), RecordKey(u"Minor23"),
    RecordKey(u"Phi23"),   RecordKey(u"sx1"),     RecordKey(u"sx2"),     RecordKey(u"sx3")};

// Position k ties a figure to its key, so both callers must list their figures in the order of
// ellipseKeys; a swap would compile and store values under wrong names.
void putEllipse(IBrevic* record, const std::array<const double*, 12>& figures, int row) {
  FieldBatch fields(record);
  // A null array means the run has no such figure, and its key is left out of the record rather
  // than stored as 0.
  for (std::size_t k = 0; k < figures.size(); ++k)
    if (figures[k] != nullptr) fields.add(ellipseKeys[k].bstr(), com::ComVariant(figures[k][row]));
  fields.store();
}

}  // namespace

void PutGlobalFigures(IBrevic* record, const result& run) {
  PutFieldLongAt(record, "dof", &run.dof, 0);
  const std::pair<const char*, double> sigmas[] = {
      {"s0", run.s0},         {"s0post", run.s0post},         {"s0dist", run.s0dist},
      {"s0postdist", run.s0postdist}, {"s0difh", run.s0difh}, {"s0postdifh", run.s0postdifh},
      {"s0dir1", run.s0dir1}, {"s0postdir1", run.s0postdir1}, {"s0dir2", run.s0dir2},
      {"s0postdir2", run.s0postdir2},
  };
  for (const auto& [name, value] : sigmas) PutFieldDouble(record, name, value);
  // Holds addresses because PutFieldLongAt takes an array and an index; each count is read as
  // element 0.
  const std::pair<const char*, const int*> counts[] = {
      {"nobj", &run.nobj},   {"ntheo", &run.ntheo}, {"ndist", &run.ndist},
      {"ndifh", &run.ndifh}, {"ndir1", &run.ndir1}, {"ndir2", &run.ndir2},
  };
  for (const auto& [name, value] : counts) PutFieldLongAt(record, name, value, 0);
}

void PutEllipseFigures(IBrevic* record, const result& run, int row) {
  putEllipse(record,
             {run.Major12, run.Minor12, run.Phi12, run.Major13, run.Minor13, run.Phi13,
              run.Major23, run.Minor23, run.Phi23, run.sx1, run.sx2, run.sx3},
             row);
}

void PutRelationEllipse(IBrevic* record, const edit_rel& row) {
  // A relation row holds single values, so their addresses act as arrays of length one and the row
  // passed is 0. None of them is null, so all twelve fields are written.
  putEllipse(record,
             {&row.Major12, &row.Minor12, &row.Phi12, &row.Major13, &row.Minor13, &row.Phi13,
              &row.Major23, &row.Minor23, &row.Phi23, &row.sx1, &row.sx2, &row.sx3},
             0);
}

void PutObjectFigures(IBrevic* record, const result& run, int row) {
  for (const auto& [name, values] : {std::pair{"typ", run.typ}, {"i1", run.i1}, {"i2", run.i2},
                                     {"i3", run.i3}})
    PutFieldLongAt(record, name, values, row);
  // Marks the figures to skip for rows that are not stations.
  struct Figure {
    const char* name;
    const double* values;
    bool stationOnly;
  };
  const Figure figures[] = {
      {"x1", run.x1, false},   {"x2", run.x2, false},   {"x3", run.x3, false},
      {"sx1", run.sx1, false}, {"sx2", run.sx2, false}, {"sx3", run.sx3, false},
      {"r1", run.r1, true},    {"r2", run.r2, true},    {"r3", run.r3, true},
      {"sr1", run.sr1, true},  {"sr2", run.sr2, true},  {"sr3", run.sr3, true},
      {"x01", run.x01, false}, {"x02", run.x02, false}, {"x03", run.x03, false},
  };
  // Rotations exist for station rows only.
  const bool station = row < run.ntheo;
  // With ntheo 2, rows 0 and 1 go through all fifteen figures, while row 2 skips r1 to r3 and sr1
  // to sr3 and goes through nine.
  for (const Figure& figure : figures)
    if (station || !figure.stationOnly) PutFieldDoubleAt(record, figure.name, figure.values, row);
}

// The row runs on across the measurement kinds, as get_Results counts distances, height
// differences and both direction counts in one sum: with counts 3, 1, 2 and 0 the valid rows are 0
// to 5.
void PutMeasurementFigures(IBrevic* record, const result& run, int row) {
  PutFieldLongAt(record, "selmes", run.selmes, row);
  PutFieldDoubleAt(record, "rmes", run.rmes, row);
  PutFieldDoubleAt(record, "srmes", run.srmes, row);
}

}  // namespace ostrel
