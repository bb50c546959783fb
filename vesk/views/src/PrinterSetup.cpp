#include "vesk/views/PrinterSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace vesk {
namespace {

PrinterSetup* living = nullptr;

}  // namespace

PrinterSetup::PrinterSetup() : previous_(living) {
  const QPrinter printer(QPrinter::HighResolution);
  printerName_ = printer.printerName();
  page_ = printer.pageLayout();
  living = this;
}

PrinterSetup::~PrinterSetup() { living = previous_; }

bool PrinterSetup::Choose(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  Apply(printer);
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  printerName_ = printer.printerName();
  page_ = printer.pageLayout();
  return true;
}

void PrinterSetup::ApplyTo(QPrinter& printer) {
  if (living) living->Apply(printer);
}

void PrinterSetup::Apply(QPrinter& printer) const {
  // A printer's name sets its default page: the page comes after it.
  printer.setPrinterName(printerName_);
  printer.setPageLayout(page_);
}

}  // namespace vesk
