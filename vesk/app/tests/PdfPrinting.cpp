/*
 * Prints into a PDF file without showing a dialog, then reads the result back as page sizes, an
 * image or text. Sizes are taken from the file's bytes; the image and the text need the pdftoppm
 * and pdftotext programs on the path.
 */
#include "PdfPrinting.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace vesk::test {

bool PdfPrintDialogs::ChoosePrinter(QPrinter& printer, QWidget*) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file_);
  return true;
}

void PdfPrintDialogs::ShowPreview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {}

std::vector<QSizeF> PdfPageSizes(const QString& file) {
  QFile pdf(file);
  if (!pdf.open(QIODevice::ReadOnly)) return {};
  // Latin-1 maps each byte to one character, so binary streams in the file cannot break the
  // conversion.
  const QString text = QString::fromLatin1(pdf.readAll());
  static const QRegularExpression box(
      R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  std::vector<QSizeF> sizes;
  // The box gives two opposite corners, so the size is their difference: [0 0 595 842] gives 595 x
  // 842.
  for (const QRegularExpressionMatch& m : box.globalMatch(text))
    sizes.emplace_back(m.captured(3).toDouble() - m.captured(1).toDouble(),
                       m.captured(4).toDouble() - m.captured(2).toDouble());
  return sizes;
}

QImage RenderedPdfPage(const QString& file, int dotsPerInch) {
  // With -singlefile, pdftoppm adds no page number: "a.pdf" is rendered to "a-page.png" in the
  // same folder.
  const QString stem = QFileInfo(file).absolutePath() + "/" + QFileInfo(file).completeBaseName() + "-page";
  QProcess render;
  render.start("pdftoppm", {"-r", QString::number(dotsPerInch), "-aa", "no", "-aaVector", "no", "-f", "1",
                            "-l", "1", "-singlefile", "-png", file, stem});
  // Waiting also fails when the program could not be started, so a missing tool gives the null
  // image as well.
  if (!render.waitForFinished(60000) || render.exitCode() != 0) return {};
  return QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
}

QString PdfText(const QString& file) {
  QProcess extract;
  extract.start("pdftotext", {"-layout", file, "-"});
  if (!extract.waitForFinished(60000) || extract.exitCode() != 0) return {};
  return QString::fromUtf8(extract.readAllStandardOutput());
}

}  // namespace vesk::test
