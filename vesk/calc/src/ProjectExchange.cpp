#include "vesk/calc/ProjectExchange.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "ostrel/IProject.h"
#include "shared/ItemTypes.h"
#include "vesk/model/ApplicationResources.h"
#include "vesk/model/ErrorEllipses.h"
#include "vesk/model/Network.h"
#include "vesk/model/Object.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk_resources_strings.h"
#include "vornserver_util/ItemFields.h"

namespace vesk {
namespace {

constexpr int exportOrder[] = {IDS_STATION,  IDS_POINT,     IDS_HEIGHT,  IDS_DISTANCE,
                               IDS_DIRECTION, IDS_DIRDIST, IDS_RELATION};
constexpr int resultTypes[] = {IDS_STATION, IDS_POINT, IDS_RELATION};

// The name an item's record carries, as the item's export writes it.
std::string NameOf(const VeskItem& item) {
  if (!item.IsObservation()) return item.GetShortName();
  const auto& relation = static_cast<const Observation&>(item);
  return RelationName(relation.from->GetShortName(), relation.to->GetShortName());
}

std::string RecordName(IBrevic* record, int typeId) {
  if (typeId != IDS_RELATION) return ItemEndName(record, 0);
  return RelationName(ItemEndName(record, 1), ItemEndName(record, 2));
}

ErrorEllipses& EllipsesOf(VeskItem& item) {
  if (item.IsRelation()) return static_cast<Relation&>(item).relativeEllipse;
  return static_cast<Object&>(item).ellipses;
}

com::ComPtr<IBrevic> RecordAt(IBrevics& records, LONG index) {
  com::ComPtr<IDispatch> element;
  com::check(records.Item(index, element.put()), IID_IBrevics);
  com::ComPtr<IBrevic> record;
  if (element) element->QueryInterface(IID_IBrevic, record.putVoid());
  if (!record) throw com::ComError(E_NOINTERFACE, IID_IBrevics);
  return record;
}

// The names of the few type ids an export files under, each looked up once.
class TypeNames {
public:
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
        sink(names.Of(componentType), MakeRecord(componentType, *item, block).get());
      }
    } else {
      sink(names.Of(typeId), MakeRecord(typeId, *item, block).get());
    }
    ++count;
  }
  return count;
}

int ImportListErrorEllipses(Network& network, IProject& project, int typeId) {
  const ItemList* list = network.GetListOfType(typeId);
  if (!list) return 0;
  std::vector<VeskItem*> excluded;
  std::unordered_map<std::string, VeskItem*> included;
  std::size_t includedCount = 0;
  for (VeskItem* item : *list) {
    if (network.IsInCalculation(*item)) {
      included.emplace(NameOf(*item), item);
      ++includedCount;
    } else if (item->IsObject()) {
      excluded.push_back(item);
    }
  }
  const std::string typeName = ModelString(typeId);
  com::ComPtr<IBrevics> records;
  com::check(project.Items(typeId, records.put()), IID_IProject);
  LONG count = 0;
  if (records) com::check(records->get_Count(&count), IID_IBrevics);
  if (static_cast<std::size_t>(count) != includedCount)
    throw ResultMismatch(FormatModelString(
        vesk_resources::IDS_RESULT_COUNT_MISMATCH,
        {std::to_string(count), typeName, std::to_string(includedCount)}));

  // Every record is matched before any item changes.
  std::vector<std::pair<VeskItem*, com::ComPtr<IBrevic>>> matches;
  for (LONG i = 0; i < count; ++i) {
    const com::ComPtr<IBrevic> record = RecordAt(*records, i);
    const std::string name = RecordName(record.get(), typeId);
    const auto found = included.find(name);
    if (found == included.end())
      throw ResultMismatch(
          FormatModelString(vesk_resources::IDS_RESULT_NOT_MATCHED, {typeName, name}));
    com::ComPtr<IBrevic> ellipse;
    com::check(record->get_subItem(com::ComBSTR("ErrorEllipse"), ellipse.put()), IID_IBrevic);
    matches.emplace_back(found->second, std::move(ellipse));
    included.erase(found);
  }
  for (VeskItem* item : excluded) EllipsesOf(*item).Clear();
  for (const auto& [item, ellipse] : matches) EllipsesOf(*item).ReadFromItem(ellipse.get());
  return static_cast<int>(matches.size());
}

}  // namespace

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
  TypeNames names;
  if (typeId != 0) return ExportListToItems(network, block, typeId, names, sink);
  int count = 0;
  for (const int type : exportOrder) count += ExportListToItems(network, block, type, names, sink);
  return count;
}

int ImportErrorEllipses(Network& network, IProject& project, int typeId) {
  if (typeId != 0) return ImportListErrorEllipses(network, project, typeId);
  int count = 0;
  for (const int type : resultTypes) count += ImportListErrorEllipses(network, project, type);
  return count;
}

}  // namespace vesk
