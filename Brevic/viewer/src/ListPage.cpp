/*
 * Shows a record or collection as a tree of keys and values, with a line edit for the chosen value
 * and a context menu for structural changes. Rows hold no values: each is looked up in the working
 * copy by the path that rowPath builds from the row's place, so rows and data must change
 * together. Typed text is recorded as a pending edit under its path until Apply, while menu
 * commands and renames change the working copy at once. Code that changes rows in the list blocks
 * its signals, because itemChanged is taken as a rename by the user.
 */
#include "ListPage.h"

#include <filesystem>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "RowValues.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataFormats.h"
#include "data_util/FieldAccess.h"
#include "data_util/ImageArray.h"
#include "data_util/ImageItem.h"
#include "data_util/KeyPaths.h"
#include "data_util/MetaFields.h"
#include "data_util/PatternDocument.h"
#include "data_util/TreeCopy.h"
#include "data_util/TypeMarks.h"
#include "shared/stdstring.h"
#include "shared/util_trace.h"
#include "ui/UiService.h"

namespace brevic_viewer {
namespace {

// Field rows never set this role, and an unset role reads as 0, so they cannot be mistaken for
// element rows.
constexpr int kElementRow = 1;
constexpr int RoleKind = Qt::UserRole;
constexpr int RoleKey = Qt::UserRole + 1;
constexpr int RoleIcon = Qt::UserRole + 2;
constexpr int RoleColumns = Qt::UserRole + 3;
constexpr int RoleHoldsCollection = Qt::UserRole + 4;

// Which commands the context menu enables, in menu order.
constexpr ListPage::Command kMenuCommands[] = {
    ListPage::InsertItem, ListPage::InsertSubitem, ListPage::InsertSubcollection,
    ListPage::InsertColumn, ListPage::Duplicate, ListPage::Delete, ListPage::DeleteAll,
    ListPage::LoadFrom, ListPage::SaveAs};
// One letter per command in the order above, T for enabled; each mask must be as long as the list
// of menu actions. Without a row, Column, Duplicate and Delete are off. In a collection, Item and
// Subcollection are off because insertNew adds only records there.
constexpr std::string_view kMaskNoRow = "TTTFFFTTT";
constexpr std::string_view kMaskInCollection = "FTFTTTTTT";
constexpr std::string_view kMaskInRecord = "TTTFTTTTT";

// Only the key column takes in-place edits.
class KeyColumnDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Without an editor the view leaves the cell alone; values are changed in the line edit below
  // the tree instead.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }
};

// Runs a user action; a failing call on a record stops it and is shown.
template <class Action>
void reportFailure(Action action) {
  try {
    action();
  } catch (const com::ComError& error) {
    ui::service().messageBox(error.what(), "Brevic", MB_OK | MB_ICONEXCLAMATION);
  }
}

bool isElementRow(const QTreeWidgetItem* row) { return row->data(0, RoleKind).toInt() == kElementRow; }

std::string keyOf(const QTreeWidgetItem* row) { return row->data(0, RoleKey).toString().toStdString(); }

// The row's place among its siblings is the element's index in the collection, so element rows
// must stay in collection order. Qt's lookups take non-const pointers, hence the casts.
int elementIndex(const QTreeWidgetItem* row) {
  return row->parent() ? row->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(row))
                       : row->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row));
}

// The icon also decides what opening the row does, see toggleRow. Points, sizes and rectangles
// stay plain, since their members are shown as columns of the same row rather than as child rows.
int rowImage(std::string_view key, const VARIANT& value) {
  const auto object = ObjectOfValue(value);
  if (!object) return key == "problems" ? ListPage::ProblemsIcon
                      : key == "location" ? ListPage::LocationIcon
                                          : ListPage::PlainIcon;
  switch (ValueKind(object.get())) {
  case VALUE_KIND_POINT:
  case VALUE_KIND_SIZE:
  case VALUE_KIND_RECT:
    return ListPage::PlainIcon;
  case VALUE_KIND_BITMAP:
    return ListPage::ImageIcon;
  default:
    return key == "problems" ? ListPage::ProblemsIcon : ListPage::CollapsedIcon;
  }
}

