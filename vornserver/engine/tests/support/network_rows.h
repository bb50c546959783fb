#pragma once

#include "project/project.h"

namespace engine_test {

// Row fillers for small fixture networks: a used point with known coordinates
// and every status 1 (free unknown), an observation of the given type code.
void station(project& run, int i, const char* name, double x1, double x2, double x3);
void target(project& run, int i, const char* name, double x1, double x2, double x3);
void observation(edit_mes& row, int sel, const char* source, const char* target, double real,
                 double std = 0.001, int epoch = 0);

}  // namespace engine_test
