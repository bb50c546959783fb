// The list view's contents: which rows and columns a path shows, and their
// order.
#include "vesk/views/CVeskListView.h"

#include <QHeaderView>
#include <algorithm>
#include <iterator>

#include "ListRowModel.h"
#include "shared/MemoryPages.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr int nameWidth = 150;

ListColumn NameColumn() { return {ModelString(vesk_resources::IDS_LIST_NAME), 0, nameWidth, false}; }

// A value, its standard deviation and its method for the component kind,
// shown in the cells from `first` on.
void AddValueColumns(std::vector<ListColumn>& columns, int kind, int first) {
  columns.push_back({Measurement::KindName(kind), first, 100, true});
  columns.push_back({ModelString(vesk_resources::IDS_STANDARD_DEVIATION), first + 1, 100, true});
  columns.push_back({ModelString(vesk_resources::IDS_LIST_METHOD), first + 2, 50, false});
}

std::vector<ListColumn> EllipseColumns() {
  std::vector<ListColumn> columns{NameColumn()};
  // Cells run from 1 to 9, three for each plane: plane 1 takes 4 for Major, 5 for Minor and 6 for
  // Phi.
  int cell = 1;
  for (int plane = 0; plane < 3; ++plane)
    for (const char* quantity : {"Major", "Minor", "Phi"})
      columns.push_back({quantity + PlaneCaption(plane, false, true), cell++, 100, true});
  return columns;
}

std::vector<ListColumn> ObjectColumns(bool station) {
  std::vector<ListColumn> columns{NameColumn()};
  // A station's level shows right after its name.
  if (station) columns.push_back({ModelString(vesk_resources::IDS_LIST_LEVEL), 13, 40, false});
  // An axis takes two cells, value then status: axis 2 uses cells 5 and 6. The six axes of a
  // station fill cells 1 to 12, so its level lies beyond them in cell 13.
  for (int axis = 0; axis < (station ? 6 : 3); ++axis) {
    columns.push_back({AxisLabel(axis, false), 2 * axis + 1, 100, true});
    columns.push_back({ModelString(vesk_resources::IDS_LIST_STATUS), 2 * axis + 2, 40, false});
  }
  return columns;
}

std::vector<ListColumn> ElementColumns() {
  std::vector<ListColumn> columns{NameColumn()};
  for (int axis = 0; axis < 3; ++axis) columns.push_back({AxisLabel(axis, false), axis + 1, 100, true});
  columns.push_back({ModelString(vesk_resources::IDS_LIST_POINTS), 4, 100, true});
  columns.push_back({ModelString(vesk_resources::IDS_LIST_LAYER), 5, 100, true});
  return columns;
}

std::vector<ListColumn> ObservationColumns(int kind) {
  std::vector<ListColumn> columns{NameColumn()};
  // A distance and the two angles have fixed blocks of three cells, so a direction leaves cells 1
  // to 3 unused. That lets the network summary put distances and directions on one heading line
  // without two titles meeting in a cell. A kind without a case gets the name column alone.
  switch (kind) {
    case kindDistance:
      AddValueColumns(columns, Measurement::kindDistance, 1);
      break;
    case kindDirection:
      AddValueColumns(columns, Measurement::kindHorizontalAngle, 4);
      AddValueColumns(columns, Measurement::kindVerticalAngle, 7);
      break;
    case kindTriplet:
      AddValueColumns(columns, Measurement::kindDistance, 1);
      AddValueColumns(columns, Measurement::kindHorizontalAngle, 4);
      AddValueColumns(columns, Measurement::kindVerticalAngle, 7);
      break;
    case kindHeightDifference:
      AddValueColumns(columns, Measurement::kindHeightDifference, 1);
      break;
    case kindRelation:
      for (int axis = 0; axis < 3; ++axis) columns.push_back({AxisLabel(axis, false) + "std", axis + 1, 100, true});
      break;
    default:
      break;
  }
  return columns;
}

// The network summary's twelve cells hold an object's coordinates and states
// or an observation's values: a cell's heading has a line for each kind of
// row the summary shows, naming what that kind shows there, blank where it
// shows nothing, so that the lines stand level across the headings.
std::vector<ListColumn> NetworkSummaryColumns(const std::vector<std::vector<ListColumn>>& lines) {
  std::vector<ListColumn> columns{NameColumn()};
  // A station's level in cell 13 gets no column here, and the name in cell 0 is already the first
  // column. Column index and cell number therefore agree: cell 4 is also column 4.
  for (int cell = 1; cell <= 12; ++cell) {
    std::string heading;
    for (std::size_t line = 0; line < lines.size(); ++line) {
      if (line > 0) heading += '\n';
      for (const ListColumn& column : lines[line])
        if (column.cell == cell) heading += column.title;
    }
    columns.push_back({heading, cell, 100, true});
  }
  return columns;
}

