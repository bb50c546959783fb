/*
 * Finds the main window among Qt's top-level widgets: the first QMainWindow met, or null.
 */
#include "vesk/ui/MainWindow.h"

#include <QApplication>
#include <QMainWindow>

namespace vesk {

QMainWindow* GetMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<QMainWindow*>(widget)) return window;
  return nullptr;
}

}  // namespace vesk
