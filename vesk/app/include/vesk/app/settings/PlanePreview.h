#pragma once

#include <array>
#include <optional>

#include <QPoint>
#include <QWidget>

#include "vesk/model/items/ObservationClasses.h"

namespace vesk {

class CVeskDoc;

// The legend symbol a click at `point` of a client area of `size` shows
// without a document: relation in the centred half-size rectangle, else by
// quadrant triplet (top left), direction (bottom right), distance (top
// right), height difference (bottom left). Left and top edges count as
// inside, right and bottom ones not; none outside the client area.
std::optional<LegendSymbol> LegendSymbolAt(QPoint point, QSize size);

// The Display page's picture of a plane. With a document: the plane's whole
// drawing fitted into the control, the boundary frame when asked, the origin
// as a red box, and the objects (shifted back by the pending offset) as one
// closed line with a black box at their mean. Without one: the legend symbol
// of the place last clicked.
class PlanePreview : public QWidget {
public:
  // What the page shows; read at each painting.
  struct Settings {
    int plane = 0;
    bool showBoundary = false;
    std::array<double, 3> offset{};
  };

  PlanePreview(CVeskDoc* document, const Settings& settings, QWidget* parent = nullptr);

  const std::optional<QPoint>& ClickPoint() const { return clickPoint_; }
  QSize sizeHint() const override { return {220, 180}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void PaintPlane(QPainter& painter);
  void PaintLegendSymbol(QPainter& painter);

  CVeskDoc* document_;
  const Settings& settings_;
  std::optional<QPoint> clickPoint_;
};

}  // namespace vesk