QStringList toStringList(const std::vector<std::string>& texts) {
  QStringList list;
  for (const auto& text : texts) list << QString::fromStdString(text);
  return list;
}

bool hasField(IBrevic* record, const std::string& key) {
  LONG exists = 0;
  com::check(record->ExistsField(com::ComBSTR(key), &exists), IID_IBrevic);
  return exists != 0;
}

}  // namespace

ListPage::ListPage() : PageBase(ListPageState()) {}

int ListPage::rowIcon(const QTreeWidgetItem* row) { return row->data(0, RoleIcon).toInt(); }

// Everything is a child of the page widget, so Qt deletes it all together. The handlers capture
// this object, which therefore has to live as long as the widgets can raise signals.
QWidget* ListPage::createWidget(QWidget* parent) {
  auto* page = new QWidget(parent);
  list_ = new QTreeWidget(page);
  list_->setObjectName("list");
  list_->setColumnCount(2);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // A double click goes to doubleClickCell, which has to create the child rows before there is
  // anything to expand.
  list_->setExpandsOnDoubleClick(false);
  list_->setItemDelegate(new KeyColumnDelegate(list_));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  edit_ = new QLineEdit(page);
  edit_->setObjectName("edit");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(list_);
  layout->addWidget(edit_);

  menu_ = new QMenu(page);
  menu_->setObjectName("contextMenu");
  QMenu* insert = menu_->addMenu("&Insert");
  // The order of these calls fixes the order of actions_, and prepareContextMenu pairs it with the
  // mask letters by index. A new command needs its letter at the same place in each mask.
  const auto add = [this](QMenu* menu, const char* text, Command command) {
    QAction* action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, list_, [this, command] { runCommand(command); });
    actions_.push_back(action);
  };
  add(insert, "&Item", InsertItem);
  add(insert, "&Subitem", InsertSubitem);
  add(insert, "Sub&collection", InsertSubcollection);
  add(insert, "C&olumn", InsertColumn);
  add(menu_, "&Duplicate", Duplicate);
  menu_->addSeparator();
  add(menu_, "De&lete", Delete);
  add(menu_, "Delete &All", DeleteAll);
  menu_->addSeparator();
  add(menu_, "Load &From...", LoadFrom);
  add(menu_, "Sa&ve As...", SaveAs);

  QObject::connect(list_, &QTreeWidget::itemClicked, list_, [this](QTreeWidgetItem* row, int column) {
    reportFailure([&] { clickCell(row, column); });
  });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, list_,
          [this](QTreeWidgetItem* row, int column) {
            reportFailure([&] { doubleClickCell(row, column); });
          });
  // A header click shows that column's cell of the current row; with no current row, showCell just
  // empties and disables the line edit.
  QObject::connect(list_->header(), &QHeaderView::sectionClicked, list_, [this](int column) {
    clickedColumn_ = column;
    reportFailure([&] { showCell(list_->currentItem(), column, false); });
    edit_->setFocus();
  });
  // Comes after an in-place edit of a key. Element rows have no key of their own to rename.
  QObject::connect(list_, &QTreeWidget::itemChanged, list_, [this](QTreeWidgetItem* row, int column) {
    if (column == 0 && !isElementRow(row)) renameRow(row, row->text(0).toStdString());
  });
  // popup returns at once and the command runs later, so everything the command needs is put into
  // context_ first.
  QObject::connect(list_, &QWidget::customContextMenuRequested, list_, [this](const QPoint& where) {
    if (!editable()) return;
    reportFailure([&] { prepareContextMenu(list_->itemAt(where)); });
    menu_->popup(list_->viewport()->mapToGlobal(where));
  });
  // settingText_ keeps text set by showCell from being recorded as typed, and an empty path means
  // that the line edit belongs to no editable cell.
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
    if (!settingText_ && !shownPath_.empty()) recordEdit(shownPath_, text.toStdString());
  });
  return page;
}

// The argument is not needed: the rows are built from the working copy.
HRESULT ListPage::showObject(IUnknown*) {
  return com::guarded([&] {
    fill();
    showCell(nullptr, -1, false);
  });
}

