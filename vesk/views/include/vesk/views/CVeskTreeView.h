#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>
#include <QTreeWidget>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/ui/CommandTarget.h"
#include "vesk/ui/TreeHelpers.h"

class QMenu;

namespace vesk {

class CVeskView;
class VeskDataHelper;
class VeskItem;

// The tree of a document's model (view type 30): the root "Network" with one
// category per item kind, and, while the drawing has elements, the root
// "Drawing" with one category per DXF entity type; under each category one
// leaf per item, sorted by name, its text asked of the item when shown.
//
// Filled lazily: a node's children exist only while it is expanded; a
// collapsed node with children in the model holds one empty placeholder so
// that it shows its button. Rebuilds keep which roots and categories were
// expanded and selected, by their text.
//
// Selecting a node tells the views its path (hint 20); a click on a leaf
// locates its item in the first 2-D view, a double click opens an object's
// properties (Return any selected item's), the context menu of an object
// (the right button's, Shift+F10 or the Menu key) defines observations from it,
// and items dragged from a 2-D view of the document and dropped on an
// object become observations between it and them.
class CVeskTreeView : public QTreeWidget,
                      public AppView,
                      public DocumentObserver,
                      public CommandTarget {
public:
  // Saved node states.
  static constexpr int stateSelected = 0x02;
  static constexpr int stateExpanded = 0x20;

  // Registers with the document and builds the roots: the network root
  // expanded, the drawing root collapsed.
  CVeskTreeView(CVeskDoc& document, QWidget* parent);
  ~CVeskTreeView() override;
  CVeskTreeView(const CVeskTreeView&) = delete;
  CVeskTreeView& operator=(const CVeskTreeView&) = delete;

  // --- AppView ---
  int ViewTypeCode() const override { return viewTree; }
  CVeskDoc* GetDocument() const override { return &document_; }
  void SetCaption(std::string_view) override {}

  // --- DocumentObserver ---
  // Hints 10, 2, 1 and -1 with an item refresh its category and show the
  // item; 10000 without an object rebuilds the tree.
  void OnUpdate(int hint, VeskObject* object) override;
  void OnItemsLeaving(const VeskItem* item) override;

  // --- CommandTarget: the define commands and Delete ---
  bool HandlesCommand(unsigned id) const override { return commands_.HandlesCommand(id); }
  void OnCommand(unsigned id) override { commands_.OnCommand(id); }
  void OnUpdateCommand(CommandState& state) override { commands_.OnUpdateCommand(state); }

  QTreeWidgetItem* NetworkRoot() const { return networkRoot_; }
  // Null while the drawing has no elements.
  QTreeWidgetItem* DrawingRoot() const { return drawingRoot_; }

  // Recreates every node; the expanded and selected roots and categories
  // stay so, and with an item its root and category are expanded too.
  void Rebuild(VeskItem* item);
  // The item of a leaf, found by its category's text and its own; false
  // for any other node.
  bool ItemOfTreeItem(const QTreeWidgetItem* node, VeskItem** item) const;
  // The leaf at the client point of the viewport; null elsewhere.
  QTreeWidgetItem* ItemAtCursor(QPoint client, VeskItem** item) const;
  // The selected leaf, where the keyboard's cursor stands: after asking, its
  // item leaves the model.
  void DeleteAtCursor();
  // The item of the selected leaf; null when no leaf is selected.
  VeskItem* SelectedLeafItem() const;

  // The "&Define" menu for the object of the leaf at the client point, which
  // becomes the menu object; null elsewhere.
  std::unique_ptr<QMenu> BuildItemMenu(QPoint client);
  VeskItem* MenuObject() const { return menuObject_; }
  // The command of the observation kind (type id): with a menu object the
  // Observation dialog with it as the source, else the first 2-D view's add
  // mode of the kind switched on or off.
  void DefineObservation(int typeId);

  // How long a drag must hover over a node before it expands (1000 ms).
  void SetHoverInterval(int milliseconds) { hoverTimer_.setInterval(milliseconds); }

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Return opens the selected leaf's property sheet.
  void keyPressEvent(QKeyEvent* event) override;
  // The right button's menu, or from the keyboard the selected leaf's.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void AddCommands();
  void BuildRoots();
  void FillRoot(QTreeWidgetItem* root, bool collapsed);
  void FillCategory(QTreeWidgetItem* root, QTreeWidgetItem* category, bool collapsed);
  void OnExpansion(QTreeWidgetItem* node, bool expanded);
  void OnSelectionChanged(QTreeWidgetItem* node);
  void SaveState(const QTreeWidgetItem& node);
  void MergeState(const std::string& text, int bits);
  int RestoreState(QTreeWidgetItem& node);
  // The first shown category of the type name, its leaves made anew.
  QTreeWidgetItem* RefreshCategory(const std::string& typeName, int hint);
  // Start: the node under the cursor is selected and the hover timer runs.
  // Else (the timer fired): that node, still under the cursor, expands.
  void HoverAt(bool start);
  void StopHover();
  CVeskView* FirstPlanView() const;
  // Every leaf shown now.
  std::vector<ItemLeaf*> ShownLeaves() const;
  void DropLeafIndex();

  CVeskDoc& document_;
  CommandTable commands_;
  QTreeWidgetItem* networkRoot_ = nullptr;
  QTreeWidgetItem* drawingRoot_ = nullptr;
  std::map<std::string, int> itemStates_;
  VeskItem* menuObject_ = nullptr;
  QTimer hoverTimer_;
  QPersistentModelIndex hoverItem_;
  bool busy_ = false;
  // Where the mouse (or a drag) was last seen over the viewport.
  QPoint cursor_;
  std::shared_ptr<VeskDataHelper> dataHelper_;
  // The leaves shown now, by item: made when an item leaves, as a category
  // of many leaves opens faster without it; dropped whenever leaves come or go.
  std::unordered_map<const VeskItem*, ItemLeaf*> leafIndex_;
  bool leafIndexMade_ = false;
};

}  // namespace vesk