// The drawing's elements show the coordinates of their first vertex.
std::vector<ListColumn> DrawingSummaryColumns() {
  std::vector<ListColumn> columns = ElementColumns();
  // Keeps the name and the three axes and drops points and layer, so it depends on the column
  // order in ElementColumns.
  columns.resize(4);
  return columns;
}

}  // namespace

CVeskListView::CVeskListView(CVeskDoc& document, QWidget* parent)
    : QTreeView(parent), document_(document), model_(std::make_unique<ListRowModel>()) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setModel(model_.get());
  header()->setStretchLastSection(false);
  // Sizing a column to its contents reads the rows in view, not all of them.
  header()->setResizeContentsPrecision(0);
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
  AddCommands();
  document_.AddObserver(this);
}

CVeskListView::~CVeskListView() {
  document_.RemoveObserver(this);
  setModel(nullptr);
}

// --- What is shown ---

std::string CVeskListView::ObjectTypeNames() {
  return ItemKindName(kindStation) + ItemKindName(kindPoint) + ItemKindName(kindScaleBar);
}

bool CVeskListView::IsNetworkCategory() const { return categoryText_ == NetworkRootText(); }

bool CVeskListView::IsRootCategory() const {
  return IsNetworkCategory() || categoryText_ == DrawingRootText();
}

bool CVeskListView::IsEllipseCategory() const {
  // A search finds an empty text at position 0 of any string, so without this test a list not yet
  // filled would count as an ellipse category.
  if (categoryText_.empty()) return false;
  return categoryText_ == ItemKindName(kindRelation) ||
         ObjectTypeNames().find(categoryText_) != std::string::npos;
}

bool CVeskListView::IsObjectCategory() const {
  if (categoryText_.empty()) return false;
  return IsNetworkCategory() || ObjectTypeNames().find(categoryText_) != std::string::npos ||
         DxfEntityTypeFromName(categoryText_) >= 1;
}

// A kind is shown when it is the category itself, even with no items, or when the network summary
// has at least one item of it. SummaryColumns thus adds no heading line for height differences or
// relations the network lacks.
bool CVeskListView::ShowsKind(int kind) const {
  const std::string typeName = ItemKindName(kind);
  if (categoryText_ == typeName) return true;
  if (!IsNetworkCategory()) return false;
  const ItemList* list = document_.GetNetwork().GetListByTypeName(typeName);
  return list && !list->empty();
}

const std::vector<ListColumn>& CVeskListView::Columns() const { return model_->Columns(); }
int CVeskListView::RowCount() const { return model_->rowCount(); }
const ListRow& CVeskListView::Row(int index) const {
  return model_->Rows().at(static_cast<std::size_t>(index));
}

void CVeskListView::Fill(const std::string& path) {
  // Emptying the model first means that a path naming no known category leaves an empty list,
  // since FillCategoryList then returns without another Reset.
  model_->Reset({}, {}, false);
  subText_.clear();
  // The argument may be categoryText_ itself, as in OnUpdate and ToggleEllipseMode, so it is not
  // read after this line.
  categoryText_ = path;
  if (IsRootCategory()) {
    rootText_ = categoryText_;
    FillRootSummary();
    return;
  }
  // A path R\C\S gives rootText_ R, categoryText_ C and subText_ S, which keeps further
  // backslashes. Without a backslash rootText_ stays as the last path left it; that is how a
  // refill with only categoryText_ finds its root again.
  if (const auto b = categoryText_.find('\\'); b != std::string::npos) {
    rootText_ = categoryText_.substr(0, b);
    categoryText_ = categoryText_.substr(b + 1);
    if (const auto c = categoryText_.find('\\'); c != std::string::npos) {
      subText_ = categoryText_.substr(c + 1);
      categoryText_ = categoryText_.substr(0, c);
    }
  }
  FillCategoryList();
}

void CVeskListView::FillRootSummary() {
  const std::vector<VeskItem*> items = IsNetworkCategory()
                                           ? document_.GetNetwork().GetAllObjectsList()
                                           : document_.GetDrawing().GetElementArray();
  std::vector<ListRow> rows;
  ReservePopulated(rows, items.size());
  for (VeskItem* item : items) rows.push_back(MakeListRow(*item, document_, false));
  const CurrentDocumentScope current(&document_);
  model_->Reset(SummaryColumns(), std::move(rows), false);
  SizeColumns();
  SortRows(0);
}

std::vector<ListColumn> CVeskListView::SummaryColumns() const {
  if (!IsNetworkCategory()) return DrawingSummaryColumns();
  // Points and scale bars need no line of their own: their three axes use the same cells 1 to 6 as
  // a station's first three.
  std::vector<std::vector<ListColumn>> lines{ObjectColumns(true)};
  if (ShowsDistances() || ShowsDirections()) {
    std::vector<ListColumn> values;
    if (ShowsDistances()) values = ObservationColumns(kindDistance);
    if (ShowsDirections())
      std::ranges::copy(ObservationColumns(kindDirection), std::back_inserter(values));
    lines.push_back(std::move(values));
  }
  for (const int kind : {kindHeightDifference, kindRelation})
    if (ShowsKind(kind)) lines.push_back(ObservationColumns(kind));
  return NetworkSummaryColumns(lines);
}

