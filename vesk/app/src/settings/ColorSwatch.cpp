/*
 * Draws a label in its own font and colour as a sample, and acts as a button that calls onClick on
 * a left click or a key press. Font and colour are read at each paint, so a change to them shows
 * only after the next repaint.
 */
#include "vesk/app/settings/ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/model/painting/QtConversions.h"

namespace vesk {

ColorSwatch::ColorSwatch(std::string label, QWidget* parent)
    : QWidget(parent), font(GlobalDefaultParameterBlock().textFont), label_(std::move(label)) {
  setCursor(Qt::PointingHandCursor);
  // Qt then no longer clears the background, so paintEvent has to fill the whole widget before
  // drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

// Twice the font height but at least 22: a height of 9 gives 22, and 16 gives 32.
QSize ColorSwatch::sizeHint() const { return {180, std::max(22, fontMetrics().height() * 2)}; }

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DeviceContext dc(&painter, logicalDpiX(), logicalDpiY());
  const QColor background = palette().color(QPalette::Window);
  dc.FillRect({0, 0, width(), height()}, Rgb(background.red(), background.green(), background.blue()));
  DrawTextWithFont(dc, 0, 0, " " + label_, &font, colour, 1.0);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void ColorSwatch::keyPressEvent(QKeyEvent* event) {
  // At the keyboard as a button: Space or Return opens its dialog.
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onClick) {
    onClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the swatch cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
    onClick();
}

}  // namespace vesk
