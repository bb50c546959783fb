#pragma once

#include <functional>

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>
#include <QTreeWidget>

namespace vesk {

// A tree whose items are selected like a list's: a click selects one item,
// Ctrl-click toggles one, Shift-click and Shift with the arrow or page keys
// select the range from the anchor. The caret (the current item) moves with
// the selection. A press on a selected item is decided at release, so that a
// drag of several items can start without changing them; a second click on
// the caret's label edits it once the double-click time has passed; a
// collapse deselects what it hides. The selection counts visible items only.
//
// The tree's notifications reach its owner through the callbacks below; the
// owner sees no selection change the control makes on its way to one.
class CTreeCtrlEx : public QTreeWidget {
public:
  // What a notification carries: the clicked or reached item, the caret
  // before (itemOld), the point and the key.
  struct Notification {
    QTreeWidgetItem* itemNew = nullptr;
    QTreeWidgetItem* itemOld = nullptr;
    QPoint point;
    int key = 0;
  };
  using Notify = std::function<void(const Notification&)>;

  explicit CTreeCtrlEx(QWidget* parent = nullptr);

  // After every selection change by click and by the Shift-range keys.
  Notify onSelChanged;
  // Before a Ctrl-click toggles an item.
  Notify onSelChanging;
  // When a press on an item moved past the drag distance.
  Notify onBeginDrag;
  // After Shift with Up or Down, whether or not there was an item to reach.
  Notify onKeyDown;

  // A second click on the caret's label edits it (off by default).
  void SetEditLabels(bool on) { editLabels_ = on; }
  // The wait before a pending label edit starts; the platform's double-
  // click time unless set.
  void SetDoubleClickInterval(int milliseconds) { doubleClickInterval_ = milliseconds; }
  bool IsEditLabelPending() const { return editLabelPending_; }

  // A click on the item with the keys: plain selects it alone, Ctrl toggles
  // it, Shift selects the range from the anchor to it.
  void SelectMultiple(QTreeWidgetItem* item, Qt::KeyboardModifiers keys, QPoint point);
  // The item between a and b (in display order, both included) are selected,
  // every other visible item is deselected, and b becomes the caret; nothing
  // changes unless a or b is visible.
  void SelectItems(QTreeWidgetItem* a, QTreeWidgetItem* b);
  // Every visible item loses its selection; without keepCaret there is no
  // caret any more.
  void ClearSelection(bool keepCaret);
  int GetSelectedCount() const;
  QTreeWidgetItem* Caret() const { return currentItem(); }
  QTreeWidgetItem* SelectFirst() const { return itemFromIndex(selectFirst_); }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // The item whose icon or label lies under the point; null elsewhere.
  QTreeWidgetItem* ItemOnLabel(QPoint point) const;
  // The caret moves to the item without selecting anything.
  void SetCaret(QTreeWidgetItem* item);
  // As a single-selection tree moves its caret: the old caret loses its
  // selection, the item becomes the selected caret.
  void MoveCaretSelected(QTreeWidgetItem* item);
  // After the base moved the caret from `old`: the caret alone of the two
  // is selected.
  void SelectMovedCaret(QTreeWidgetItem* old);
  void Send(const Notify& notify, QTreeWidgetItem* itemNew, QTreeWidgetItem* itemOld,
            QPoint point = {}, int key = 0) const;
  void OnPageKey(QKeyEvent* event);
  void OnArrowKey(QKeyEvent* event);
  void StartLabelEdit();

  bool selectPending_ = false;
  QPoint clickPoint_;
  // Persistent, so that items deleted meanwhile read as none.
  QPersistentModelIndex clickedItem_;
  QPersistentModelIndex selectFirst_;
  // The press went to the base class, and so goes its release.
  bool basePress_ = false;
  bool editLabels_ = false;
  bool editLabelPending_ = false;
  int doubleClickInterval_ = -1;
  QTimer editTimer_;
};

}  // namespace vesk
