#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vesk/ui/TreeHelpers.h"

namespace vesk {

class CVeskDoc;
class VeskItem;
struct ErrorEllipses;

// Kinds of the error-ellipse list are the item's kind plus this.
inline constexpr int ellipseKindOffset = 100;

// What an observation's row reads from it when the row is made: the name its
// rows sort under and the values with their standard deviations and methods.
struct ObservedValues {
  // The observation's source's name, so that its rows follow that object.
  std::string groupName;
  double lengthValue = 0.0;
  double lengthStd = 0.0;
  double horzAngle = 0.0;
  double horzAngleStd = 0.0;
  double vertAngle = 0.0;
  double vertAngleStd = 0.0;
  std::string lengthMethod;
  std::string horzAngleMethod;
  std::string vertAngleMethod;
};

// One row of the list view: an item and the values read from it when the row
// was made. Names and method texts are held whole. Kept small, as a list
// holds a row per item: only an observation's row holds values.
struct ListRow {
  std::string name;
  // ItemKind; plus ellipseKindOffset in the error-ellipse list.
  int kind = kindNone;
  // A drawing element's vertex shown by this row; -1 for the element's own.
  int vertex = -1;
  // Borrowed; null once the item left the model.
  VeskItem* item = nullptr;
  // The object's or relation's ellipses in the error-ellipse list.
  const ErrorEllipses* ellipses = nullptr;
  // Shared by the copies of the row; null for every row but an observation's.
  std::shared_ptr<const ObservedValues> observed;

  bool IsEllipseRow() const { return kind > ellipseKindOffset; }
  int BaseKind() const { return IsEllipseRow() ? kind - ellipseKindOffset : kind; }
  // The name its rows sort under: an observation's source's, the item's own
  // for every other row.
  const std::string& GroupName() const { return observed ? observed->groupName : name; }
};

// The row of the item, its values read with the document current; in the
// error-ellipse list objects and relations show their ellipses.
ListRow MakeListRow(VeskItem& item, CVeskDoc& document, bool ellipseList);
// The rows of a drawing element's own row followed by one per vertex.
std::vector<ListRow> MakeVertexRows(const ListRow& element);

// The text of a cell (cells numbered as the summary's columns: 0 the name,
// 13 a station's level), trimmed; empty where the row has no such value.
// `singleItem`: the list shows one item alone (its count and layer show).
std::string CellText(const ListRow& row, int cell, bool singleItem);

// Negative, 0 or positive as a orders before, with or after b by the cell:
// names by CompareItemNames, each observation right after its source object;
// values by their size; rows of different groups
// (objects, observations, drawing elements) by group, then name; rows
// without a value in the cell after those with one, then by name.
int CompareRows(const ListRow& a, const ListRow& b, int cell);
// Orders the rows by CompareRows on the cell, stably; a negative direction
// reverses the order. Each cell's value is read once.
void SortListRows(std::vector<ListRow>& rows, int cell, int direction);

}  // namespace vesk
