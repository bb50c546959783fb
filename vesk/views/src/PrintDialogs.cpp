/*
 * Shows Qt's modal print and preview dialogs behind an interface that can be swapped: callers
 * reach the implementation in force through GetPrintDialogs, and a PrintDialogsScope puts another
 * in its place for as long as it lives.
 */
#include "vesk/views/PrintDialogs.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vesk {
namespace {

class QtPrintDialogs : public PrintDialogs {
public:
  bool ChoosePrinter(QPrinter& printer, QWidget* parent) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  void ShowPreview(QPrinter& printer, QWidget* parent,
                   const std::function<void(QPrinter*)>& paint) override {
    QPrintPreviewDialog dialog(&printer, parent);
    // `paint` can be held by reference because the connection dies with the dialog, before this
    // call returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(target); });
    dialog.exec();
  }
};

PrintDialogs*& Installed() {
  static QtPrintDialogs qtDialogs;
  static PrintDialogs* installed = &qtDialogs;
  return installed;
}

}  // namespace

PrintDialogs& GetPrintDialogs() { return *Installed(); }

// Only the address is kept, so `dialogs` must outlive the scope; nested scopes must end in reverse
// order.
PrintDialogsScope::PrintDialogsScope(PrintDialogs& dialogs) : previous_(Installed()) {
  Installed() = &dialogs;
}

PrintDialogsScope::~PrintDialogsScope() { Installed() = previous_; }

}  // namespace vesk
