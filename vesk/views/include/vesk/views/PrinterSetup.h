#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;

namespace vesk {

// The printer and the page that every print starts from: the application
// keeps one, and File > Print Setup changes it. Prints start from the
// setup that lives, or from Qt's default printer and page when none does.
class PrinterSetup {
public:
  PrinterSetup();
  ~PrinterSetup();
  PrinterSetup(const PrinterSetup&) = delete;
  PrinterSetup& operator=(const PrinterSetup&) = delete;

  // Qt's page setup dialog on the printer as set up; what the user chose is
  // kept unless the dialog was cancelled.
  void Choose(QWidget* parent);
  // The printer takes the printer and page of the living setup.
  static void ApplyTo(QPrinter& printer);

private:
  void Apply(QPrinter& printer) const;

  // Qt's default printer and page until the user chose.
  bool chosen_ = false;
  QString printerName_;
  QPageLayout page_;
  PrinterSetup* previous_;
};

}  // namespace vesk
