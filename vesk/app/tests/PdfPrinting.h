#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <vector>

#include "vesk/views/PrintDialogs.h"

namespace vesk::test {

// The print dialog as a user who prints into a PDF file of the name; the
// preview shows nothing.
class PdfPrintDialogs : public PrintDialogs {
public:
  explicit PdfPrintDialogs(QString file) : file_(std::move(file)) {}
  bool ChoosePrinter(QPrinter& printer, QWidget* parent) override;
  void ShowPreview(QPrinter& printer, QWidget* parent,
                   const std::function<void(QPrinter*)>& paint) override;

private:
  QString file_;
};

// The pages' sizes in points as the PDF file gives them.
std::vector<QSizeF> PdfPageSizes(const QString& file);
// The first page of the PDF file rendered at the dots per inch without
// smoothing, as pdftoppm renders it; a null image when it cannot.
QImage RenderedPdfPage(const QString& file, int dotsPerInch);
// The text of the PDF file's pages as pdftotext lays it out; empty when it
// cannot be read.
QString PdfText(const QString& file);

}  // namespace vesk::test
