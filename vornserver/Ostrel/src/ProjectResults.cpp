// The run's figures as records, and the names they appear under.
#include "CProject.h"
#include "FieldMap.h"
#include "ResultRecords.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"

namespace ostrel {

HRESULT CProject::get_Results(SHORT Index, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  VariantClear(pVal);
  const result* run = project_->runresults;
  // Without results the caller gets S_FALSE and an empty VARIANT.
  if (!run) return S_FALSE;
  return com::guarded([&] {
    // The global figures are one record; the other indexes give a collection of records, which
    // stays empty for an index that none of the tests below matches.
    if (Index == FIELD_GLOBAL) {
      const auto record = CreateBrevic();
      PutGlobalFigures(record.get(), *run);
      *pVal = VariantFromObject(record.get()).detach();
      return;
    }
    const auto rows = CreateBrevics();
    // Station rows come first, then the other objects: with ntheo 2 and nobj 3 there are 5 rows,
    // and PutObjectFigures treats rows 0 and 1 as stations.
    const int objectRows = run->ntheo + run->nobj;
    const int measurementRows = run->ndist + run->ndifh + run->ndir1 + run->ndir2;
    if (Index == FIELD_ELLIPSE)
      for (int row = 0; row < objectRows; ++row)
        PutEllipseFigures(AppendNewItem(rows.get()).get(), *run, row);
    if (Index == FIELD_OBJECT)
      for (int row = 0; row < objectRows; ++row)
        PutObjectFigures(AppendNewItem(rows.get()).get(), *run, row);
    if (Index == FIELD_MEASUREMENT)
      for (int row = 0; row < measurementRows; ++row)
        PutMeasurementFigures(AppendNewItem(rows.get()).get(), *run, row);
    *pVal = VariantFromObject(rows.get()).detach();
  });
}

HRESULT CProject::Fields(SHORT Index, BSTR* pVal) {
  if (!pVal) return E_POINTER;
  return com::guarded([&] { *pVal = com::ComBSTR(FieldNames(Index)).detach(); });
}

}  // namespace ostrel
