/*
 * Moves a network's items out to a Project as IBrevic records and brings error ellipses back.
 * Going out, ExportToItems walks the network's lists, builds a record per item or measured
 * component and gives it to a sink such as ProjectSink's. Coming back, ResultTargets indexes the
 * items by the name their records carry, ReadErrorEllipses matches the Project's records to them,
 * and ImportErrorEllipses applies the results after every type has been read. Both directions
 * depend on the same naming: a record whose name finds no target stops the import.
 */
#include "vesk/calc/ProjectExchange.h"

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brevic/IBrevicFields.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "ostrel/IProject.h"
#include "shared/ItemTypes.h"
#include "threads/allowed_cpus.h"
#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"
#include "vornserver_util/ItemFields.h"

namespace vesk {
namespace {

constexpr int exportOrder[] = {IDS_STATION,  IDS_POINT,     IDS_HEIGHT,  IDS_DISTANCE,
                               IDS_DIRECTION, IDS_DIRDIST, IDS_RELATION};
constexpr int resultTypes[] = {IDS_STATION, IDS_POINT, IDS_RELATION};

// The name an item's record carries, as the item's export writes it.
std::string NameOf(const VeskItem& item) {
  // ResultTargets asks this for stations, points and relations alone, so an observation here is a
  // relation, and both its ends must be set.
  if (!item.IsObservation()) return item.GetShortName();
  const auto& relation = static_cast<const Observation&>(item);
  return RelationName(relation.from->GetShortName(), relation.to->GetShortName());
}

std::string RecordName(IBrevic* record, int typeId) {
  // Has to give the same text as NameOf for the same item, since the lookup in included compares
  // the two; ends 1 and 2 stand in the places of from and to.
  if (typeId != IDS_RELATION) return ItemEndName(record, 0);
  return RelationName(ItemEndName(record, 1), ItemEndName(record, 2));
}

const ErrorEllipses& EllipsesOf(const VeskItem& item) {
  if (item.IsRelation()) return static_cast<const Relation&>(item).relativeEllipse;
  return static_cast<const Object&>(item).ellipses;
}

com::ComPtr<IBrevic> RecordAt(IBrevics& records, LONG index) {
  com::ComPtr<IDispatch> element;
  com::check(records.Item(index, element.put()), IID_IBrevics);
  com::ComPtr<IBrevic> record;
  // A null element and one without IBrevic both leave record null, so the single test below
  // refuses either.
  if (element) element->QueryInterface(IID_IBrevic, record.putVoid());
  if (!record) throw com::ComError(E_NOINTERFACE, IID_IBrevics);
  return record;
}

// The names of the few type ids an export files under, each looked up once.
class TypeNames {
public:
  // The reference points into names_, and a later call that adds a name may move the elements: use
  // it before asking for another type.
  const std::string& Of(int typeId) {
    for (const auto& [id, name] : names_)
      if (id == typeId) return name;
    return names_.emplace_back(typeId, ModelString(typeId)).second;
  }

private:
  std::vector<std::pair<int, std::string>> names_;
};

com::ComPtr<IBrevic> MakeRecord(int typeId, VeskItem& item, const ParameterBlock& block) {
  com::ComPtr<IBrevic> record = CreateBrevic();
  item.ExportToItem(record.get(), block, typeId);
  return record;
}

int ExportListToItems(const Network& network, const ParameterBlock& block, int typeId,
                      TypeNames& names, const ItemSink& sink) {
  const ItemList* list = network.GetListOfType(typeId);
  if (!list) return 0;
  int count = 0;
  for (VeskItem* item : *list) {
    if (!network.IsInCalculation(*item)) continue;
    if (item->IsObservation() && typeId != IDS_RELATION) {
      for (const auto& component : static_cast<Observation*>(item)->GetComponentList()) {
        const int componentType = MeasurementKindToTypeId(component->kind);
        // The temporary pointer lets go of the record when this statement ends, so a sink that
        // keeps the record must take a reference of its own.
        sink(names.Of(componentType), MakeRecord(componentType, *item, block).get());
      }
    } else {
      sink(names.Of(typeId), MakeRecord(typeId, *item, block).get());
    }
    // Counts items, not records: an observation with three components makes three sink calls and
    // adds one here.
    ++count;
  }
  return count;
}

// Asked of every record read: the key is made once.
const com::ComBSTR& EllipseKey() {
  static const com::ComBSTR key("ErrorEllipse");
  return key;
}

// The target a record matches and the ellipses it gives it.
struct RecordRead {
  const CalculationResult* target = nullptr;
  ErrorEllipses ellipses;
};

// Reads records [begin, end) into `reads`; false at the first that matches no
// target or cannot be read.
bool ReadRecords(const std::vector<com::ComPtr<IBrevic>>& records, const ResultTargets::OfType& targets,
                 std::size_t begin, std::size_t end, std::vector<RecordRead>& reads) noexcept {
  // An exception leaving a thread's function would end the process, so every failure turns into
  // false.
  try {
    for (std::size_t i = begin; i < end; ++i) {
      const auto found = targets.included.find(RecordName(records[i].get(), targets.typeId));
      com::ComPtr<IBrevic> ellipse;
      if (found == targets.included.end() ||
          FAILED(records[i]->get_subItem(EllipseKey(), ellipse.put())))
        return false;
      // Each thread writes only the elements of its own range in a vector sized beforehand, so no
      // lock is needed. The target's ellipses are copied first and ReadFromItem works on the copy,
      // which leaves the shared targets unchanged.
      reads[i] = {&found->second, found->second.ellipses};
      reads[i].ellipses.ReadFromItem(ellipse.get());
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Many records of the module's own are read on several threads, each record
// apart; matching them to their targets, in order, follows here. False when
// they are few, of another implementation (read on this thread only), or
// when any could not be read: the reading in order then tells why.
bool ReadOnThreads(IBrevics& collection, LONG count, const ResultTargets::OfType& targets,
                   const std::string& typeName, std::vector<CalculationResult>& results) {
  constexpr LONG fewest = 2048;
  const auto threads = static_cast<unsigned>(std::min(4, allowed_cpu_count()));
  if (count < fewest || threads < 2) return false;
  std::vector<com::ComPtr<IBrevic>> records;
  records.reserve(static_cast<std::size_t>(count));
  try {
    for (LONG i = 0; i < count; ++i) {
      records.push_back(RecordAt(collection, i));
      if (!com::ComPtr<IUnknown>(records.back().get()).as<IBrevicFields>()) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  std::vector<RecordRead> reads(records.size());
  // char rather than bool: vector<bool> packs its flags into shared words, and threads setting
  // neighbouring flags would race.
  std::vector<char> read(threads, 0);
  {
    // The jthreads join at the end of this block, so read and reads are complete before they are
    // looked at below.
    std::vector<std::jthread> readers;
    // Rounded up so that no record is left over. With 2050 records on 4 threads the share is 513:
    // three threads read 513 each and the last, cut off at the end of the list, reads 511.
    const std::size_t share = (records.size() + threads - 1) / threads;
    for (unsigned t = 0; t < threads; ++t)
      readers.emplace_back([&, t] {
        const std::size_t begin = std::min(records.size(), t * share);
        read[t] = ReadRecords(records, targets, begin, std::min(records.size(), begin + share), reads);
      });
  }
  // Nothing has been added to results yet, so ReadInOrder can start over after false without
  // leaving duplicates.
  if (std::find(read.begin(), read.end(), 0) != read.end()) return false;
  std::unordered_set<const CalculationResult*> matched;
  // Two records of the same name find the same target, so a repeated address means a duplicate
  // record. This throws at once, as reading in order would refuse it too.
  for (std::size_t i = 0; i < reads.size(); ++i)
    if (!matched.insert(reads[i].target).second)
      throw ResultMismatch(FormatModelString(vesk_resources::IDS_RESULT_NOT_MATCHED,
                                             {typeName, RecordName(records[i].get(), targets.typeId)}));
  for (const RecordRead& record : reads) {
    results.push_back(*record.target);
    results.back().ellipses = record.ellipses;
  }
  return true;
}

// Reads the records one by one, each matched as it is read.
void ReadInOrder(IBrevics& collection, LONG count, const ResultTargets::OfType& targets,
                 const std::string& typeName, std::vector<CalculationResult>& results) {
  std::unordered_set<const CalculationResult*> matched;
  for (LONG i = 0; i < count; ++i) {
    const com::ComPtr<IBrevic> record = RecordAt(collection, i);
    const std::string name = RecordName(record.get(), targets.typeId);
    const auto found = targets.included.find(name);
    // Refuses a name without a target as well as a second record for a target already taken.
    if (found == targets.included.end() || !matched.insert(&found->second).second)
      throw ResultMismatch(
          FormatModelString(vesk_resources::IDS_RESULT_NOT_MATCHED, {typeName, name}));
    com::ComPtr<IBrevic> ellipse;
    com::check(record->get_subItem(EllipseKey(), ellipse.put()), IID_IBrevic);
    // Starts from a copy of the target, which brings the item's id and class along, then reads the
    // record's ellipses into that copy.
    results.push_back(found->second);
    results.back().ellipses.ReadFromItem(ellipse.get());
  }
}

int ReadTypeErrorEllipses(IProject& project, const ResultTargets::OfType& targets,
                          std::vector<CalculationResult>& results) {
  const std::string typeName = ModelString(targets.typeId);
  com::ComPtr<IBrevics> records;
  com::check(project.Items(targets.typeId, records.put()), IID_IProject);
  LONG count = 0;
  if (records) com::check(records->get_Count(&count), IID_IBrevics);
  // A missing collection counts as zero records and passes only if no item is included. Equal
  // counts, together with the refusal of unknown and repeated names, mean that each included item
  // gets exactly one record: three records for three items must hit three different targets.
  if (static_cast<std::size_t>(count) != targets.includedCount)
    throw ResultMismatch(FormatModelString(
        vesk_resources::IDS_RESULT_COUNT_MISMATCH,
        {std::to_string(count), typeName, std::to_string(targets.includedCount)}));
  if (records && !ReadOnThreads(*records, count, targets, typeName, results))
    ReadInOrder(*records, count, targets, typeName, results);
  // Objects outside the calculation have no record to read; they are given results with cleared
  // ellipses and are not part of the returned count.
  for (const CalculationResult& item : targets.excluded) {
    results.push_back(item);
    results.back().ellipses.Clear();
  }
  return static_cast<int>(count);
}

}  // namespace

// The sink holds project by reference, so the Project must outlive it. The name cache belongs to
// the sink and lasts from call to call.
ItemSink ProjectSink(IProject& project) {
  // Records come by the ten thousand under a few type names, the components
  // of an observation in turn: each name is converted once.
  return [&project, names = std::vector<std::pair<std::string, com::ComBSTR>>()](
             std::string_view typeName, IBrevic* record) mutable {
    auto known = std::find_if(names.begin(), names.end(),
                              [typeName](const auto& entry) { return entry.first == typeName; });
    if (known == names.end()) known = names.insert(names.end(), {std::string(typeName), com::ComBSTR(typeName)});
    com::check(project.AddItem(known->second, record), IID_IProject);
  };
}

int ExportToItems(const Network& network, const ParameterBlock& block, int typeId,
                  const ItemSink& sink) {
  // Shared by all the lists, so a component type met in several of them is still looked up once.
  TypeNames names;
  // Type id 0 stands for all types, taken in exportOrder; another id exports just its own list.
  if (typeId != 0) return ExportListToItems(network, block, typeId, names, sink);
  int count = 0;
  for (const int type : exportOrder) count += ExportListToItems(network, block, type, names, sink);
  return count;
}

ResultTargets::ResultTargets(const Network& network, int typeId) {
  for (const int type : resultTypes) {
    if (typeId != 0 && typeId != type) continue;
    const ItemList* list = network.GetListOfType(type);
    if (!list) continue;
    // Made even when the list is empty: the type's records are then still counted, and any that
    // turn up are a mismatch.
    OfType& targets = types_.emplace_back(OfType{type, {}, 0, {}});
    for (VeskItem* item : *list) {
      const bool included = network.IsInCalculation(*item);
      // An observation outside the calculation is passed over, while an object is kept so that its
      // ellipses can be cleared.
      if (!included && !item->IsObject()) continue;
      CalculationResult target{item->GetObjectId(), &item->GetRuntimeClass(), EllipsesOf(*item)};
      if (included) {
        targets.included.emplace(NameOf(*item), target);
        // Counts items rather than distinct names, because it is compared with the number of
        // records.
        ++targets.includedCount;
      } else {
        targets.excluded.push_back(target);
      }
    }
  }
}

int ReadErrorEllipses(IProject& project, const ResultTargets& targets,
                      std::vector<CalculationResult>& results) {
  // Every record is matched before any result is given.
  std::vector<CalculationResult> read;
  int count = 0;
  for (const ResultTargets::OfType& type : targets.Types()) count += ReadTypeErrorEllipses(project, type, read);
  // A mismatch in any type throws before this line, so the caller's results are then as they were.
  results.insert(results.end(), read.begin(), read.end());
  return count;
}

int ImportErrorEllipses(Network& network, IProject& project, int typeId) {
  std::vector<CalculationResult> results;
  // The network is only read up to here; a throw leaves its items untouched.
  const int count = ReadErrorEllipses(project, ResultTargets(network, typeId), results);
  ApplyCalculationResults(network, results);
  return count;
}

}  // namespace vesk