// Rebuilds only the top level, so rows that were expanded come back collapsed.
void ListPage::fill() {
  const QSignalBlocker quiet(list_);
  list_->clear();
  topColumns_.clear();
  addRows(nullptr, workingCopy());
  updateHeader(nullptr);
}

// Adds one level of rows under `parent`, or at the top when it is null; deeper levels are added
// when their row is expanded. Rows enter the tree before their cells are filled, because rowPath
// needs their parent and position.
void ListPage::addRows(QTreeWidgetItem* parent, IUnknown* object) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  const int kind = DispatchKind(object, &record, &collection);
  QList<QTreeWidgetItem*> rows;
  if (kind == KIND_RECORD) {
    ForEachField(record.get(), [&](const com::ComBSTR& key, com::ComVariant& value) {
      if (!IsMetaKey(key.str()) || showsMetaKeys()) rows << makeFieldRow(key.str(), value);
    });
  } else if (kind == KIND_COLLECTION) {
    LONG count = 0;
    com::check(collection->get_Count(&count), IID_IBrevics);
    std::vector<std::string> columns;
    // An empty collection is not asked for common keys and simply gets no columns.
    if (count > 0) {
      com::ComVariant common;
      com::check(collection->CommonKeys(&common), IID_IBrevics);
      for (auto& key : TextsOfArray(common))
        if (!IsMetaKey(key) || showsMetaKeys()) columns.push_back(std::move(key));
    }
    // Element rows share one set of columns, kept once on the parent row or in topColumns_, where
    // columnKeys looks it up. It has to be in place before the cells are filled.
    if (parent) {
      parent->setData(0, RoleColumns, toStringList(columns));
    } else {
      topColumns_ = columns;
    }
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> element;
      com::check(collection->Item(i, element.put()), IID_IBrevics);
      rows << makeElementRow(VariantFromObject(element.get()));
    }
  }
  if (parent) {
    parent->addChildren(rows);
    parent->setData(0, RoleHoldsCollection, kind == KIND_COLLECTION);
  } else {
    list_->addTopLevelItems(rows);
  }
  for (QTreeWidgetItem* row : rows) fillRowCells(row, GetValueByPath(workingCopy(), rowPath(row)));
}

// The row belongs to no list yet, so setting its data raises no itemChanged.
QTreeWidgetItem* ListPage::makeFieldRow(const std::string& key, const VARIANT& value) {
  auto* row = new QTreeWidgetItem(QStringList{QString::fromStdString(key)});
  row->setData(0, RoleKey, QString::fromStdString(key));
  row->setData(0, RoleIcon, rowImage(key, value));
  if (editable()) row->setFlags(row->flags() | Qt::ItemIsEditable);
  return row;
}

QTreeWidgetItem* ListPage::makeElementRow(const VARIANT& element) {
  auto* row = new QTreeWidgetItem();
  row->setData(0, RoleKind, kElementRow);
  row->setData(0, RoleIcon, rowImage("", element));
  return row;
}

// Element rows take the common keys of their collection, and points, sizes and rectangles take
// their member names. Any other row has no columns, and its value text, if it has one, stands in
// column 1.
std::vector<std::string> ListPage::columnKeys(const QTreeWidgetItem* row) const {
  if (!row) return {};
  if (isElementRow(row)) {
    if (!row->parent()) return topColumns_;
    std::vector<std::string> keys;
    for (const QString& key : row->parent()->data(0, RoleColumns).toStringList())
      keys.push_back(key.toStdString());
    return keys;
  }
  const auto object = ObjectOfValue(GetValueByPath(workingCopy(), rowPath(row)));
  const int kind = object ? ValueKind(object.get()) : VALUE_KIND_NONE;
  if (kind != VALUE_KIND_POINT && kind != VALUE_KIND_SIZE && kind != VALUE_KIND_RECT) return {};
  std::vector<std::string> members;
  for (int i = 0; i < CountOfMembers(kind); ++i) members.emplace_back(MemberName(kind, i));
  return members;
}

