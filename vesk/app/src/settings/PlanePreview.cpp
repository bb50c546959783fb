/*
 * Draws the chosen plane of the document with its boundary, a marker at the coordinate origin, the
 * network's outline and a marker at the outline's centre. Without a document frame it draws a
 * legend symbol where the user last clicked instead, chosen by the region clicked.
 */
#include "vesk/app/settings/PlanePreview.h"

#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

constexpr int legendSymbolSize = 10;

bool Holds(const QRect& region, QPoint point) {
  // The right and bottom edges are excluded, so neighbouring regions never share a pixel.
  return point.x() >= region.left() && point.y() >= region.top() &&
         point.x() < region.left() + region.width() && point.y() < region.top() + region.height();
}

}  // namespace

std::optional<LegendSymbol> LegendSymbolAt(QPoint point, QSize size) {
  const int w = size.width();
  const int h = size.height();
  const QPoint centre(w / 2, h / 2);
  const QSize quarter(w / 4, h / 4);
  const QSize half(w / 2, h / 2);
  // The centre region overlaps all four quadrants and must stay first, since the first match wins.
  // In a 200 by 100 widget it covers x 50 to 149 and y 25 to 74, so (60, 30) gives relation and
  // (10, 10) triplet.
  const struct {
    QRect region;
    LegendSymbol symbol;
  } regions[] = {
      {QRect(centre - QPoint(quarter.width(), quarter.height()), QSize(2 * quarter.width(), 2 * quarter.height())),
       LegendSymbol::relation},
      {QRect(QPoint(0, 0), half), LegendSymbol::triplet},
      {QRect(centre, half), LegendSymbol::direction},
      {QRect(QPoint(w / 2, 0), half), LegendSymbol::distance},
      {QRect(QPoint(0, h / 2), half), LegendSymbol::heightDifference},
  };
  for (const auto& r : regions)
    if (Holds(r.region, point)) return r.symbol;
  // Reached with odd sizes, for example: at width 201 the halves are 100 wide and cover x 0 to
  // 199, leaving x = 200 outside.
  return std::nullopt;
}

PlanePreview::PlanePreview(CVeskDoc* document, const Settings& settings, QWidget* parent)
    : QWidget(parent), document_(document), settings_(settings) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void PlanePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (document_ && document_->GetPlayGround())
    PaintPlane(painter);
  else if (clickPoint_)
    PaintLegendSymbol(painter);
}

void PlanePreview::mousePressEvent(QMouseEvent* event) {
  // Stored on each press, but drawn only while there is no document frame.
  clickPoint_ = event->position().toPoint();
  update();
}

void PlanePreview::PaintPlane(QPainter& painter) {
  // A copy, so that the document's frame keeps its own mapping mode.
  const std::unique_ptr<PlayGround> frame = document_->GetPlayGround()->Clone();
  const int plane = settings_.plane;
  DeviceContext dc(&painter, logicalDpiX(), logicalDpiY());
  frame->SetDeviceResolution(dc);
  frame->SetMapMode(dc, MM_ANISOTROPIC);
  const DevicePoint extent = frame->GetLogicalExtent(plane);
  // An empty extent can't be scaled to the widget, so nothing is drawn.
  if (extent.x <= 0 || extent.y <= 0) return;
  // Window and viewport extents together stretch the plane over the whole widget, each axis with
  // its own scale. They must be set before toScreen is used, as LPtoDP depends on them.
  dc.SetWindowExt(extent);
  dc.SetViewportExt({width(), height()});

  painter.setPen(QPen(Qt::black, 1));
  if (settings_.showBoundary) frame->DrawFrame(dc, plane);

  // Goes from model coordinates through the frame's logical units to widget pixels.
  const auto toScreen = [&](double h, double v) {
    const DevicePoint p = dc.LPtoDP(frame->ToDevice(h, v, plane));
    return QPoint(p.x, p.y);
  };
  const QSize box(width() / 20, height() / 20);
  const auto drawBox = [&](QPoint centre, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(centre - QPoint(box.width() / 2, box.height() / 2), box));
  };
  drawBox(toScreen(0.0, 0.0), QColor(255, 0, 0));

  const std::array<double, 3>& offset = settings_.offset;
  QPolygon outline;
  const int h = PlayGround::HorzAxis(plane);
  const int v = PlayGround::VertAxis(plane);
  for (const VeskItem* object : document_->GetNetwork().GetAllObjects()) {
    const Location& at = object->position;
    // The pending offset is subtracted from the drawn position only: an object at 120 with offset
    // 20 appears at 100, and the network keeps its coordinates.
    outline << toScreen(at.GetComponent(h) - offset[static_cast<std::size_t>(h)],
                        at.GetComponent(v) - offset[static_cast<std::size_t>(v)]);
  }
  // Also keeps the division by the number of points below from dividing by zero.
  if (outline.isEmpty()) return;
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(outline);
  // The marker sits at the mean of the objects' pixel positions, not at the polygon's centre of
  // area: points at x 10, 20 and 60 put it at 30.
  QPoint sum;
  for (const QPoint& p : outline) sum += p;
  drawBox(sum / outline.size(), Qt::black);
}

void PlanePreview::PaintLegendSymbol(QPainter& painter) {
  const std::optional<LegendSymbol> symbol = LegendSymbolAt(*clickPoint_, size());
  if (!symbol) return;
  DeviceContext dc(&painter, logicalDpiX(), logicalDpiY());
  const QPoint p = *clickPoint_;
  DrawLegendSymbol(dc, *symbol, {p.x(), p.y(), p.x() + legendSymbolSize, p.y() + legendSymbolSize});
}

}  // namespace vesk
