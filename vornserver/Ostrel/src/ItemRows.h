#pragma once

#include <functional>
#include <string>

#include "EngineFields.h"
#include "project/project.h"

namespace ostrel {

// What the rows take from the Project besides the records.
struct RowSettings {
  double stationLocApx = 0.0;  // a-priori sigma of a weighted coordinate
  double stationRotApx = 0.0;  // ... and of a weighted rotation
  int dim = 3;
  Feedback* feedback = nullptr;  // hears why a name was refused
};

// The record's place in the Project, for messages; asked for only when a
// message is made.
using RecordPlace = std::function<std::string()>;

// Clear a row and fill it from a record's fields. A value that does not
// convert to its field's type counts as absent; a name that does not fit its
// field throws com::ComError (after a feedback line that names the record's
// place and the key).
void FillStation(edit_sta& row, const EngineFields& record, const RowSettings& settings,
                 const RecordPlace& where);
void FillPoint(edit_tar& row, const EngineFields& record, const RowSettings& settings,
               const RecordPlace& where);
void FillMeasurement(edit_mes& row, const EngineFields& record, int defaultSel,
                     const RowSettings& settings, const RecordPlace& where);
void FillRelation(edit_rel& row, const EngineFields& record, const RowSettings& settings,
                  const RecordPlace& where);

}  // namespace ostrel