void ListPage::fillRowCells(QTreeWidgetItem* row, const VARIANT& value) {
  const QSignalBlocker quiet(list_);
  const auto object = ObjectOfValue(value);
  if (!object) {
    row->setText(1, QString::fromStdString(ValueText(value)));
    return;
  }
  const auto columns = columnKeys(row);
  // Columns are only added here, never removed: a row with three keys needs four columns, as
  // column 0 is the key.
  if (list_->columnCount() < static_cast<int>(columns.size()) + 1)
    list_->setColumnCount(static_cast<int>(columns.size()) + 1);
  const auto record = object.as<IBrevic>();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    com::ComVariant cell;
    // An object that is no record leaves its cells with the text of an empty value.
    if (record) com::check(record->get_Field(com::ComBSTR(columns[i]), &cell), IID_IBrevic);
    row->setText(static_cast<int>(i) + 1, QString::fromStdString(ValueText(cell)));
  }
}

void ListPage::updateHeader(const QTreeWidgetItem* row) {
  QStringList labels;
  if (row) {
    const auto columns = columnKeys(row);
    labels << "Key";
    if (!columns.empty()) {
      labels << toStringList(columns);
    } else if (rowIcon(row) == PlainIcon) {
      labels << "Value";
    }
  }
  while (labels.size() < list_->columnCount()) labels << QString();
  list_->setHeaderLabels(labels);
}

// Builds the path from the row upwards: a record level adds "|" after its key, a collection level
// "[", and an element its index and "]". Field name of element 2 in points gives "points[2]name",
// and field X1 of a child record gives "child|X1". A cell in a column adds its key, with "|" only
// when the row is a field.
std::string ListPage::rowPath(const QTreeWidgetItem* row, int column) const {
  if (!row) return {};
  const auto step = [](const QTreeWidgetItem* item) {
    return isElementRow(item) ? std::to_string(elementIndex(item)) + "]" : keyOf(item);
  };
  std::string path = step(row);
  for (const QTreeWidgetItem* above = row->parent(); above; above = above->parent()) {
    std::string prefix = step(above);
    if (!isElementRow(above)) prefix += above->data(0, RoleHoldsCollection).toBool() ? "[" : "|";
    path = prefix + path;
  }
  if (column < 1) return path;
  const auto columns = columnKeys(row);
  // A column without a key falls back to the row's own path. So column 1 of a plain field
  // addresses the field itself.
  if (static_cast<std::size_t>(column) <= columns.size())
    path += (isElementRow(row) ? "" : "|") + columns[static_cast<std::size_t>(column) - 1];
  return path;
}

// The header is changed to this row's columns, since rows of different kinds give the same column
// different meanings.
void ListPage::clickCell(QTreeWidgetItem* row, int column) {
  list_->setCurrentItem(row);
  clickedColumn_ = column;
  updateHeader(row);
  showCell(row, column, false);
}

void ListPage::doubleClickCell(QTreeWidgetItem* row, int column) {
  clickCell(row, column);
  showCell(row, column, true);
  edit_->setFocus();
  edit_->selectAll();
}

// Loads the cell into the line edit, or toggles the row when `expand` is set and the cell cannot
// be edited as text. The path is cleared first, so that typing cannot reach the cell shown before.
void ListPage::showCell(QTreeWidgetItem* row, int column, bool expand) {
  shownPath_.clear();
  std::string text;
  bool canEdit = false;
  if (row) {
    const std::string path = rowPath(row, column);
    const auto& pending = pendingEdits();
    // Text typed but not yet applied is shown before the value in the working copy, which is still
    // the old one.
    if (const auto edit = pending.find(path); edit != pending.end()) {
      text = edit->second;
      canEdit = true;
    } else {
      const com::ComVariant value = GetValueByPath(workingCopy(), path);
      const auto columns = columnKeys(row);
      const bool inColumn = column >= 1 && static_cast<std::size_t>(column) <= columns.size();
      const std::string key = inColumn ? columns[static_cast<std::size_t>(column) - 1] : keyOf(row);
      if (ObjectOfValue(value)) {
        // Problem and location rows without an object are still opened through their icon, not
        // edited as text.
        if (expand) toggleRow(row);
      } else if (!isElementRow(row) && rowIcon(row) != PlainIcon) {
        if (expand) toggleRow(row);
      } else if (key != "problems" && key != "location") {
        text = ValueText(value);
        canEdit = true;
      }
    }
    if (canEdit) shownPath_ = path;
  }
  // The flag covers just this call, as setText raises textChanged like typing does.
  settingText_ = true;
  edit_->setText(QString::fromStdString(text));
  settingText_ = false;
  edit_->setEnabled(canEdit && editable());
}

