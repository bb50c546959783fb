// Moving the records of the type collections into the engine project's rows.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "CProject.h"
#include "ItemRows.h"
#include "RecordChecks.h"
#include "RecordValues.h"
#include "brevic/IBrevicFields.h"
#include "com/error.h"
#include "data_util/VariantHelpers.h"
#include "ostrel_resources_strings.h"
#include "project/names.h"
#include "shared/ItemTypes.h"
#include "shared/util_resource.h"
#include "vornserver_util/ItemFields.h"
#include "vorn/engine_threads.h"
#include "vorn/thread_pool.h"

namespace ostrel {

namespace {

constexpr const char* baseRunName = "Vorn";
// These are collection indexes, used beside those that TypeIndexFromStringId returns, so a changed
// value would send records to the wrong rows.
constexpr int stationType = 0, pointType = 1, distanceType = 2, horizontalType = 3,
              verticalType = 4, heightType = 5, unnamedType = 6, relationType = 7;

// Distances, and any type without a case of its own, fall to obs_distance.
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

// Never returns null: an element without IBrevic throws E_NOINTERFACE, so callers use the record
// unchecked.
com::ComPtr<IBrevic> CProject::recordAt(int type, LONG index) {
  com::ComPtr<IDispatch> element;
  com::check(collection(type).Item(index, element.put()), IID_IBrevics);
  auto record = element.as<IBrevic>();
  if (!record) throw com::ComError(E_NOINTERFACE, IID_IBrevic);
  return record;
}

// A type name with id 0 moves all collections into a new project; a known type writes straight
// into the present one. A negative index, such as the -1 fallback, means the whole type. With 5
// records, index 4 moves the last one, while index 5 moves nothing and still returns S_OK.
HRESULT CProject::DoInput(VARIANT sType, VARIANT Index) {
  return com::guarded([&]() -> HRESULT {
    const int id = CollectionStringIdFromName(VariantToString(sType, ""));
    const LONG index = VariantToInt(Index, -1);
    if (id == 0) return moveAll() == 0 ? S_OK : S_FALSE;
    const int type = TypeIndexFromStringId(id);
    // Both collections are compared even when one record is moved, since a station's name can
    // clash with a point's.
    if (type == stationType || type == pointType)
      refuseMergedNames(readType(stationType), readType(pointType));
    if (index < 0) {
      const TypeRecords records = readType(type);
      // The whole type is checked before its first row is written, so a record refused here leaves
      // the rows untouched.
      checkType(type, records);
      moveType(*project_, type, records);
    } else if (index < countOf(type)) {
      const auto record = recordAt(type, index);
      const EngineFields fields(type, record.get());
      checkRecord(type, index, fields, record.get());
      moveRecord(*project_, type, index, fields, &feedback_);
    }
    return S_OK;
  });
}

// Returns 0 on success, -3 when put_name turns the run name down, or projectalloc's code; refused
// records and merged names throw instead.
int CProject::moveAll() {
  std::array<TypeRecords, TYPE_COLLECTION_COUNT> records;
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type)
    records[static_cast<std::size_t>(type)] = readType(type);
  refuseMergedNames(records[stationType], records[pointType]);
  // The rows are filled in a new project, each record checked as it is moved:
  // a refused input leaves the Project's as it was.
  std::unique_ptr<project> fresh = freshProject();
  if (!put_name(fresh->name, runName(), &feedback_, "DoInput: run name")) {
    // Unlike a thrown refusal, this failure still replaces the Project's engine project, with one
    // on which projectalloc was not called.
    install(std::move(fresh));
    return -3;
  }
  const auto rows = [&records](int type) { return static_cast<int>(records[static_cast<std::size_t>(type)].size()); };
  // The arguments do not follow the type indexes: heights (5) come before horizontals (3) and
  // verticals (4). The unnamed count is asked of its collection because readType leaves that list
  // empty.
  const int code = fresh->projectalloc(rows(stationType), rows(pointType), rows(distanceType),
                                       rows(heightType), rows(horizontalType), rows(verticalType),
                                       static_cast<int>(countOf(unnamedType)), rows(relationType), 0, 0);
  if (code == 0) moveRecords(*fresh, records);
  // Ownership passes to the Project only after the move, and also when the allocation failed;
  // callers learn of that from the code.
  install(std::move(fresh));
  return code;
}

void CProject::moveRecords(project& run, const std::array<TypeRecords, TYPE_COLLECTION_COUNT>& records) {
  // The index serves as both record position and row number, and end is exclusive, so separate
  // runs write separate rows.
  const auto move = [&](const RecordRun& part, Feedback* feedback) {
    const TypeRecords& typeRecords = records[static_cast<std::size_t>(part.type)];
    for (std::size_t index = part.begin; index < part.end; ++index) {
      IBrevic* const record = typeRecords[index].get();
      const EngineFields fields(part.type, record);
      checkRecord(part.type, static_cast<LONG>(index), fields, record);
      moveRecord(run, part.type, static_cast<LONG>(index), fields, feedback);
    }
  };
  // Each record has rows of its own, so a large input is moved on the
  // engine's threads, quietly. A refusal there stops it, and the move is made
  // again in order on this thread, which refuses the first refused record
  // with its feedback line, as one thread does.
  if (const std::vector<RecordRun> parts = sharedRuns(records); !parts.empty()) {
    try {
      thread_pool threads(engine_threads());
      // The null feedback keeps the threads from reporting lines that the ordered pass would
      // report again.
      threads.run(static_cast<int>(parts.size()),
                  [&](int i) { move(parts[static_cast<std::size_t>(i)], nullptr); });
      return;
    } catch (...) {
    }
  }
  // Reached for small inputs and after any exception above. Rows that the threads already filled
  // are simply written again from the same records.
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type)
    move({type, 0, records[static_cast<std::size_t>(type)].size()}, &feedback_);
}

