#pragma once

#include <QObject>

namespace vesk {

// Opens context menus from the keyboard, installed on the application:
// Shift+F10 and the Menu key send the focus widget the context-menu event the
// right button would, marked as coming from the keyboard and placed at the
// widget's input position (its current item, say). The window system's own
// event for the Menu key, where it sends one, is dropped: the menu opens once.
class KeyboardContextMenus : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vesk
