#pragma once

#include "brevic/IBrevic.h"
#include "project/project.h"

namespace ostrel {

// Figures of a run written into records under their field-map names. A figure
// whose array the run did not produce is left out; failing record calls throw
// com::ComError.

// The global statistics of the run.
void PutGlobalFigures(IBrevic* record, const result& run);
// The ellipses and sigmas of object row `row`.
void PutEllipseFigures(IBrevic* record, const result& run, int row);
// The ellipses and sigmas the engine wrote into a relation row.
void PutRelationEllipse(IBrevic* record, const edit_rel& row);
// Status, coordinates and sigmas of object row `row`; rotations for stations.
void PutObjectFigures(IBrevic* record, const result& run, int row);
// Row index, residual and its sigma of measurement row `row`.
void PutMeasurementFigures(IBrevic* record, const result& run, int row);

}  // namespace ostrel
