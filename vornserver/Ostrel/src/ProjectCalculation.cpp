// The engine run and the error ellipses written back into the records.
#include <memory>

#include "CProject.h"
#include "DetailsWindow.h"
#include "ResultRecords.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "vorn/vorn.h"

namespace ostrel {

namespace {

constexpr int codeNoEngine = -99;
constexpr int codeEngineFailure = -999;
// What Calculate and CheckInput report when the rows could not be allocated.
constexpr SHORT codeNoRows = -1;

bool isSolverMode(int mode) { return mode >= 0 && mode <= 2; }

}  // namespace

// The engine's code of one run on `run`: the start stage, then the solver of
// `mode`. The run results are written into the project before the engine goes.
int CProject::RunVorn(int mode, project& run) {
  try {
    std::unique_ptr<vorn> engine;
    try {
      engine = std::make_unique<vorn>(&run);
    } catch (const std::bad_alloc&) {
      return codeNoEngine;
    }
    int code = engine->vornstart();
    if (code >= 0 && isSolverMode(mode))
      code = mode == 0 ? engine->vornjordan() : mode == 1 ? engine->vornL1() : engine->vornL2();
    // A successful run whose results could not be written back did not succeed.
    const int written = engine->backtoproject();
    if (code == 0 && isSolverMode(mode)) code = written;
    return code;
  } catch (...) {
    return codeEngineFailure;
  }
}

HRESULT CProject::Calculate(SHORT mode, SHORT* retVal) {
  if (!retVal) return E_POINTER;
  return com::guarded([&]() -> HRESULT {
    *retVal = codeNoRows;
    if (moveAll() != 0) return S_FALSE;
    const int code = RunVorn(mode, *project_);
    showInDetails(project_.get());
    *retVal = static_cast<SHORT>(code);
    // A mode that only starts the engine adjusted nothing: no ellipses to write.
    if (code == 0 && isSolverMode(mode)) writeBack();
    return S_OK;
  });
}

void CProject::writeBack() {
  const result* run = project_->runresults;
  if (!run) return;
  const LONG stations = countOf(0), points = countOf(1);
  // Station rows come first; each row's typ names its record (a station
  // index, or the used-station count plus a point index), so unused records
  // shift nothing.
  for (int row = 0; row < run->ntheo + run->nobj; ++row) {
    const bool station = row < run->ntheo;
    const LONG index = station ? run->typ[row] : run->typ[row] - run->ntheo;
    if (index < 0 || index >= (station ? stations : points)) continue;
    const auto ellipse = NewChildItem(recordAt(station ? 0 : 1, index).get(), "ErrorEllipse");
    PutEllipseFigures(ellipse.get(), *run, row);
  }
  const LONG relations = countOf(7);
  for (LONG j = 0; j < relations && j < project_->n_rel; ++j) {
    const auto ellipse = NewChildItem(recordAt(7, j).get(), "ErrorEllipse");
    PutRelationEllipse(ellipse.get(), project_->edit_rel[j]);
  }
}

HRESULT CProject::CheckInput(SHORT* retVal) {
  if (!retVal) return E_POINTER;
  return com::guarded([&]() -> HRESULT {
    *retVal = codeNoRows;
    if (moveAll() != 0) return S_FALSE;
    project_->check_edit();
    *retVal = 0;
    return S_OK;
  });
}

}  // namespace ostrel