// An empty result tells moveRecords to work on the calling thread. Sharing needs at least 4 * 1024
// = 4096 records in total and two engine threads.
std::vector<CProject::RecordRun> CProject::sharedRuns(
    const std::array<TypeRecords, TYPE_COLLECTION_COUNT>& records) {
  constexpr std::size_t runLength = 1024;
  std::vector<RecordRun> runs;
  std::size_t total = 0;
  for (const TypeRecords& typeRecords : records) total += typeRecords.size();
  if (total < 4 * runLength || engine_threads() < 2) return runs;
  for (int type = 0; type < TYPE_COLLECTION_COUNT; ++type) {
    const TypeRecords& typeRecords = records[static_cast<std::size_t>(type)];
    // One such record in any type drops the runs already collected, so the whole input goes in
    // order.
    for (const com::ComPtr<IBrevic>& record : typeRecords)
      // Records of other implementations are read on this thread only.
      if (!com::ComPtr<IUnknown>(record.get()).as<IBrevicFields>()) return {};
    // A run never spans two types. 5000 records of one type give five runs: four of 1024 and a
    // last one from 4096 to 5000.
    for (std::size_t begin = 0; begin < typeRecords.size(); begin += runLength)
      runs.push_back({type, begin, std::min(typeRecords.size(), begin + runLength)});
  }
  return runs;
}

// Keeps collection order, so a position in the list is also the record's index and its row.
CProject::TypeRecords CProject::readType(int type) {
  TypeRecords records;
  // The engine takes nothing from the extra collection.
  if (type == unnamedType) return records;
  const LONG count = countOf(type);
  records.reserve(static_cast<std::size_t>(count));
  for (LONG index = 0; index < count; ++index) records.push_back(recordAt(type, index));
  return records;
}

void CProject::checkType(int type, const TypeRecords& records) {
  for (std::size_t index = 0; index < records.size(); ++index)
    checkRecord(type, static_cast<LONG>(index), EngineFields(type, records[index].get()),
                records[index].get());
}

// A failed check is thrown again with the record's label and identity in front; exceptions other
// than ComError pass unchanged.
void CProject::checkRecord(int type, LONG index, const EngineFields& fields, IBrevic* record) {
  try {
    CheckRecordValues(fields, record);
  } catch (const com::ComError& failure) {
    RethrowAbout(recordLabel(type, index) + " '" + IdentityOf(record) + "'", failure);
  }
}

