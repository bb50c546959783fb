/*
 * Carries a chosen printer, page layout and output file over to other QPrinter objects, always
 * from the setup constructed last of those still living.
 */
#include "vesk/views/PrinterSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace vesk {
namespace {

PrinterSetup* living = nullptr;

}  // namespace

// Setups stack through `previous_`, so they must be destroyed in reverse order of construction.
PrinterSetup::PrinterSetup() : previous_(living) { living = this; }

PrinterSetup::~PrinterSetup() { living = previous_; }

void PrinterSetup::Choose(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  // The earlier choice goes in first so that the dialog opens on it; cancelling leaves the stored
  // values alone.
  Apply(printer);
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  printerName_ = printer.printerName();
  page_ = printer.pageLayout();
  chosen_ = true;
}

void PrinterSetup::ApplyTo(QPrinter& printer) {
  if (living) living->Apply(printer);
}

void PrinterSetup::KeepOutputFile(const QPrinter& printer) {
  if (living) living->outputFile_ = printer.outputFileName();
}

void PrinterSetup::Apply(QPrinter& printer) const {
  if (chosen_) {
    // A printer's name sets its default page: the page comes after it.
    printer.setPrinterName(printerName_);
    printer.setPageLayout(page_);
  }
  if (!outputFile_.isEmpty()) printer.setOutputFileName(outputFile_);
}

}  // namespace vesk