void ListPage::toggleRow(QTreeWidgetItem* row) {
  switch (rowIcon(row)) {
  case ImageIcon:
  case ProblemsIcon:
  case LocationIcon:
    runSpecialRow(row);
    break;
  case CollapsedIcon:
    expand(row);
    break;
  case ExpandedIcon:
    collapse(row);
    break;
  default:
    break;
  }
}

void ListPage::runSpecialRow(QTreeWidgetItem* row) {
  const RowContext context = contextOf(row);
  const auto record = context.parent.as<IBrevic>();
  if (rowIcon(row) == ImageIcon) {
    viewImage(ObjectOfValue(context.current).as<IBrevic>().get());
  } else if (rowIcon(row) == ProblemsIcon && record) {
    ShowProblems(record.get(), "Brevic", MB_OK);
  } else if (rowIcon(row) == LocationIcon && editable()) {
    // The chosen file goes straight into the working copy, not into the pending edits, so the cell
    // is refreshed and the page marked dirty here. A cancelled dialog changes nothing.
    ui::FileDialogRequest request;
    request.filters = {{"All Files (*.*)", "*.*"}};
    request.initialName = ValueText(context.current);
    if (const auto chosen = ui::service().chooseFile(request)) {
      PutValueByPath(workingCopy(), rowPath(row), com::ComVariant(std::string_view{*chosen}));
      fillRowCells(row, GetValueByPath(workingCopy(), rowPath(row)));
      setDirty(true);
    }
  }
}

void ListPage::viewImage(IBrevic* image) {
  const int answer = ui::service().messageBox("image(Y), ascii(N)", "view as ...",
                                              MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer != IDYES && answer != IDNO) return;
  CImageItem item;
  item.AttachItem(image);
  if (answer == IDYES) {
    StartViewer("Bitmap", item.Save(""));
    return;
  }
  const com::ComVariant pixels = item.GetData();
  // Without pixel data there is nothing to write as text.
  if (pixels.vt == VT_EMPTY) return;
  CImageArray matrix(pixels);
  matrix.WriteDat((std::filesystem::temp_directory_path() / "").string());
}

void ListPage::expand(QTreeWidgetItem* row) {
  // Removes child rows left from an earlier expansion; adding to them would show each field twice.
  collapse(row);
  const auto object = ObjectOfValue(GetValueByPath(workingCopy(), rowPath(row)));
  {
    const QSignalBlocker quiet(list_);
    addRows(row, object.get());
    row->setData(0, RoleIcon, ExpandedIcon);
  }
  row->setExpanded(true);
  // Scrolling to the last child first and then to the row brings as many children into view as fit
  // while the row itself stays visible.
  if (row->childCount() > 0) list_->scrollToItem(row->child(row->childCount() - 1));
  list_->scrollToItem(row);
}

// Child rows are deleted, not hidden. Pending edits are kept by path rather than by row, so they
// remain and show again after the next expansion.
void ListPage::collapse(QTreeWidgetItem* row) {
  const QSignalBlocker quiet(list_);
  qDeleteAll(row->takeChildren());
  if (rowIcon(row) == ExpandedIcon) row->setData(0, RoleIcon, CollapsedIcon);
}

