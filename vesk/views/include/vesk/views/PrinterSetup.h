#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;

namespace vesk {

// The printer and the page that every print starts from: the application
// keeps one, and File > Print Setup changes it. Prints start from the
// setup that lives, or from Qt's default printer and page when none does.
// It also keeps the file the print dialog last printed into, which the next
// print dialog proposes.
class PrinterSetup {
public:
  PrinterSetup();
  ~PrinterSetup();
  PrinterSetup(const PrinterSetup&) = delete;
  PrinterSetup& operator=(const PrinterSetup&) = delete;

  // Qt's page setup dialog on the printer as set up; what the user chose is
  // kept unless the dialog was cancelled.
  void Choose(QWidget* parent);
  // The printer takes the printer and page of the living setup, and the
  // file printed into last.
  static void ApplyTo(QPrinter& printer);
  // After the print dialog was accepted: the file it printed into (none for
  // a printer) is the one the next print proposes.
  static void KeepOutputFile(const QPrinter& printer);

private:
  void Apply(QPrinter& printer) const;

  // Qt's default printer and page until the user chose.
  bool chosen_ = false;
  QString printerName_;
  QPageLayout page_;
  QString outputFile_;
  PrinterSetup* previous_;
};

}  // namespace vesk