void CVeskListView::SizeColumns() {
  // A column is at least as wide as its heading; the names in view show
  // whole.
  for (int i = 0; i < model_->columnCount(); ++i) {
    const int width = std::max(Columns()[static_cast<std::size_t>(i)].width, header()->sectionSizeHint(i));
    header()->resizeSection(i, i == 0 ? std::max(width, sizeHintForColumn(0)) : width);
  }
}

// Gives a pointer to a list kept by the network or the drawing, not a copy. It is null when no
// root has been set or the category is no drawing type, and FillCategoryList then shows nothing.
const std::vector<VeskItem*>* CVeskListView::CategoryItems() const {
  if (rootText_ == NetworkRootText()) return document_.GetNetwork().GetListByTypeName(categoryText_);
  if (rootText_ != DrawingRootText()) return nullptr;
  const int code = DxfEntityTypeFromName(categoryText_);
  // The code is accepted only if it gives back the same text, so SelectByType is not asked about a
  // name that belongs to no type.
  if (DxfEntityTypeName(code) != categoryText_) return nullptr;
  return &document_.GetDrawing().SelectByType(code);
}

void CVeskListView::FillCategoryList() {
  const std::vector<VeskItem*>* items = CategoryItems();
  if (!items) return;
  const CurrentDocumentScope current(&document_);
  const bool ellipses = ellipseMode_ && IsEllipseCategory();
  // Names of drawing types are not item kinds, so the root decides before the category's name is
  // looked up. Kinds from kindStation to kindScaleBar are taken as one unbroken range of objects;
  // the rest get observation columns.
  const int kind = rootText_ == DrawingRootText() ? kindDrawingElement : ItemKindFromName(categoryText_);
  std::vector<ListColumn> columns;
  if (ellipses)
    columns = EllipseColumns();
  else if (kind == kindDrawingElement)
    columns = ElementColumns();
  else if (kind >= kindStation && kind <= kindScaleBar)
    columns = ObjectColumns(kind == kindStation);
  else
    columns = ObservationColumns(kind);
  std::vector<ListRow> rows;
  if (subText_.empty()) {
    ReservePopulated(rows, items->size());
    for (VeskItem* item : *items) rows.push_back(MakeListRow(*item, document_, ellipses));
  } else {
    // Shows one item: the first whose display name matches, followed by its vertex rows. With no
    // match the list has columns but no rows.
    for (VeskItem* item : *items) {
      if (item->GetDisplayName(0) != subText_) continue;
      rows.push_back(MakeListRow(*item, document_, ellipses));
      // MakeVertexRows runs once, before the first push_back of this loop, so its argument is
      // still in place when the vector grows later.
      for (ListRow& vertexRow : MakeVertexRows(rows.front())) rows.push_back(std::move(vertexRow));
      break;
    }
  }
  const bool single = !subText_.empty();
  model_->Reset(std::move(columns), std::move(rows), single);
  SizeColumns();
  // Sorting would mix a single item's row with those of its vertices, which keep the order
  // MakeVertexRows gave them.
  if (!single) SortRows(0);
}

void CVeskListView::SortRows(int cell) {
  model_->Sort(cell, sortDirection_);
}

void CVeskListView::OnColumnClick(int column) {
  // Without a root there is nothing to sort, and a single item's rows keep their order, so the
  // direction is not turned either.
  if (rootText_.empty() || !subText_.empty()) return;
  sortDirection_ = -sortDirection_;
  if (IsNetworkCategory() && column >= 0 && column < model_->columnCount())
    SortRows(Columns()[static_cast<std::size_t>(column)].cell);
}

void CVeskListView::ToggleEllipseMode() {
  ellipseMode_ = !ellipseMode_;
  Fill(categoryText_);
}

// --- The document ---

void CVeskListView::OnUpdate(int hint, VeskObject* object) {
  if (updatesSuppressed_) return;
  // A change, addition or deletion refills the list only when it comes with an object, a refresh
  // only when it comes without one. What matches no case just repaints the rows.
  if ((HintIs(hint, {CVeskDoc::hintChanged, CVeskDoc::hintAdded, CVeskDoc::hintDeleted}) && object) ||
      (hint == CVeskDoc::hintRefresh && !object)) {
    Fill(categoryText_);
  } else if (HintIs(hint, {CVeskDoc::hintCategory}) && object && object->IsKindOf(TreePath::classInfo)) {
    // The TreePath may live only as long as the notification, as the one the tree view sends does;
    // Fill copies its text.
    Fill(static_cast<TreePath*>(object)->path);
  } else {
    viewport()->update();
  }
}

void CVeskListView::OnItemsLeaving(const VeskItem* item) { model_->ForgetItem(item); }

}  // namespace vesk
