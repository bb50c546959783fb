/*
 * Moves records between a network and a data file's connection in both directions. ImportDataFile
 * reads the file and takes one of two paths: a parameter file yields only shifts, while other
 * files go through ImportItems, which calls itself for each element and type, reads each record
 * into a new item and offers it to the network. ExportDataFile has ExportToItems fill a fresh
 * record through NetworkBuilder, inserts that into the connection and then writes. Failing calls
 * on records and collections become exceptions through com::check.
 */
#include "vesk/calc/DataFileExchange.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/MetaFields.h"
#include "data_util/Viewing.h"
#include "shared/ItemTypes.h"
#include "shared/util_text.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/ProjectExchange.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"
#include "vornserver_util/ItemFields.h"
#include "vornserver_util/NetworkBuilder.h"

namespace vesk {
namespace {

constexpr int parameterFileFormat = 9;
// Objects before the observations that name them.
constexpr int importOrder[] = {IDS_STATION,   IDS_POINT,   IDS_SCALEBAR, IDS_DISTANCE,
                               IDS_DIRECTION, IDS_DIRDIST, IDS_HEIGHT,   IDS_RELATION};

// The network's current data file for the life of the scope.
class CurrentDataFileScope {
public:
  CurrentDataFileScope(Network& network, DataFile& file) : network_(network) {
    network_.SetCurrentDataFile(&file);
  }
  // Sets null, not the file that was current before, so two scopes on one network must not nest:
  // the inner one's end would clear the outer one's file.
  ~CurrentDataFileScope() { network_.SetCurrentDataFile(nullptr); }
  CurrentDataFileScope(const CurrentDataFileScope&) = delete;
  CurrentDataFileScope& operator=(const CurrentDataFileScope&) = delete;

private:
  Network& network_;
};

// Falls back to the global defaults when no block is found for the network's document, so an
// export always has standard deviation models to work with.
const ParameterBlock& BlockOf(const Network& network) {
  const ParameterBlock* block = GetParameterBlock(network.GetDocument());
  return block ? *block : GlobalDefaultParameterBlock();
}

com::ComPtr<IBrevic> RecordOf(const VARIANT& value) {
  return ObjectFromVariant<IUnknown>(value).as<IBrevic>();
}

// Null when the field is absent, which callers take as nothing to read rather than as a failure.
com::ComPtr<IBrevic> SubRecord(IBrevic* record, std::string_view key) {
  LONG exists = 0;
  com::check(record->ExistsField(com::ComBSTR(key), &exists), IID_IBrevic);
  if (!exists) return nullptr;
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  return RecordOf(value);
}

// One coordinate of a parameter file's origin; nothing when it is missing.
std::optional<double> OriginValue(IBrevic* model, std::string_view key) {
  com::ComVariant value;
  com::check(model->get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  if (value.isMissing() || value.isEmpty()) return std::nullopt;
  if (value.vt != VT_BSTR) return value.toDouble();
  const std::string text = Trim(value.toString());
  if (text.empty() || text == "#N/A") return std::nullopt;
  double number = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole trimmed text must be a number: "12.5" passes, while "12.5 m" stops at the space and
  // "12,5" at the comma, and both are refused. from_chars ignores the locale and accepts no
  // leading plus sign.
  if (error != std::errc() || end != text.data() + text.size())
    throw com::ComError(E_INVALIDARG, IID_IBrevic,
                        FormatModelString(vesk_resources::IDS_PARAMETER_NOT_NUMBER, {key, text}));
  return number;
}

// The origins of the elements that give all three coordinates, in order.
std::vector<std::array<double, 3>> ModelOrigins(IBrevics& elements, LONG count) {
  std::vector<std::array<double, 3>> origins;
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IDispatch> element;
    com::check(elements.Item(i, element.put()), IID_IBrevics);
    const com::ComPtr<IBrevic> record = element.as<IBrevic>();
    const com::ComPtr<IBrevic> model = record ? SubRecord(record.get(), "Model") : nullptr;
    if (!model) continue;
    std::array<double, 3> origin{};
    std::size_t read = 0;
    for (const std::string_view key : {"x1O", "x2O", "x3O"}) {
      const std::optional<double> value = OriginValue(model.get(), key);
      // One missing coordinate drops the element: with "x1O" and "x2O" given but "x3O" missing,
      // read ends at 2 and the origin is not kept. Keys after the missing one are not looked at,
      // so their text is not checked either.
      if (!value) break;
      origin[read++] = *value;
    }
    if (read == origin.size()) origins.push_back(origin);
  }
  return origins;
}

void ShiftByOrigins(Network& network, IBrevics& elements, LONG count) {
  // ModelOrigins returns its full list before the first pass of the loop, so a bad number in the
  // last element throws while the network is still unmoved. Shifts add up: origins with "x1O" of
  // 100 and 50 move it by 150 in all.
  for (const std::array<double, 3>& origin : ModelOrigins(elements, count)) {
    Location vector;
    vector.SetXYZ(origin[0], origin[1], origin[2]);
    network.ShiftAll(vector);
  }
}

// The mean imported standard deviation of each kind that got one becomes the
// document's default model of that kind.
void AverageImportedStdDevs(Network& network) {
  CVeskDoc* document = network.GetDocument();
  ParameterBlock* block = document ? GetParameterBlock(document) : nullptr;
  if (!block || !block->averageOnImport) return;
  // The order must follow the Measurement kinds, because the loop below picks models[kind - 1]:
  // kind 1 takes the first entry. A new kind needs an entry here as well as a wider loop.
  StdDevModel* models[] = {&block->stdDevDistance, &block->stdDevHorzAngle,
                           &block->stdDevVertAngle, &block->stdDevHeightDiff};
  for (int kind = Measurement::kindHeightDifference; kind >= Measurement::kindDistance; --kind) {
    const RunningStats* statistics = network.GetImportStatistics(kind);
    // A kind without imported values has no mean to offer and keeps its present model.
    if (statistics && statistics->Count() > 0) models[kind - 1]->SetFixed(statistics->Mean());
  }
}

// The type id of a component record's key: a component type name, or
// "Direction" for a direction the connection filed whole (both angles);
// 0 for any other key.
int ComponentTypeOf(std::string_view key) {
  for (const int type : {IDS_DISTANCE, IDS_HORIZONTAL, IDS_VERTICAL, IDS_HEIGHT, IDS_RELATION, IDS_DIRECTION})
    if (key == ModelString(type)) return type;
  return 0;
}

// The problem texts the connection marked the record with, and those of the
// component records it holds: what it could not read of the record's line.
std::vector<std::string> ProblemsOf(IBrevic* record) {
  std::vector<std::string> problems;
  const auto collect = [&problems](IBrevic* marked) {
    const int count = ProblemCount(marked);
    for (int n = 1; n <= count; ++n) {
      com::ComVariant text;
      com::check(marked->get_Field(com::ComBSTR(ProblemKey(n)), text.put()), IID_IBrevic);
      if (!text.isMissing()) problems.push_back(text.toString());
    }
  };
  collect(record);
  // Goes one level down only: the record's own problems come first, then those of its direct
  // component records in field order.
  ForEachField(record, [&collect](const com::ComBSTR&, com::ComVariant& value) {
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN)
      if (const com::ComPtr<IBrevic> component = RecordOf(value)) collect(component.get());
  });
  return problems;
}

// Lets the item read its record; an observation whose record names no ends
// reads each component record it holds under a component type name.
bool ReadItem(Network& network, VeskItem& item, int typeId, IBrevic* record) {
  if (item.IsObject()) return item.ImportFromItem(record, &network, 0);
  // A link record is read as one observation of the requested type; any other record is searched
  // for component records below.
  if (ItemKind(record) == ITEM_KIND_LINK) return item.ImportFromItem(record, &network, typeId);
  std::vector<std::pair<int, com::ComPtr<IBrevic>>> components;
  ForEachField(record, [&components](const com::ComBSTR& key, com::ComVariant& value) {
    const int componentType = ComponentTypeOf(key.str());
    if (com::ComPtr<IBrevic> component = RecordOf(value); componentType != 0 && component)
      components.emplace_back(componentType, std::move(component));
  });
  // The first component refused fails the whole item. What earlier components already put into it
  // does no harm, since ImportItems then discards the item before it reaches the network.
  for (const auto& [componentType, component] : components)
    if (!item.ImportFromItem(component.get(), &network, componentType)) return false;
  return !components.empty();
}

}  // namespace

