#pragma once

class QMainWindow;

namespace vesk {

// The application's main window: its first top-level main window; null
// before one exists.
QMainWindow* GetMainWindow();

}  // namespace vesk
