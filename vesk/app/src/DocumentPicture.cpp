#include "vesk/app/DocumentPicture.h"

#include <cmath>

#include <QPainter>

#include "vesk/app/CVeskApp.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

constexpr DevicePoint sizeWithoutFrame{3000, 3000};

CVeskView* FirstPlanView(CVeskDoc& document) { return dynamic_cast<CVeskView*>(FindView(&document, 0)); }

// The drawing's size in its units (screen pixels), measured on the screen
// when no view has measured it yet.
DevicePoint DrawingSize(CVeskDoc& document, double dotsPerInchX, double dotsPerInchY) {
  PlayGround* frame = document.GetPlayGround();
  if (!frame) return sizeWithoutFrame;
  if (!frame->HasDeviceResolution()) frame->SetDeviceResolution(DeviceContext(nullptr, dotsPerInchX, dotsPerInchY));
  const CVeskView* view = FirstPlanView(document);
  return frame->GetLogicalExtent(view ? view->GetPlane() : 0);
}

// The document is the current one of every model call while it is drawn.
class DrawingDocumentScope {
public:
  explicit DrawingDocumentScope(CVeskDoc& document) : app_(GetApp()) {
    if (app_) app_->SetDrawingDocument(&document);
  }
  ~DrawingDocumentScope() {
    if (app_) app_->SetDrawingDocument(nullptr);
  }
  DrawingDocumentScope(const DrawingDocumentScope&) = delete;
  DrawingDocumentScope& operator=(const DrawingDocumentScope&) = delete;

private:
  CVeskApp* app_;
};

}  // namespace

QSize DocumentPictureExtent(CVeskDoc& document, double dotsPerInchX, double dotsPerInchY) {
  const DevicePoint size = DrawingSize(document, dotsPerInchX, dotsPerInchY);
  return {static_cast<int>(std::lround(size.x * 100.0 / dotsPerInchX)),
          static_cast<int>(std::lround(size.y * 100.0 / dotsPerInchY))};
}

QImage DrawDocumentPicture(CVeskDoc& document, double dotsPerInchX, double dotsPerInchY) {
  const DevicePoint size = DrawingSize(document, dotsPerInchX, dotsPerInchY);
  QImage picture(size.x, size.y, QImage::Format_RGB32);
  picture.fill(Qt::white);
  CVeskView* view = FirstPlanView(document);
  PlayGround* frame = document.GetPlayGround();
  if (!view || !frame) return picture;
  QPainter painter(&picture);
  DeviceContext dc(&painter, dotsPerInchX, dotsPerInchY);
  // One drawing unit to a pixel of the picture; the views set their own
  // mapping again before they draw.
  DeviceContext screen;
  frame->ApplyMapMode(screen);
  frame->SetMapMode(dc, MM_ANISOTROPIC);
  dc.SetWindowOrg({0, 0});
  dc.SetWindowExt(size);
  dc.SetViewportExt(size);
  {
    const DrawingDocumentScope drawing(document);
    view->DrawContents(dc);
  }
  frame->SetMapMode(screen, screen.GetMapMode());
  return picture;
}

}  // namespace vesk