bool ImportDataFile(Network& network, DataFile& file, std::vector<std::string>* leftOut) {
  const CurrentDataFileScope current(network, file);
  const com::ComPtr<IBrevics> items = file.Import();
  LONG count = 0;
  if (items) com::check(items->get_Count(&count), IID_IBrevics);
  // Leaves before the statistics are reset, so an empty file does not disturb those of the
  // previous import.
  if (count <= 0) return false;
  // Must come before ImportItems, so that the means taken afterwards do not include values from an
  // earlier import.
  network.ResetImportStatistics();
  if (file.formatIndex == parameterFileFormat) {
    ShiftByOrigins(network, *items, count);
  } else {
    // The number added is not looked at: the result is true even when each item was refused or
    // left out.
    ImportItems(network, 0, items.get(), leftOut);
    AverageImportedStdDevs(network);
  }
  return true;
}

int ImportItems(Network& network, int typeId, IUnknown* container, std::vector<std::string>* leftOut) {
  if (typeId == 0) {
    const com::ComPtr<IBrevics> elements = com::ComPtr<IUnknown>(container).as<IBrevics>();
    if (!elements) throw com::ComError(E_NOINTERFACE, IID_IBrevics);
    LONG count = 0;
    com::check(elements->get_Count(&count), IID_IBrevics);
    int added = 0;
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> element;
      com::check(elements->Item(i, element.put()), IID_IBrevics);
      // The order of types holds within one element. All of element 0, observations included, is
      // handled before the stations of element 1, so an observation finds its ends only among
      // objects of its own or earlier elements, or those already in the network.
      for (const int type : importOrder) added += ImportItems(network, type, element.get(), leftOut);
    }
    return added;
  }
  const com::ComPtr<IBrevic> record = com::ComPtr<IUnknown>(container).as<IBrevic>();
  if (!record) throw com::ComError(E_NOINTERFACE, IID_IBrevic);
  const com::ComPtr<IBrevic> group = SubRecord(record.get(), ModelString(typeId));
  // The usual case for most types, as the loop above tries all eight on every element.
  if (!group) return 0;
  LONG size = 0;
  com::check(group->get_Size(&size), IID_IBrevic);
  int added = 0;
  for (LONG i = 0; i < size; ++i) {
    com::ComVariant value;
    com::check(group->get_ValueAt(i, value.put()), IID_IBrevic);
    const com::ComPtr<IBrevic> itemRecord = RecordOf(value);
    // Owned here until AddItem takes it over, so each continue below destroys the item without a
    // trace in the network.
    std::unique_ptr<VeskItem> item(network.CreateItem(typeId, false));
    if (!itemRecord || !item) continue;
    // Read in part, it would enter with what it lacks taken for 0.
    if (std::vector<std::string> problems = ProblemsOf(itemRecord.get()); !problems.empty()) {
      if (leftOut) leftOut->insert(leftOut->end(), problems.begin(), problems.end());
      continue;
    }
    if (!ReadItem(network, *item, typeId, itemRecord.get())) continue;
    try {
      if (network.AddItem(std::move(item), 1)) ++added;
    } catch (const VeskException& refused) {
      // Only a duplicate lets the loop go on. Any other exception ends the import, and items added
      // before it stay in the network, as nothing here takes them back.
      if (refused.Code() != VeskException::duplicateObservation) throw;
    }
  }
  return added;
}

void ShowExportPreview(IBrevic* record) { ShowItemPage(record, ""); }

bool ExportDataFile(Network& network, DataFile& file, const ExportPreview& preview) {
  const CurrentDataFileScope current(network, file);
  // Comes first because GetItems below throws without a connection, and so that the user is not
  // shown a preview of an export that cannot happen.
  if (FAILED(file.CreateDataConnection())) return false;
  if (file.formatIndex != parameterFileFormat) {
    // Each export files into a record of its own: nothing of an earlier one.
    com::ComPtr<IBrevic> holder = CreateBrevic();
    NetworkBuilder builder(holder);
    ExportToItems(network, BlockOf(network), 0, [&builder](std::string_view typeName, IBrevic* record) {
      builder.AddItem(typeName, record);
    });
    // Runs before the insertion, so an exception from the preview leaves the connection's items as
    // they were.
    if (preview) preview(holder.get());
    com::check(file.GetItems()->Insert(holder.get(), 0), IID_IBrevics);
  }
  // For a parameter file nothing was inserted above, so the connection writes just the items it
  // already holds, such as those of an earlier import through the same DataFile.
  file.Export();
  return true;
}

}  // namespace vesk