// Finds the object that holds the row, the row's key or index in it, and its current value.
// Without a row this is the working copy itself, with "_" as the key to start from when something
// is inserted.
ListPage::RowContext ListPage::contextOf(QTreeWidgetItem* row) const {
  RowContext context;
  context.row = row;
  if (!row) {
    context.parent = workingCopy();
    context.leafKey = "_";
  } else if (isElementRow(row)) {
    context.parent = row->parent() ? ObjectOfValue(GetValueByPath(workingCopy(), rowPath(row->parent())))
                                   : com::ComPtr<IUnknown>(workingCopy());
    context.leafKey = std::to_string(elementIndex(row));
    context.current = GetValueByPath(workingCopy(), rowPath(row));
  } else {
    CStdString path = rowPath(row);
    // Needs the full path, so it comes before GetItemByPath. The leaf key is taken from `path`
    // after that call and relies on only the last step being left in it.
    context.current = GetValueByPath(workingCopy(), path);
    context.parent = GetItemByPath(workingCopy(), path, false);
    context.leafKey = path;
  }
  return context;
}

void ListPage::prepareContextMenu(QTreeWidgetItem* row) {
  // No cell was chosen by this click, so the refresh after Apply falls back to the row without a
  // column.
  clickedColumn_ = -1;
  context_ = contextOf(row);
  // The mask follows the object that holds the row, not the row's own value: a record that is an
  // element of a collection gets the collection's mask.
  const std::string_view mask = !row ? kMaskNoRow
                                : DispatchKind(context_.parent.get()) == KIND_RECORD ? kMaskInRecord
                                                                                     : kMaskInCollection;
  for (std::size_t i = 0; i < actions_.size(); ++i) actions_[i]->setEnabled(mask[i] == 'T');
}

bool ListPage::runCommand(Command command) {
  bool changed = false;
  try {
    switch (command) {
    case InsertItem:
    case InsertSubitem:
    case InsertSubcollection:
    case Duplicate:
      changed = insertNew(command);
      break;
    case Delete:
      changed = deleteRow();
      break;
    case DeleteAll:
      changed = deleteAll();
      break;
    case LoadFrom:
      changed = loadFrom();
      break;
    case SaveAs:
      changed = saveAs();
      break;
    case InsertColumn:
      changed = true;
      break;
    case Rename:
      break;
    }
  } catch (const com::ComError& error) {
    // A failed call on a record or collection is only logged, and the command then counts as
    // having changed nothing.
    DumpComError(error);
  }
  if (changed) setDirty(true);
  return changed;
}

int ListPage::ask(const std::string& text, unsigned type) const {
  return ui::service().messageBox(text, "Brevic", type);
}