void CProject::moveType(project& run, int type, const TypeRecords& records) {
  for (std::size_t index = 0; index < records.size(); ++index)
    moveRecord(run, type, static_cast<LONG>(index), EngineFields(type, records[index].get()), &feedback_);
}

// The index must not be negative. One at or past the row count is skipped silently: with n_sta at
// 4, station 4 has no row, as when it was added after the last projectalloc.
void CProject::moveRecord(project& run, int type, LONG index, const EngineFields& record,
                          Feedback* feedback) {
  const RowSettings settings{weights_.stationLocApx, weights_.stationRotApx, run.dim, feedback};
  // Passed as a callable, so the label text is built only if a fill asks for it.
  const RecordPlace where = [type, index] { return recordLabel(type, index); };
  const auto at = static_cast<std::size_t>(index);
  switch (type) {
    case stationType:
      if (index < run.n_sta) FillStation(run.edit_sta[at], record, settings, where);
      break;
    case pointType:
      if (index < run.n_tar) FillPoint(run.edit_tar[at], record, settings, where);
      break;
    case relationType:
      if (index < run.n_rel) FillRelation(run.edit_rel[at], record, settings, where);
      break;
    case unnamedType:
      break;
    default: {
      const auto [rows, count] = measurementRows(run, type);
      if (index < count) FillMeasurement(rows[at], record, defaultSel(type), settings, where);
    }
  }
}

// Pairs each row array with its own count so the bound check cannot use another type's. The
// default stands for heights, as moveRecord handles the other types itself. The rows stay the
// project's.
std::pair<edit_mes*, int> CProject::measurementRows(const project& run, int type) {
  switch (type) {
    case distanceType: return {run.edit_dist, run.n_dist};
    case horizontalType: return {run.edit_dir1, run.n_dir1};
    case verticalType: return {run.edit_dir2, run.n_dir2};
    default: return {run.edit_difh, run.n_difh};
  }
}

// Two different names that become one engine name would make two stations or
// points one: the input is refused before any row changes.
void CProject::refuseMergedNames(const TypeRecords& stations, const TypeRecords& points) {
  struct Holder {
    std::string name;
    int type;
    std::size_t index;
  };
  const auto label = [](int type, std::size_t index) {
    return typeName(type) + " " + std::to_string(index);
  };
  // Keyed by the cut name and shared by stations and points, so clashes between the two are found
  // as well.
  std::map<std::string, Holder, std::less<>> engineNames;
  std::string refusal;
  for (const int type : {stationType, pointType}) {
    const TypeRecords& records = type == stationType ? stations : points;
    for (std::size_t index = 0; index < records.size(); ++index) {
      const auto name = TextValue(FieldOf(records[index].get(), keys::name));
      if (!name) continue;
      const std::string cut(CutName(*name));
      // try_emplace keeps the first holder, so later clashes are all reported against that one.
      const auto [held, added] = engineNames.try_emplace(cut, Holder{*name, type, index});
      // The same full name twice is no merge and passes. If "North1" and "North2" were both cut to
      // "North", the second would be reported.
      if (added || held->second.name == *name) continue;
      const Holder& first = held->second;
      CStdString line;
      line.Format(ostrel_resources::IDS_NAMES_MERGED, label(first.type, first.index).c_str(),
                  first.name.c_str(), label(type, index).c_str(), name->c_str(), cut.c_str());
      feedback_.feedback(line.c_str());
      // Each clash gets a feedback line, but the exception carries just the first. Three different
      // names with one cut give two lines, both naming the first holder.
      if (refusal.empty()) refusal = line;
    }
  }
  // Thrown after the full scan, so the user sees all clashes at once.
  if (!refusal.empty()) throw com::ComError(E_INVALIDARG, IID_IProject, refusal);
}

// An empty folder gives plain "Vorn"; a folder "jobs" gives "jobs/Vorn".
std::string CProject::runName() const {
  return folder_.empty() ? std::string(baseRunName) : folder_ + "/" + baseRunName;
}

}  // namespace ostrel
