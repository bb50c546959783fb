// Moving the records of the type collections into the engine project's rows.
#include <map>
#include <string>

#include "CProject.h"
#include "ItemRows.h"
#include "RecordChecks.h"
#include "RecordValues.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"
#include "ostrel_resources_strings.h"
#include "project/names.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "vornserver_util/ItemFields.h"

namespace ostrel {

namespace {

constexpr const char* baseRunName = "Vorn";
constexpr int stationType = 0, pointType = 1, distanceType = 2, horizontalType = 3,
              verticalType = 4, heightType = 5, unnamedType = 6, relationType = 7;

int defaultSel(int type) {
  switch (type) {
    case horizontalType: return obs_horizontal_direction;
    case verticalType: return obs_zenith_angle;
    case heightType: return obs_height_difference;
    default: return obs_distance;
  }
}

std::string typeName(int type) { return LoadResString(StringIdFromTypeIndex(type)); }

std::string recordLabel(int type, LONG index) {
  return "DoInput: " + typeName(type) + " " + std::to_string(index);
}

}  // namespace

LONG CProject::countOf(int type) {
  LONG count = 0;
  com::check(collection(type).get_Count(&count), IID_IBrevics);
  return count;
}

com::ComPtr<IBrevic> CProject::recordAt(int type, LONG index) {
  com::ComPtr<IDispatch> element;
  com::check(collection(type).Item(index, element.put()), IID_IBrevics);
  auto record = element.as<IBrevic>();
  if (!record) throw com::ComError(E_NOINTERFACE, IID_IBrevic);
  return record;
}

HRESULT CProject::DoInput(VARIANT sType, VARIANT Index) {
  return com::guarded([&]() -> HRESULT {
    const int id = CollectionStringIdFromName(VariantToString(sType, ""));
    const LONG index = VariantToInt(Index, -1);
    if (id == 0) return moveAll() == 0 ? S_OK : S_FALSE;
    const int type = TypeIndexFromStringId(id);
    if (type == stationType || type == pointType) refuseMergedNames();
    if (index < 0) {
      checkType(type);
      moveType(type);
    } else {
      if (index < countOf(type)) checkRecord(type, index);
      moveRecord(type, index);
    }
    return S_OK;
  });
}

int CProject::moveAll() {
  refuseMergedNames();
  // Every record is checked before the project is replaced: a refused input
  // leaves it as it was.
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) checkType(type);
  if (project_->n_sta + project_->n_tar >= 1) NewProject();
  if (!put_name(project_->name, runName(), &feedback_, "DoInput: run name")) return -3;
  const int code = project_->projectalloc(
      countOf(stationType), countOf(pointType), countOf(distanceType), countOf(heightType),
      countOf(horizontalType), countOf(verticalType), countOf(unnamedType),
      countOf(relationType), 0, 0);
  if (code != 0) return code;
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type)
    if (type != unnamedType) moveType(type);
  return 0;
}

void CProject::checkType(int type) {
  if (type == unnamedType) return;
  const LONG count = countOf(type);
  for (LONG index = 0; index < count; ++index) checkRecord(type, index);
}

void CProject::checkRecord(int type, LONG index) {
  const FieldSnapshot fields(recordAt(type, index).get());
  try {
    CheckRecordValues(type, fields);
  } catch (const com::ComError& failure) {
    RethrowAbout(recordLabel(type, index) + " '" + fields.identity() + "'", failure);
  }
}

void CProject::moveType(int type) {
  const LONG count = countOf(type);
  for (LONG index = 0; index < count; ++index) moveRecord(type, index);
}

void CProject::moveRecord(int type, LONG index) {
  project& run = *project_;
  const RowSettings settings{weights_.stationLocApx, weights_.stationRotApx, run.dim, &feedback_};
  const auto fits = [&](int rows) { return index < rows && index < countOf(type); };
  const auto at = static_cast<std::size_t>(index);
  switch (type) {
    case stationType:
      if (fits(run.n_sta))
        FillStation(run.edit_sta[at], recordAt(type, index).get(), settings, recordLabel(type, index));
      break;
    case pointType:
      if (fits(run.n_tar))
        FillPoint(run.edit_tar[at], recordAt(type, index).get(), settings, recordLabel(type, index));
      break;
    case relationType:
      if (fits(run.n_rel))
        FillRelation(run.edit_rel[at], recordAt(type, index).get(), settings,
                     recordLabel(type, index));
      break;
    case unnamedType:
      break;
    default: {
      const auto [rows, count] = measurementRows(type);
      if (fits(count))
        FillMeasurement(rows[at], recordAt(type, index).get(), defaultSel(type), settings,
                        recordLabel(type, index));
    }
  }
}

std::pair<edit_mes*, int> CProject::measurementRows(int type) const {
  const project& run = *project_;
  switch (type) {
    case distanceType: return {run.edit_dist, run.n_dist};
    case horizontalType: return {run.edit_dir1, run.n_dir1};
    case verticalType: return {run.edit_dir2, run.n_dir2};
    default: return {run.edit_difh, run.n_difh};
  }
}

// Two different names that become one engine name would make two stations or
// points one: the input is refused before any row changes.
void CProject::refuseMergedNames() {
  struct Holder {
    std::string name;
    std::string label;
  };
  std::map<std::string, Holder, std::less<>> engineNames;
  std::string refusal;
  for (int type : {stationType, pointType}) {
    const LONG count = countOf(type);
    for (LONG index = 0; index < count; ++index) {
      const auto name = TextValue(recordAt(type, index).get(), "name");
      if (!name) continue;
      const std::string label = typeName(type) + " " + std::to_string(index);
      const std::string cut(CutName(*name));
      const auto [held, added] = engineNames.try_emplace(cut, Holder{*name, label});
      if (added || held->second.name == *name) continue;
      CStdString line;
      line.Format(ostrel_resources::IDS_NAMES_MERGED, held->second.label.c_str(),
                  held->second.name.c_str(), label.c_str(), name->c_str(), cut.c_str());
      feedback_.feedback(line.c_str());
      if (refusal.empty()) refusal = line;
    }
  }
  if (!refusal.empty()) throw com::ComError(E_INVALIDARG, IID_IProject, refusal);
}

std::string CProject::runName() const {
  return folder_.empty() ? std::string(baseRunName) : folder_ + "/" + baseRunName;
}

}  // namespace ostrel
