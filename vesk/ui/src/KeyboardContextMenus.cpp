/*
 * Opens context menus from the keyboard: a Menu or Shift+F10 press on a widget becomes a context
 * menu event sent to that widget, placed at its text cursor. Keyboard-made context menu events
 * that arrive at a native window are swallowed, so one key press does not ask for two menus.
 */
#include "vesk/ui/KeyboardContextMenus.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vesk {
namespace {

bool OpensContextMenu(const QKeyEvent& key) {
  return key.key() == Qt::Key_Menu ||
         (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

}  // namespace

bool KeyboardContextMenus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && watched->isWindowType())
    return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (!OpensContextMenu(key)) return false;
  auto& widget = *static_cast<QWidget*>(watched);
  const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at), key.modifiers());
  QCoreApplication::sendEvent(&widget, &menu);
  return true;
}

}  // namespace vesk
