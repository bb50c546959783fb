#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace vesk {

// The dialogs of printing: the print dialog that chooses the printer (or a
// PDF file) and the print preview. Tests install scripted ones.
class PrintDialogs {
public:
  virtual ~PrintDialogs() = default;
  // Sets the printer up; false when the user cancelled.
  virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent) = 0;
  // Shows the pages that `paint` prints onto the printer it is given.
  virtual void ShowPreview(QPrinter& printer, QWidget* parent,
                           const std::function<void(QPrinter*)>& paint) = 0;
};

// The installed dialogs; Qt's own print and preview dialogs unless another
// set is installed.
PrintDialogs& GetPrintDialogs();
// Installs the dialogs (borrowed) for the scope's life.
class PrintDialogsScope {
public:
  explicit PrintDialogsScope(PrintDialogs& dialogs);
  ~PrintDialogsScope();
  PrintDialogsScope(const PrintDialogsScope&) = delete;
  PrintDialogsScope& operator=(const PrintDialogsScope&) = delete;

private:
  PrintDialogs* previous_;
};

}  // namespace vesk
