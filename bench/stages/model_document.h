#pragma once

// The model benchmark's network as a document file, for the benchmarks of a
// view: the program writes the file, then runs itself again on it, and the
// process that measures opens it before its first operation, as a user opens
// a document and then turns to the view.

#include <functional>

#include "stages/path_timing.h"

namespace vesk {
class CVeskDoc;
}

namespace vesk_bench {

// Parses the command line (default `points`), writes the document and runs
// the measuring process, which opens it into a document of its own (current,
// under an offscreen QApplication unless a platform is chosen) and hands it
// to `measure`. Returns the program's exit code.
int run_on_model_document(int argc, char** argv, int points,
                          const std::function<int(const path_options&, vesk::CVeskDoc&)>& measure);

}  // namespace vesk_bench
