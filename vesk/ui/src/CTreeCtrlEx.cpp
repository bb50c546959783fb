/*
 * Replaces QTreeWidget's own selection rules: plain, Ctrl and Shift clicks pick one item, toggle
 * one or take a range, while the caret (Qt's current item) moves separately. A press records the
 * item, a move may turn it into a drag, and the release completes a selection left pending. Shift
 * ranges by mouse and by keys start at one shared anchor, selectFirst_. With label editing on, a
 * plain click on the caret opens its label after a delay.
 */
#include "vesk/ui/CTreeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

namespace vesk {
namespace {

// Goes down through every level, because itemBelow, which counting and clearing walk with, skips
// the rows under a collapsed parent: an item left selected there would be neither counted nor
// cleared.
void DeselectDescendants(QTreeWidgetItem& item) {
  for (int i = 0; i < item.childCount(); ++i) {
    item.child(i)->setSelected(false);
    DeselectDescendants(*item.child(i));
  }
}

}  // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  // The control decides every selection itself; the base only moves the caret.
  setSelectionMode(QAbstractItemView::MultiSelection);
  // The base may not open an editor by itself; StartLabelEdit does it with editItem.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHeaderHidden(true);
  editTimer_.setSingleShot(true);
  connect(&editTimer_, &QTimer::timeout, this, [this] { StartLabelEdit(); });
  // A collapse deselects what it hides.
  connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { DeselectDescendants(*item); });
}

// itemAt also hits an item left of its label, in the indentation with the expand mark. Such a
// point gives null here, so the press goes to the base, which can expand or collapse the branch.
QTreeWidgetItem* CTreeCtrlEx::ItemOnLabel(QPoint point) const {
  QTreeWidgetItem* item = itemAt(point);
  if (!item) return nullptr;
  return visualItemRect(item).contains(point) ? item : nullptr;
}

// NoUpdate keeps the selection as it is; setCurrentItem would change it by the selection mode.
// Null leaves the tree without a caret.
void CTreeCtrlEx::SetCaret(QTreeWidgetItem* item) {
  selectionModel()->setCurrentIndex(item ? indexFromItem(item) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
}

void CTreeCtrlEx::MoveCaretSelected(QTreeWidgetItem* item) {
  if (QTreeWidgetItem* old = currentItem(); old && old != item) old->setSelected(false);
  SetCaret(item);
  if (item) item->setSelected(true);
}

// For use after the base has moved the caret: the selection follows from `old` to the new current
// item.
void CTreeCtrlEx::SelectMovedCaret(QTreeWidgetItem* old) {
  if (old && old != currentItem()) old->setSelected(false);
  if (QTreeWidgetItem* caret = currentItem()) caret->setSelected(true);
}

void CTreeCtrlEx::Send(const Notify& notify, QTreeWidgetItem* itemNew, QTreeWidgetItem* itemOld,
                       QPoint point, int key) const {
  if (notify) notify({itemNew, itemOld, point, key});
}

// --- Mouse ---

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = ItemOnLabel(point);
  const Qt::KeyboardModifiers keys = event->modifiers();
  basePress_ = false;
  // Two or more selected items survive a right press; otherwise the item under the mouse becomes
  // the selected caret.
  if (event->button() == Qt::RightButton) {
    if (item && GetSelectedCount() < 2) MoveCaretSelected(item);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    basePress_ = true;
    QTreeWidget::mousePressEvent(event);
    return;
  }
  // This press leaves clickedItem_ unset, so it cannot begin a drag.
  if (editLabels_ && item && item == currentItem() &&
      !(keys & (Qt::ShiftModifier | Qt::ControlModifier))) {
    ClearSelection(false);
    SetCaret(item);
    item->setSelected(true);
    editLabelPending_ = true;
    // The wait lasts as long as a double click may take, so that a second press can still cancel
    // the edit. A negative doubleClickInterval_ means the platform's interval.
    editTimer_.start(doubleClickInterval_ >= 0 ? doubleClickInterval_
                                              : QApplication::styleHints()->mouseDoubleClickInterval());
    return;
  }
  editLabelPending_ = false;
  if (!item) {
    // The base saw this press, so it must also get the moves and the release that belong to it.
    basePress_ = true;
    QTreeWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  clickedItem_ = indexFromItem(item);
  clickPoint_ = point;
  if (!item->isSelected()) {
    SelectMultiple(item, keys, point);
    selectPending_ = false;
  } else {
    // A press on a selected item changes nothing yet: it may begin a drag of the whole selection,
    // which a plain click would reduce to one item. The release selects if no drag began.
    selectPending_ = true;
  }
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  if (selectPending_) {
    // If the item has been removed since the press, the persistent index is invalid and
    // SelectMultiple gets null, which it ignores.
    SelectMultiple(itemFromIndex(clickedItem_), event->modifiers(), event->position().toPoint());
    selectPending_ = false;
  }
  clickedItem_ = QPersistentModelIndex();
  if (basePress_) QTreeWidget::mouseReleaseEvent(event);
  basePress_ = false;
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (QTreeWidgetItem* item = itemFromIndex(clickedItem_)) {
    const int distance = QApplication::startDragDistance();
    if (std::abs(point.x() - clickPoint_.x()) > distance ||
        std::abs(point.y() - clickPoint_.y()) > distance) {
      // The drag takes the selection as it stands, so the release must not change it. Clearing
      // clickedItem_ below lets onBeginDrag go out once per press.
      selectPending_ = false;
      Send(onBeginDrag, item, nullptr, point);
      clickedItem_ = QPersistentModelIndex();
    }
    return;
  }
  // The base would select the items a held button passes over.
  if (basePress_ || !(event->buttons() & Qt::LeftButton)) QTreeWidget::mouseMoveEvent(event);
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  // After the base, which may treat the double click as a press.
  editLabelPending_ = false;
  editTimer_.stop();
}

// The timer is not stopped when another press clears editLabelPending_, so the flag decides here
// whether the edit still counts.
void CTreeCtrlEx::StartLabelEdit() {
  if (editLabelPending_)
    if (QTreeWidgetItem* caret = currentItem()) {
      caret->setFlags(caret->flags() | Qt::ItemIsEditable);
      editItem(caret);
    }
  editLabelPending_ = false;
}

// --- Selection ---

void CTreeCtrlEx::SelectMultiple(QTreeWidgetItem* item, Qt::KeyboardModifiers keys, QPoint point) {
  if (!item) return;
  QTreeWidgetItem* const oldCaret = currentItem();
  // Shift selects from the anchor and leaves the anchor in place. After a click on A, a Ctrl click
  // on B and a Shift click on D, the range is A to D, since Ctrl sets the anchor only when there
  // is none.
  if (keys & Qt::ShiftModifier) {
    if (!itemFromIndex(selectFirst_)) selectFirst_ = indexFromItem(oldCaret ? oldCaret : item);
    SelectItems(itemFromIndex(selectFirst_), item);
  } else if (keys & Qt::ControlModifier) {
    const bool itemWasSelected = item->isSelected();
    const bool caretWasSelected = oldCaret && oldCaret->isSelected();
    Send(onSelChanging, item, nullptr, point);
    if (!itemWasSelected) {
      SetCaret(item);
      item->setSelected(true);
    } else {
      // Deselecting with Ctrl leaves the caret where it was.
      item->setSelected(false);
    }
    if (caretWasSelected && oldCaret != item) oldCaret->setSelected(true);
    if (!itemFromIndex(selectFirst_)) selectFirst_ = indexFromItem(item);
  } else {
    ClearSelection(false);
    SetCaret(item);
    item->setSelected(true);
    selectFirst_ = indexFromItem(item);
  }
  Send(onSelChanged, item, oldCaret);
}

// Selects the visible rows from one end to the other, in either order, and deselects the rest.
// With a on row 4 and b on row 2, row 2 turns `inside` on, row 4 is selected and then turns it
// off, and row 5 is deselected. The first pass leaves all as it is when neither end is on a
// visible row.
void CTreeCtrlEx::SelectItems(QTreeWidgetItem* a, QTreeWidgetItem* b) {
  if (!a || !b) return;
  bool met = false;
  for (QTreeWidgetItem* item = topLevelItem(0); item && !met; item = itemBelow(item))
    met = item == a || item == b;
  if (!met) return;
  SetCaret(b);
  bool inside = false;
  for (QTreeWidgetItem* item = topLevelItem(0); item; item = itemBelow(item)) {
    const bool end = item == a || item == b;
    const bool first = end && !inside;
    if (first) inside = true;
    item->setSelected(inside);
    // When a and b are the same item, its row is both start and end of the range.
    if (end && (!first || a == b)) inside = false;
  }
}

// `keepCaret` keeps the caret's position, not its selection.
void CTreeCtrlEx::ClearSelection(bool keepCaret) {
  if (!keepCaret) SetCaret(nullptr);
  for (QTreeWidgetItem* item = topLevelItem(0); item; item = itemBelow(item))
    item->setSelected(false);
}

int CTreeCtrlEx::GetSelectedCount() const {
  int count = 0;
  for (QTreeWidgetItem* item = topLevelItem(0); item; item = itemBelow(item))
    if (item->isSelected()) ++count;
  return count;
}

// --- Keys ---

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: OnPageKey(event); break;
    case Qt::Key_Up:
    case Qt::Key_Down: OnArrowKey(event); break;
    default: QTreeWidget::keyPressEvent(event); break;
  }
}

