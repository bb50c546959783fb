#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QTreeView>

class QMenu;
class QPagedPaintDevice;

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/views/ListRows.h"

namespace vesk {

class ListRowModel;

// One column of the list: its heading, the cell it shows (ListRows' cell
// numbers), its width in pixels and its alignment.
struct ListColumn {
  std::string title;
  int cell = 0;
  int width = 100;
  bool rightAligned = true;
};

// The tabular view of a document (view type 20): a summary of the network or
// the drawing, the items of one category with a column per value, one item
// alone (a drawing element with a row per vertex), or the error ellipses of
// the objects or relations. The tree view chooses what it shows with the path
// of hint 20 ("Network", "Network\Point", "Drawing\LINE\LINE_1").
//
// The rows keep the item and the values read when the list was filled; the
// cell texts are built when the view asks for them.
class CVeskListView : public QTreeView,
                      public AppView,
                      public DocumentObserver,
                      public CommandTarget {
public:
  CVeskListView(CVeskDoc& document, QWidget* parent);
  ~CVeskListView() override;
  CVeskListView(const CVeskListView&) = delete;
  CVeskListView& operator=(const CVeskListView&) = delete;

  // --- AppView ---
  int ViewTypeCode() const override { return viewList; }
  CVeskDoc* GetDocument() const override { return &document_; }
  void SetCaption(std::string_view) override {}

  // --- DocumentObserver ---
  // Hints 2, 1, -1 with an item and 10000 without one fill the shown
  // category again (a single item's list returns to its category); hint 20
  // shows its path.
  void OnUpdate(int hint, VeskObject* object) override;
  void OnItemsLeaving(const VeskItem* item) override;

  // --- CommandTarget ---
  bool HandlesCommand(unsigned id) const override { return commands_.HandlesCommand(id); }
  void OnCommand(unsigned id) override { commands_.OnCommand(id); }
  void OnUpdateCommand(CommandState& state) override { commands_.OnUpdateCommand(state); }

  // Shows the path: a root's summary, a category, or root\category\name.
  // A path without a backslash keeps the root shown before.
  void Fill(const std::string& path);

  const std::string& RootText() const { return rootText_; }
  const std::string& CategoryText() const { return categoryText_; }
  const std::string& SubText() const { return subText_; }
  bool EllipseMode() const { return ellipseMode_; }
  // Switches between the normal and the error-ellipse list and fills again.
  void ToggleEllipseMode();

  bool IsNetworkCategory() const;
  bool IsRootCategory() const;
  bool IsEllipseCategory() const;
  bool IsObjectCategory() const;
  bool ShowsKind(int kind) const;
  bool ShowsDistances() const { return ShowsKind(kindDistance) || ShowsKind(kindTriplet); }
  bool ShowsDirections() const { return ShowsKind(kindDirection) || ShowsKind(kindTriplet); }

  const std::vector<ListColumn>& Columns() const;
  int RowCount() const;
  const ListRow& Row(int index) const;

  // A click on a column's heading: in a category or summary the sort
  // direction flips; the network summary sorts by the column.
  void OnColumnClick(int column);

  // The items of the selected rows in selection order, each marked with its
  // row's index (listViewMark); vertex rows give none.
  std::vector<VeskItem*> GetSelectedItems();
  // After asking, the selected items leave the model in one undo step.
  void DeleteSelected();
  // The item property sheet on the selected items; their rows show the
  // values it leaves.
  void EditStdDevs();
  // The rows at the items' marks are made again; with `reset` the marks are
  // cleared.
  void RefreshRows(const std::vector<VeskItem*>& items, bool reset);
  // The context menu: its Delete takes the selected rows.
  std::unique_ptr<QMenu> BuildListMenu();
  // The properties of the item of the row at the client point.
  void OpenPropertiesAt(QPoint client);
  // The vertex coordinate at the client point edited in place, for a vertex
  // row of an element of no known entity type; false when none is there.
  bool EditVertexAt(QPoint client);

  // --- Printing (started by the 2-D view) ---
  // The rows that print: every object followed by its observations for the
  // network summary, else the network's items of the category; a drawing
  // list prints none.
  std::vector<VeskItem*> PrintedItems() const;
  // The page count of the list on the context's page (at least 1); the
  // document's print metrics must be prepared.
  int PreparePrintList(DeviceContext& dc);
  // One page: header, the list's title, the page's rows as a table, unit
  // and legend, footer.
  void OnPrint(DeviceContext& dc, const PrintInfo& info);
  // Every page into the device, each after the first on a new page.
  void PrintList(QPagedPaintDevice& device);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Return opens the current row's properties, as a double click does.
  void keyPressEvent(QKeyEvent* event) override;
  // The right button's menu, or from the keyboard (Shift+F10, the Menu key)
  // the same on the current row.
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void AddCommands();
  void FillRootSummary();
  // The summary's columns: the network's, headed for the kinds it holds, or
  // the drawing's.
  std::vector<ListColumn> SummaryColumns() const;
  // The layout's widths, widened to fit the headings.
  void SizeColumns();
  void FillCategoryList();
  // The items of the category shown; null for a path that names none.
  const std::vector<VeskItem*>* CategoryItems() const;
  void SortRows(int cell);
  // The categories' words joined: station, point and scale-bar type names.
  static std::string ObjectTypeNames();
  void PrintListPage(DeviceContext& dc, int page);
  // What the printed list is, above its table: the document, and the
  // category's error ellipses or items.
  std::string PrintTitle() const;
  // Whether the printed objects show a station's rotations: in the network
  // summary and the station list.
  bool PrintsRotations() const;
  // The table's header lines (with the column rules) from y on; returns the
  // number of lines, drawing nothing when `dc` is null. The column edges of
  // the last line go to `lastColumns` when given.
  int PrintHeader(DeviceContext* dc, int y, std::span<const int>* lastColumns);

  CVeskDoc& document_;
  CommandTable commands_;
  std::unique_ptr<ListRowModel> model_;
  bool ellipseMode_ = false;
  std::string rootText_;
  std::string categoryText_;
  std::string subText_;
  // The factor of every sort; flipped by each accepted column click.
  int sortDirection_ = 1;
  // Rows per printed page, and the items that print (PreparePrintList).
  int printLinesPerPage_ = 1;
  std::vector<VeskItem*> printItems_;
  // While the standard deviations are edited, the document's refills wait.
  bool updatesSuppressed_ = false;
};

}  // namespace vesk
