// Printing the view: the whole drawing of the plane (mode 0) or the visible
// part of it (mode 1), fitted to the page below the header; or the list view's
// table (mode 2).
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/PrintDialogs.h"
#include "vesk/views/PrinterSetup.h"

namespace vesk {

void CVeskView::Print(int mode, bool preview) {
  printMode_ = mode;
  QPrinter printer(QPrinter::HighResolution);
  PrinterSetup::ApplyTo(printer);
  printer.setDocName(QString::fromStdString(document_.GetTitle()));
  const auto paint = [this](QPrinter* target) {
    if (printMode_ == printModeList) {
      if (auto* list = dynamic_cast<CVeskListView*>(FindListView(&document_))) list->PrintList(*target);
      return;
    }
    QPainter painter(target);
    PrintPage(painter, target->logicalDpiX(), target->logicalDpiY());
  };
  PrintDialogs& dialogs = GetPrintDialogs();
  if (preview)
    dialogs.ShowPreview(printer, this, paint);
  else if (dialogs.ChoosePrinter(printer, this)) {
    PrinterSetup::KeepOutputFile(printer);
    paint(&printer);
  }
  UpdateScrollSizes();
}

void CVeskView::PreparePrintDC(DeviceContext& dc) const {
  PlayGround& frame = *document_.GetPlayGround();
  const PrintMetrics& metrics = document_.GetPrintMetrics();
  frame.SetMapMode(dc, 0);
  const DevicePoint page{dc.DeviceWidth(),
                         dc.DeviceHeight() - metrics.headerHeight - metrics.footerHeight};
  const QSize client = viewport()->size();
  const DevicePoint source = printMode_ == printModeScreen
                                 ? DevicePoint{client.width(), client.height()}
                                 : frame.GetLogicalExtent(viewPlane_);
  frame.SetFitSourceSize(std::max(1, source.x), std::max(1, source.y));
  frame.SetFitTargetSize(page.x, page.y);
  // A drawing that fills the page's height before its width (a landscape
  // page) stands in the middle of the width, not at its left edge.
  const int fittedWidth = TruncateToInt(std::max(1, source.x) * frame.GetFitFactor());
  dc.SetViewportOrg({std::max(0, (page.x - fittedWidth) / 2), metrics.headerHeight});
  if (printMode_ == printModeScreen) {
    // The window starts at the scroll position as the fitted drawing has it.
    const double fit = frame.GetFitFactor();
    const DevicePoint s = ScrollPosition();
    dc.SetWindowOrg({static_cast<int>(std::trunc(s.x * fit)), static_cast<int>(std::trunc(s.y * fit))});
  }
}

void CVeskView::PrintPage(QPainter& painter, double dotsPerInchX, double dotsPerInchY) {
  const CurrentDocumentScope current(&document_);
  PlayGround* frame = document_.GetPlayGround();
  if (!frame) return;
  if (!frame->HasDeviceResolution()) {
    // Drawings are laid out in screen pixels and fitted to the page.
    DeviceContext screen(nullptr, logicalDpiX(), logicalDpiY());
    OnPrepareDC(screen);
  }
  DeviceContext dc(&painter, dotsPerInchX, dotsPerInchY);
  dc.SetPrinting(true);
  OnPrepareDC(dc);
  document_.PreparePrinting(dc);
  const PrintMetrics& metrics = document_.GetPrintMetrics();
  if (dc.DeviceWidth() < 1 || dc.DeviceHeight() - metrics.headerHeight - metrics.footerHeight < 1)
    return;
  // The drawing comes first, so that the legend tells the largest error
  // ellipse drawn on this page.
  PreparePrintDC(dc);
  DrawContents(dc);
  if (printMode_ == printModeScreen) origin_.DrawLabel(dc, viewPlane_);
  frame->SetFitTargetSize(0, 0);
  ResetDeviceMapping(dc);
  const PrintInfo page{1, 1};
  for (const int part : {1, 6, 4, 0}) document_.PrintReportPart(part, dc, viewPlane_, &page);
}

}  // namespace vesk