void CTreeCtrlEx::OnPageKey(QKeyEvent* event) {
  if (event->modifiers() & Qt::ShiftModifier) {
    // The base moves the caret by a page; SelectItems then overwrites whatever the base selected
    // on the way.
    QTreeWidget::keyPressEvent(event);
    SelectItems(itemFromIndex(selectFirst_), currentItem());
    Send(onSelChanged, currentItem(), nullptr);
    return;
  }
  if (GetSelectedCount() > 1) ClearSelection(true);
  QTreeWidgetItem* const old = currentItem();
  QTreeWidget::keyPressEvent(event);
  SelectMovedCaret(old);
  selectFirst_ = indexFromItem(currentItem());
}

void CTreeCtrlEx::OnArrowKey(QKeyEvent* event) {
  QTreeWidgetItem* const caret = currentItem();
  QTreeWidgetItem* target = nullptr;
  // Taken before the base handles the key, which would move the caret. Null at the first or last
  // row.
  if (caret) target = event->key() == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret);
  if (!(event->modifiers() & Qt::ShiftModifier)) {
    if (GetSelectedCount() > 1) ClearSelection(true);
    if (target || !caret) {
      QTreeWidget::keyPressEvent(event);
      SelectMovedCaret(caret);
    }
    selectFirst_ = indexFromItem(currentItem());
    return;
  }
  if (target) {
    SetCaret(target);
    // When both rows are already selected, only the caret moves and the selection keeps its
    // extent.
    if (!target->isSelected() || !caret->isSelected()) SelectItems(itemFromIndex(selectFirst_), target);
    Send(onSelChanged, target, nullptr);
  }
  // Sent for every arrow key with Shift, with a null item when there was no row to move to.
  Send(onKeyDown, target, nullptr, {}, event->key());
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  // Repaints all rows, as styles may draw a selection differently with and without the focus.
  viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace vesk
