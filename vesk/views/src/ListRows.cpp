// The list view's rows: what they read from their items and what their
// cells show.
#include "vesk/views/ListRows.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "shared/util_text.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/ItemNames.h"

namespace vesk {
namespace {

// Text beyond 63 characters is cut off by snprintf, so a huge value cannot overrun the buffer.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The component's standard deviation and where it comes from.
void ReadComponent(const Observation& observation, int kind, CVeskDoc& document, double& std,
                   std::string& method) {
  // Without such a component both outputs keep what they held before the call.
  if (const Measurement* component = observation.GetComponent(kind)) {
    std = component->GetStdDev(&observation, &document);
    method = component->GetStdDevSource(&document);
  }
}

// Needs row.kind to be set already, since it decides which quantities are computed. Besides
// returning the values it fills in the row's name and, for a relation in an ellipse list, its kind
// and ellipses.
ObservedValues ReadObservation(ListRow& row, Observation& observation, CVeskDoc& document,
                               bool ellipseList) {
  ObservedValues values;
  row.name = observation.GetDisplayName(0);
  // An observation without a source is its own group, so sorting by name still has a key for it.
  values.groupName = observation.GetSource() ? observation.GetSource()->GetName(0) : row.name;
  switch (row.kind) {
    case kindDistance:
    // A triplet takes its length here and its angles in the test after the switch, so it ends up
    // with both sets.
    case kindTriplet:
      values.lengthValue = observation.ComputeDistance();
      ReadComponent(observation, Measurement::kindDistance, document, values.lengthStd, values.lengthMethod);
      break;
    case kindHeightDifference:
      values.lengthValue = observation.ComputeHeightDifference();
      ReadComponent(observation, Measurement::kindHeightDifference, document, values.lengthStd,
                    values.lengthMethod);
      break;
    case kindRelation: {
      const ErrorEllipses& relative = static_cast<Relation&>(observation).relativeEllipse;
      // A relation has no measured components; the three deviation fields carry its sx values
      // instead, and ObservationCell shows them in cells 1 to 3.
      values.lengthStd = relative.sx[0];
      values.horzAngleStd = relative.sx[1];
      values.vertAngleStd = relative.sx[2];
      if (ellipseList) {
        row.kind += ellipseKindOffset;
        // Points into the relation itself, so it must not be used once the relation is gone;
        // ListRowModel::ForgetItem clears it.
        row.ellipses = &relative;
      }
      break;
    }
    default:
      break;
  }
  if (row.kind == kindDirection || row.kind == kindTriplet) {
    values.horzAngle = observation.ComputeHorizontalAngle();
    values.vertAngle = observation.ComputeVerticalAngle();
    ReadComponent(observation, Measurement::kindHorizontalAngle, document, values.horzAngleStd,
                  values.horzAngleMethod);
    ReadComponent(observation, Measurement::kindVerticalAngle, document, values.vertAngleStd,
                  values.vertAngleMethod);
  }
  return values;
}

std::string CoordinateText(const Object& object, int component) {
  if (!object.GetComponentFlag(component)) return {};
  return Fixed(object.GetCoordinate(component), 3);
}

std::string ObjectCell(const ListRow& row, int cell) {
  auto& object = static_cast<Object&>(*row.item);
  // Cells come in pairs, a coordinate and then its state, so a station has six components in cells
  // 1 to 12 and other objects three in cells 1 to 6. Cell 5 gives coordinate (5 - 1) / 2 = 2 and
  // cell 6 gives state 6 / 2 - 1 = 2, the same component.
  const int last = row.kind == kindStation ? 12 : 6;
  if (row.kind == kindStation && cell == 13) return object.GetLevelText();
  if (cell < 1 || cell > last) return {};
  if (cell % 2 == 1) return CoordinateText(object, (cell - 1) / 2);
  return object.GetComponentStateName(cell / 2 - 1);
}

std::string ElementCell(const ListRow& row, int cell, bool singleItem) {
  const auto& element = static_cast<const DxfElement&>(*row.item);
  const std::vector<DxfVertex>& vertices = element.GetVertices();
  if (cell >= 1 && cell <= 3) {
    // The element's own row shows its first vertex, except alone, where its
    // vertex rows follow.
    const int shown = row.vertex >= 0 ? row.vertex : (singleItem ? -1 : 0);
    // Covers the -1 of an element shown alone, an element without vertices, and a vertex row whose
    // index no longer exists because the element has since lost vertices.
    if (shown < 0 || static_cast<std::size_t>(shown) >= vertices.size()) return {};
    const DxfVertex& vertex = vertices[static_cast<std::size_t>(shown)];
    const float coordinates[] = {vertex.x, vertex.y, vertex.z};
    return Fixed(coordinates[cell - 1], 3);
  }
  // Vertex count and layer belong to the element as a whole, so they appear only on its own row
  // and only when it is listed alone.
  if (!singleItem || row.vertex >= 0) return {};
  if (cell == 4) return std::to_string(vertices.size());
  if (cell == 5) return element.GetLayer();
  return {};
}

std::string ObservationCell(const ListRow& row, int cell) {
  // These values were copied when the row was made, so the item is not touched here and the cells
  // survive its being forgotten.
  if (!row.observed) return {};
  const ObservedValues& values = *row.observed;
  const bool lengths = row.kind == kindDistance || row.kind == kindHeightDifference ||
                       row.kind == kindTriplet;
  const bool angles = row.kind == kindDirection || row.kind == kindTriplet;
  if (row.kind == kindRelation) {
    const double stds[] = {values.lengthStd, values.horzAngleStd, values.vertAngleStd};
    return cell >= 1 && cell <= 3 ? Fixed(stds[cell - 1], 6) : std::string();
  }
  switch (cell) {
    case 1: return lengths ? Fixed(values.lengthValue, 3) : std::string();
    case 2: return lengths ? Fixed(values.lengthStd, 6) : std::string();
    case 3: return lengths ? values.lengthMethod : std::string();
    case 4: return angles ? Fixed(values.horzAngle, 3) : std::string();
    case 5: return angles ? Fixed(values.horzAngleStd, 6) : std::string();
    case 6: return angles ? values.horzAngleMethod : std::string();
    case 7: return angles ? Fixed(values.vertAngle, 3) : std::string();
    case 8: return angles ? Fixed(values.vertAngleStd, 6) : std::string();
    case 9: return angles ? values.vertAngleMethod : std::string();
    default: return {};
  }
}

std::string EllipseCell(const ListRow& row, int cell) {
  if (cell < 1 || cell > 9 || !row.ellipses) return {};
  // Three cells per plane, in the order major, minor, phi. Cell 5 gives plane (5 - 1) / 3 = 1 and
  // quantity (5 - 1) % 3 = 1, so it shows minor[1].
  const int plane = (cell - 1) / 3;
  const double* quantities[] = {row.ellipses->major, row.ellipses->minor, row.ellipses->phi};
  return Fixed(quantities[(cell - 1) % 3][plane], 6);
}

// Relies on the object kinds being numbered without gaps for other kinds between kindStation and
// kindScaleBar.
bool IsObjectKind(int kind) { return kind >= kindStation && kind <= kindScaleBar; }

// Objects, observations, drawing elements.
int GroupOf(const ListRow& row) {
  const int kind = row.BaseKind();
  if (IsObjectKind(kind)) return 0;
  if (kind >= kindDistance && kind <= kindRelation) return 1;
  return 2;
}

// The number a cell shows, for sorting; none where it shows no number.
std::optional<double> CellValue(const ListRow& row, int cell) {
  double value = 0.0;
  // The shown text is parsed back, so sorting sees rounded values: 1.0001 and 1.0004 both read
  // 1.000 and are then ordered by name. Passing false for singleItem leaves an element's vertex
  // count and layer without a value.
  const std::string text = CellText(row, cell, false);
  if (text.empty() || !IsNumber(text, &value)) return std::nullopt;
  return value;
}

// Keeps fractions from being lost in the int result: a difference of 0.3 gives 1, where a plain
// conversion would give 0.
int Sign(double difference) { return (difference > 0.0) - (difference < 0.0); }

// The name keys of a row, for sorting by name.
struct RowNameKeys {
  ItemNameKey name;
  ItemNameKey group;
};

int CompareWithValues(const ListRow& a, const ListRow& b, int cell, const std::optional<double>& valueA,
                      const std::optional<double>& valueB, const RowNameKeys& keysA, const RowNameKeys& keysB) {
  const int groupA = GroupOf(a);
  const int groupB = GroupOf(b);
  if (cell == 0) {
    // The group name is compared before the kind of row, so rows sharing a group name stay
    // together, objects ahead of observations and those ahead of drawing elements.
    if (const int byOwner = CompareItemNames(keysA.group, keysB.group)) return byOwner;
    if (groupA != groupB) return groupA < groupB ? -1 : 1;
    return CompareItemNames(keysA.name, keysB.name);
  }
  if (groupA != groupB) return groupA < groupB ? -1 : 1;
  if (valueA && valueB && *valueA != *valueB) return Sign(*valueA - *valueB);
  // Reached when the numbers are equal or at least one is absent. A row with a number comes before
  // one without; if neither or both have one, the names decide.
  if (valueA.has_value() != valueB.has_value()) return valueA ? -1 : 1;
  return CompareItemNames(keysA.name, keysB.name);
}

RowNameKeys KeysOf(const ListRow& row) { return {ItemNameKey(row.name), ItemNameKey(row.GroupName())}; }

}  // namespace

ListRow MakeListRow(VeskItem& item, CVeskDoc& document, bool ellipseList) {
  const CurrentDocumentScope current(&document);
  ListRow row;
  row.item = &item;
  if (item.IsDxfElement()) {
    const auto& element = static_cast<const DxfElement&>(item);
    // An entity type below 1 gives kindNone, yet the row keeps its item and CellText still shows
    // its vertices.
    row.kind = element.GetEntityType() >= 1 ? kindDrawingElement : kindNone;
    row.name = item.GetName(0);
    return row;
  }
  // Must come before ReadObservation, which switches on the kind.
  row.kind = ItemKindFromName(ItemDescription(item));
  if (item.IsObject()) {
    row.name = item.GetName(0);
    if (ellipseList) {
      row.kind += ellipseKindOffset;
      row.ellipses = &static_cast<Object&>(item).ellipses;
    }
  } else if (item.IsObservation()) {
    // Copies of the row share one constant set of values. They are a snapshot: a later change of
    // the observation shows only after the row is made again, whereas object and element cells
    // read the item each time.
    row.observed = std::make_shared<const ObservedValues>(
        ReadObservation(row, static_cast<Observation&>(item), document, ellipseList));
  }
  return row;
}

// Vertex rows have no name, so their first cell is empty. They hold the item and an index rather
// than coordinates, which ElementCell looks up when asked. A row without a drawing element gives
// an empty list.
std::vector<ListRow> MakeVertexRows(const ListRow& element) {
  std::vector<ListRow> rows;
  if (!element.item || !element.item->IsDxfElement()) return rows;
  const auto& vertices = static_cast<const DxfElement&>(*element.item).GetVertices();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    ListRow row;
    row.kind = element.kind;
    row.item = element.item;
    row.vertex = static_cast<int>(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string CellText(const ListRow& row, int cell, bool singleItem) {
  if (cell == 0) return row.name;
  // Has to be tested first, because an ellipse row's kind is shifted by ellipseKindOffset and the
  // ranges below are meant for unshifted kinds.
  if (row.IsEllipseRow()) return Trim(EllipseCell(row, cell));
  const int kind = row.kind;
  if (kind >= kindDistance && kind <= kindRelation) return Trim(ObservationCell(row, cell));
  // Stands after the observation case, which needs no item; everything below dereferences it.
  if (!row.item) return {};
  if (IsObjectKind(kind)) return Trim(ObjectCell(row, cell));
  if (row.item->IsDxfElement()) return Trim(ElementCell(row, cell, singleItem));
  return {};
}

int CompareRows(const ListRow& a, const ListRow& b, int cell) {
  return CompareWithValues(a, b, cell, CellValue(a, cell), CellValue(b, cell), KeysOf(a), KeysOf(b));
}

// The direction multiplies the whole comparison, so -1 also reverses the groups and puts rows
// without a number ahead of those with one. Rows that compare equal keep their present order
// either way.
void SortListRows(std::vector<ListRow>& rows, int cell, int direction) {
  std::vector<std::optional<double>> values;
  if (cell != 0) {
    values.reserve(rows.size());
    for (const ListRow& row : rows) values.push_back(CellValue(row, cell));
  }
  const auto valueOf = [&values](std::size_t i) { return values.empty() ? std::nullopt : values[i]; };
  // The names are taken apart once, not at every comparison.
  std::vector<RowNameKeys> keys;
  // Keys and values are indexed by the rows' old positions, so no row may move until the order is
  // complete.
  keys.reserve(rows.size());
  for (const ListRow& row : rows) keys.push_back(KeysOf(row));
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return CompareWithValues(rows[a], rows[b], cell, valueOf(a), valueOf(b), keys[a], keys[b]) * direction < 0;
  });
  // The rows move along the cycles of the order, in place: a list of many
  // rows is not copied.
  for (std::size_t start = 0; start < order.size(); ++start) {
    // order[i] is the old position of the row that belongs at i. With rows A, B, C and order 2, 0,
    // 1: A is held, C moves to 0, B to 2, and A goes into the gap at 1, giving C, A, B.
    if (order[start] == start) continue;
    ListRow held = std::move(rows[start]);
    std::size_t at = start;
    while (order[at] != start) {
      const std::size_t from = order[at];
      rows[at] = std::move(rows[from]);
      // Marks the place as settled, so the outer loop skips it later instead of moving its row
      // again.
      order[at] = at;
      at = from;
    }
    rows[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace vesk