// Inserts after the row of the menu or, if that row holds an object and the user agrees, as a new
// entry inside it. Returns false when the command does not fit the parent, such as a plain item in
// a collection.
bool ListPage::insertNew(Command command) {
  RowContext& context = context_;
  QTreeWidgetItem* parentRow = context.row ? context.row->parent() : nullptr;
  QTreeWidgetItem* after = context.row;
  bool first = false;
  if (command != Duplicate && context.row && ObjectOfValue(context.current)) {
    collapse(context.row);
    CStdString question;
    question.Format("Insert into the next level '%s'", rowPath(context.row).c_str());
    if (ask(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // Expanding comes before the insertion because it marks whether the row holds a collection,
      // which the path of the new child row depends on.
      expand(context.row);
      context.parent = ObjectOfValue(context.current);
      context.leafKey = "_";
      parentRow = context.row;
      after = nullptr;
      first = true;
    }
  }
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  DispatchKind(context.parent.get(), &record, &collection);
  QTreeWidgetItem* row = nullptr;
  if (record) {
    // Underscores are added until the key is free: a duplicate of name becomes name_, or name__
    // when that is taken too.
    std::string key = context.leafKey;
    while (hasField(record.get(), key)) key += "_";
    com::ComVariant value{std::string_view{}};
    // NewChildItem and NewSubCollection are given the record and the key and put the new object in
    // place, so only plain items and duplicates go through put_Field below.
    if (command == InsertSubitem) value = VariantFromObject(NewChildItem(record.get(), key).get());
    if (command == InsertSubcollection)
      value = VariantFromObject(NewSubCollection(record.get(), key).get());
    if (command == Duplicate) value = CopyValue(context.current);
    if (command == InsertItem || command == Duplicate)
      com::check(record->put_Field(com::ComBSTR(key), value), IID_IBrevic);
    row = makeFieldRow(key, value);
  } else if (collection && (command == InsertSubitem || command == Duplicate)) {
    com::ComVariant element;
    if (command == InsertSubitem) {
      element = VariantFromObject(AppendNewItem(collection.get()).get());
    } else {
      // Adds a copy; adding the same object again would let an edit of one element change the
      // other.
      const auto copy = CopyObject(ObjectOfValue(context.current).get());
      com::check(collection->Add(copy.as<IDispatch>().get()), IID_IBrevics);
      element = VariantFromObject(copy.get());
    }
    row = makeElementRow(element);
    // The collection takes new elements at its end, so the row has to go last too; anywhere else,
    // the row positions would no longer match the element indexes.
    after = nullptr;
    first = false;
  }
  if (!row) return false;
  placeRow(row, parentRow, after, first);
  // Opens the key for editing so that the user can replace the generated name. Element rows have
  // no key.
  if (!isElementRow(row)) list_->editItem(row, 0);
  return true;
}

void ListPage::placeRow(QTreeWidgetItem* row, QTreeWidgetItem* parentRow, QTreeWidgetItem* after,
                        bool first) {
  {
    const QSignalBlocker quiet(list_);
    const int count = parentRow ? parentRow->childCount() : list_->topLevelItemCount();
    // The front when `first` is set, otherwise one past `after`, so behind the row at index 2
    // means position 3, or the end when neither is given.
    const int position = first ? 0
                         : after ? (parentRow ? parentRow->indexOfChild(after)
                                              : list_->indexOfTopLevelItem(after)) + 1
                                 : count;
    if (parentRow) {
      parentRow->insertChild(position, row);
    } else {
      list_->insertTopLevelItem(position, row);
    }
    // Only now does the row have a place in the tree and therefore a path.
    fillRowCells(row, GetValueByPath(workingCopy(), rowPath(row)));
  }
  list_->setCurrentItem(row);
  list_->scrollToItem(row);
}

bool ListPage::deleteRow() {
  if (!context_.row) return false;
  CStdString question;
  question.Format("Delete item '%s'", rowPath(context_.row).c_str());
  if (ask(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  // The data goes first: elementIndex needs the row still in the tree. Later elements get their
  // new indexes by themselves once the row is gone, as an index is just the row's position.
  if (const auto record = context_.parent.as<IBrevic>()) {
    com::check(record->Remove(com::ComBSTR(context_.leafKey)), IID_IBrevic);
  } else if (const auto collection = context_.parent.as<IBrevics>()) {
    com::check(collection->Remove(elementIndex(context_.row)), IID_IBrevics);
  }
  const QSignalBlocker quiet(list_);
  // Deleting an item also takes it out of the tree, and the exchange leaves no pointer to it in
  // context_.
  delete std::exchange(context_.row, nullptr);
  return true;
}

bool ListPage::deleteAll() {
  if (ask("Delete all items", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
  // Only the parent's own contents go: nested objects may have other holders.
  if (const auto record = context_.parent.as<IBrevic>()) {
    com::check(record->RemoveAll(), IID_IBrevic);
  } else if (const auto collection = context_.parent.as<IBrevics>()) {
    com::check(collection->RemoveAll(), IID_IBrevics);
  }
  // fill deletes every row, so the pointer must not be kept past this point.
  context_.row = nullptr;
  fill();
  return true;
}

bool ListPage::loadFrom() {
  const auto record = context_.parent.as<IBrevic>();
  if (!record) return false;
  std::string key = context_.leafKey;
  while (hasField(record.get(), key)) key += "_";
  // The child is created in the record under a free key before loading, and is taken out again if
  // the load fails or returns S_FALSE.
  const auto loaded = NewChildItem(record.get(), key);
  com::ComVariant storageKey;
  const HRESULT hr = loaded->LoadFrom(com::ComBSTR(""), &storageKey);
  if (FAILED(hr) || hr == S_FALSE) {
    com::check(record->Remove(com::ComBSTR(key)), IID_IBrevic);
    return false;
  }
  const std::string stored = storageKey.vt == VT_BSTR ? ValueText(storageKey) : std::string();
  // The key stored with the data is preferred when no other field has it and the rename succeeds;
  // otherwise the generated key stays.
  if (!stored.empty() && !hasField(record.get(), stored) && RenameKey(record.get(), key, stored, false))
    key = stored;
  QTreeWidgetItem* row = makeFieldRow(key, VariantFromObject(loaded.get()));
  placeRow(row, context_.row ? context_.row->parent() : nullptr, context_.row, false);
  list_->editItem(row, 0);
  return true;
}

bool ListPage::saveAs() {
  const com::ComBSTR name(context_.row ? "|" + rowPath(context_.row) : std::string());
  if (const auto record = context_.parent.as<IBrevic>()) {
    com::check(record->SaveAs(name), IID_IBrevic);
  } else if (const auto collection = context_.parent.as<IBrevics>()) {
    com::check(collection->SaveAs(name), IID_IBrevics);
  }
  return true;
}

// Writes the resulting key back to the row in either case, so a refused or failed rename puts the
// old text back and the row keeps matching its field.
bool ListPage::renameRow(QTreeWidgetItem* row, const std::string& newKey) {
  const std::string oldKey = keyOf(row);
  // Also ends the call when a change of the row has left the key text as it was.
  if (newKey == oldKey) return true;
  bool renamed = false;
  if (editable() && !isElementRow(row)) {
    try {
      const auto record = contextOf(row).parent.as<IBrevic>();
      renamed = RenameKey(record.get(), oldKey, newKey, true);
    } catch (const com::ComError& error) {
      DumpComError(error);
    }
  }
  // Setting the text raises itemChanged again, which would call this method once more.
  const QSignalBlocker quiet(list_);
  const std::string shown = renamed ? newKey : oldKey;
  row->setText(0, QString::fromStdString(shown));
  row->setData(0, RoleKey, QString::fromStdString(shown));
  if (renamed) setDirty(true);
  return renamed;
}

// Puts the status text into each selected record and takes it from the others. It visits the rows
// now in the tree, so records on levels that are not expanded keep their status.
void ListPage::markSelection() {
  const CStdString status = PatternText("Actions", "Select", "@Status");
  const com::ComBSTR statusKey("~Status");
  for (QTreeWidgetItemIterator it(list_); *it; ++it) {
    const auto record = ObjectOfValue(GetValueByPath(workingCopy(), rowPath(*it))).as<IBrevic>();
    if (!record) continue;
    if ((*it)->isSelected()) {
      com::check(record->put_Field(statusKey, com::ComVariant(std::string_view{status})), IID_IBrevic);
      continue;
    }
    // Only this page's own mark goes: other states ("deleted") stay.
    com::ComVariant current;
    com::check(record->get_Field(statusKey, &current), IID_IBrevic);
    if (current.vt == VT_BSTR && ValueText(current) == status)
      com::check(record->Remove(statusKey), IID_IBrevic);
  }
}

void ListPage::refreshCells() {
  for (QTreeWidgetItemIterator it(list_); *it; ++it)
    fillRowCells(*it, GetValueByPath(workingCopy(), rowPath(*it)));
}

// Marks the selection, copies the edits back and then redraws. Without changes it returns at once,
// so a new selection alone is not marked.
HRESULT ListPage::Apply() {
  if (!dirty()) return S_OK;
  DebugOutput("ListPage::Apply\n");
  // The marks go in before the copy back, so that the caller's records get them.
  HRESULT hr = com::guarded([&] { markSelection(); });
  // A failure while marking stops here, before anything is copied back.
  if (SUCCEEDED(hr)) hr = applyEdits();
  if (FAILED(hr)) return hr;
  // The edits are already applied, so a failure to redraw does not change the result.
  com::guarded([&] {
    refreshCells();
    showCell(list_->currentItem(), clickedColumn_, false);
  });
  // Reached only on success; after a failure the page stays dirty and Apply can be tried again.
  setDirty(false);
  return hr;
}

}  // namespace brevic_viewer
