#pragma once

#include <string>
#include <vector>

#include "PageBase.h"
#include "com/com_variant.h"

class QLineEdit;
class QMenu;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace brevic_viewer {

// The editable page: one row per field of the record, nested records and
// collections opened in place below their row (collection elements as rows
// with one column per common key), an edit box for the value of the chosen
// cell, and a context menu to insert, duplicate, delete, load and save.
class ListPage : public PageBase {
public:
  enum Command {
    Rename = 0, InsertItem = 1, InsertSubitem = 2, Duplicate = 3, Delete = 4, DeleteAll = 5,
    LoadFrom = 6, SaveAs = 7, InsertSubcollection = 8, InsertColumn = 9
  };
  // Row images.
  enum Icon { PlainIcon = 0, CollapsedIcon = 1, ExpandedIcon = 2, ImageIcon = 3, ProblemsIcon = 4,
              LocationIcon = 5 };

  ListPage();
  HRESULT Apply() override;

  QTreeWidget* list() const { return list_; }
  QLineEdit* editBox() const { return edit_; }
  QMenu* contextMenu() const { return menu_; }
  static int rowIcon(const QTreeWidgetItem* row);

  // A click on a cell: the row becomes current and its cell is shown.
  void clickCell(QTreeWidgetItem* row, int column);
  // A double click: objects open or close below their row.
  void doubleClickCell(QTreeWidgetItem* row, int column);
  // Prepares the context menu for the row (null: empty space) and enables
  // what applies there.
  void prepareContextMenu(QTreeWidgetItem* row);
  // Runs a command on the row the context menu was prepared for; true when
  // it changed something.
  bool runCommand(Command command);
  // Renames a record row's key; false (and the old key kept) when refused.
  bool renameRow(QTreeWidgetItem* row, const std::string& newKey);
  // The key path of a row, and of one of its columns (-1: none).
  std::string rowPath(const QTreeWidgetItem* row, int column = -1) const;

protected:
  QWidget* createWidget(QWidget* parent) override;
  HRESULT showObject(IUnknown* working) override;

private:
  struct RowContext {
    QTreeWidgetItem* row = nullptr;
    com::ComPtr<IUnknown> parent;
    std::string leafKey;
    com::ComVariant current;
  };

  void fill();
  // Adds the rows of a record's fields or a collection's elements below
  // `parent` (the top level when null).
  void addRows(QTreeWidgetItem* parent, IUnknown* object);
  QTreeWidgetItem* makeFieldRow(const std::string& key, const VARIANT& value);
  QTreeWidgetItem* makeElementRow(const VARIANT& element);
  void fillRowCells(QTreeWidgetItem* row, const VARIANT& value);
  std::vector<std::string> columnKeys(const QTreeWidgetItem* row) const;
  void updateHeader(const QTreeWidgetItem* row);
  void showCell(QTreeWidgetItem* row, int column, bool expand);
  void toggleRow(QTreeWidgetItem* row);
  void runSpecialRow(QTreeWidgetItem* row);
  // Shows an image record as a bitmap in its viewer program, or writes its
  // pixels as a DAT matrix file.
  void viewImage(IBrevic* image);
  void collapse(QTreeWidgetItem* row);
  void expand(QTreeWidgetItem* row);
  RowContext contextOf(QTreeWidgetItem* row) const;
  bool insertNew(Command command);
  bool deleteRow();
  bool deleteAll();
  bool loadFrom();
  bool saveAs();
  void placeRow(QTreeWidgetItem* row, QTreeWidgetItem* parentRow, QTreeWidgetItem* after,
                bool first);
  void markSelection();
  void refreshCells();
  int ask(const std::string& text, unsigned type) const;

  QTreeWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QMenu* menu_ = nullptr;
  std::vector<QAction*> actions_;
  std::vector<std::string> topColumns_;
  RowContext context_;
  std::string shownPath_;
  int clickedColumn_ = -1;
  bool settingText_ = false;
};

}  // namespace brevic_viewer
