/*
 * Makes the icon of a command from its id. CommandIcon first asks StandardIcon for one of the
 * style's own icons and otherwise lets DrawGlyph paint a small picture on a transparent pixmap.
 * The glyphs share the helpers Arrow, Magnifier, Sheet and Letter, which work with the painter's
 * current pen and may leave pen, brush or font changed. That is harmless because each painter
 * draws a single glyph. A QApplication must exist, as both the style and the pixmaps depend on it.
 */
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include "vesk/app/CommandCatalogue.h"
#include "vesk/ui/CommandIds.h"

namespace vesk {
namespace {

using namespace command;

// Glyphs are drawn on a 16 x 16 canvas.
constexpr int canvas = 16;
// Twice the canvas, so that a pen 1.2 wide covers 2.4 pixels.
constexpr int pixmapSize = 32;

// The outline colour DrawGlyph starts with; glyphs switch to another pen where they need one.
const QColor ink(40, 40, 40);
const QColor accent(0, 90, 170);
const QColor warning(190, 30, 30);

// The helper line runs from the tip backwards, so that setLength and setAngle, which keep its
// start, turn the two strokes about the tip. For an arrow from (8, 8) to (14.5, 8) the reversed
// line has an angle of 180 degrees, and the strokes leave the tip at 205 and 155 degrees, 4 units
// long. The colour is that of the caller's pen.
void Arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QLineF line(to, from);
  for (const double turn : {25.0, -25.0}) {
    QLineF head(line);
    head.setLength(4.0);
    head.setAngle(line.angle() + turn);
    p.drawLine(head);
  }
}

// The lens has its centre at (6.5, 6.5); the plus and minus of the zoom glyphs are placed around
// that point.
void Magnifier(QPainter& p) {
  p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  // Ends with the thin ink pen, which the zoom glyphs use for the signs they draw next.
  p.setPen(QPen(ink, 1.2));
}

// The white fill hides what lies beneath, so overlapping sheets must be drawn from back to front.
// The brush is cleared so that later shapes stay hollow.
void Sheet(QPainter& p, QRectF r) {
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setBrush(Qt::NoBrush);
}

// The pixel size is in canvas units, as the painter is scaled: a height of 12 gives letters of 24
// pixels. A fraction of the height is cut off, and the text takes the colour of the current pen.
void Letter(QPainter& p, const QString& text, QRectF r) {
  QFont font = p.font();
  font.setPixelSize(static_cast<int>(r.height()));
  font.setBold(true);
  p.setFont(font);
  p.drawText(r, Qt::AlignCenter, text);
}

// Draws the glyph of the command; false for a command without one.
bool DrawGlyph(QPainter& p, unsigned id) {
  // Each case can count on this pen and on an empty brush.
  p.setPen(QPen(ink, 1.2));
  switch (id) {
    case editCut:
      p.drawEllipse(QPointF(4.5, 12), 2.2, 2.2);
      p.drawEllipse(QPointF(11.5, 12), 2.2, 2.2);
      p.drawLine(QPointF(5.8, 10.2), QPointF(11, 1.5));
      p.drawLine(QPointF(10.2, 10.2), QPointF(5, 1.5));
      return true;
    case editCopy:
      Sheet(p, {1.5, 1.5, 8.5, 10});
      Sheet(p, {6, 4.5, 8.5, 10});
      return true;
    case editPaste:
      p.setBrush(QColor(200, 160, 100));
      p.drawRect(QRectF(2, 3, 10, 12));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(5, 1.5, 4, 3));
      Sheet(p, {7, 6, 7.5, 9});
      return true;
    case editDelete:
      p.setPen(QPen(warning, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 3), QPointF(13, 13));
      p.drawLine(QPointF(13, 3), QPointF(3, 13));
      return true;
    case editUndo:
    case editRedo: {
      p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
      QPainterPath path;
      const bool undo = id == editUndo;
      // Redo is undo mirrored at x = 8, so each pair of x values adds up to 16: 4 and 12, 10 and
      // 6, 15 and 1. A change to one side needs its counterpart.
      path.moveTo(undo ? 4 : 12, 6);
      path.cubicTo(undo ? 10 : 6, 2, undo ? 15 : 1, 8, undo ? 10 : 6, 13);
      p.drawPath(path);
      Arrow(p, QPointF(undo ? 6 : 10, 5.5), QPointF(undo ? 3.5 : 12.5, 6.5));
      return true;
    }
    case filePrint:
      Sheet(p, {4, 1.5, 8, 6});
      p.setBrush(QColor(190, 190, 190));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::NoBrush);
      Sheet(p, {4, 10.5, 8, 4});
      return true;
    case printPreview:
      Sheet(p, {1.5, 1.5, 10, 13});
      // Set after the sheet is drawn, so that just the lens shrinks. The shift is scaled too: the
      // lens centre lands at (6.5 + 8) * 0.7 = 10.15, and the handle ends at 15.75, still inside
      // the canvas.
      p.scale(0.7, 0.7);
      p.translate(8, 8);
      Magnifier(p);
      return true;
    case appAbout:
      p.setBrush(accent);
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      p.setPen(Qt::white);
      Letter(p, QStringLiteral("i"), {2, 2, 12, 12});
      return true;
    case contextHelp:
      p.setPen(accent);
      Letter(p, QStringLiteral("?"), {1, 1, 14, 14});
      return true;
    case newStation:
      p.setBrush(QColor(250, 220, 120));
      p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 13), QPointF(2, 13)}));
      p.drawPoint(QPointF(8, 9));
      return true;
    case newPoint:
      p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
      p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
      p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
      return true;
    case newScaleBar:
      p.setPen(QPen(ink, 2.0));
      p.drawLine(QPointF(2, 8), QPointF(14, 8));
      p.setPen(QPen(ink, 1.2));
      p.drawLine(QPointF(2, 4), QPointF(2, 12));
      p.drawLine(QPointF(14, 4), QPointF(14, 12));
      return true;
    case newLine:
      p.drawLine(QPointF(3, 13), QPointF(13, 3));
      p.drawRect(QRectF(1.5, 11.5, 3, 3));
      p.drawRect(QRectF(11.5, 1.5, 3, 3));
      return true;
    case newDirection:
      p.setPen(QPen(accent, 1.4));
      Arrow(p, QPointF(2, 13), QPointF(14, 3));
      return true;
    case newDistance:
      p.setPen(QPen(accent, 1.4));
      // Two arrows from the middle make one line with a head at both ends.
      Arrow(p, QPointF(8, 8), QPointF(14.5, 8));
      Arrow(p, QPointF(8, 8), QPointF(1.5, 8));
      return true;
    case newTriplet:
      p.setPen(QPen(accent, 1.4));
      Arrow(p, QPointF(2, 14), QPointF(14, 4));
      // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. The
      // rectangle's centre is (2, 14), where both lines start, and the arrow rises by about 40
      // degrees, so the arc spans the angle between them.
      p.drawArc(QRectF(-3, 9, 10, 10), 0, 40 * 16);
      p.drawLine(QPointF(2, 14), QPointF(14, 14));
      return true;
    case newHeightDifference:
      p.drawLine(QPointF(1.5, 14.5), QPointF(7, 14.5));
      p.drawLine(QPointF(9, 1.5), QPointF(14.5, 1.5));
      p.setPen(QPen(accent, 1.4));
      Arrow(p, QPointF(8, 8), QPointF(8, 14));
      Arrow(p, QPointF(8, 8), QPointF(8, 2));
      return true;
    case newRelation:
      p.drawEllipse(QPointF(3.5, 12.5), 2.2, 2.2);
      p.drawEllipse(QPointF(12.5, 3.5), 2.2, 2.2);
      p.setPen(QPen(accent, 1.2, Qt::DashLine));
      p.drawLine(QPointF(5, 11), QPointF(11, 5));
      return true;
    case lock:
      // The half circle ends at y = 6, the middle of its rectangle; the two short lines carry it
      // down to the body at 7.5.
      p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
      p.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
      p.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
      p.setBrush(QColor(220, 180, 60));
      p.drawRect(QRectF(3, 7.5, 10, 7));
      return true;
    case calculate:
      p.setPen(accent);
      Letter(p, QStringLiteral("\u03A3"), {1, 0, 14, 15});
      return true;
    case properties:
      Sheet(p, {2.5, 1.5, 11, 13});
      for (const double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(5, y), QPointF(11, y));
      return true;
    case layoutCycle:
      Sheet(p, {1.5, 2.5, 13, 11});
      p.drawLine(QPointF(5.5, 2.5), QPointF(5.5, 13.5));
      p.drawLine(QPointF(5.5, 6.5), QPointF(14.5, 6.5));
      return true;
    case planeCycle:
      p.setPen(QPen(accent, 1.4));
      Arrow(p, QPointF(3, 13), QPointF(14, 13));
      Arrow(p, QPointF(3, 13), QPointF(3, 2));
      return true;
    case zoomMode: Magnifier(p); return true;
    case zoomTotal:
      Magnifier(p);
      p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
      p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
      return true;
    case undoZoom:
      Magnifier(p);
      p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
      return true;
    case open3DView:
      p.drawRect(QRectF(2, 5, 8, 8));
      p.drawRect(QRectF(6, 2, 8, 8));
      // The offset (4, -3) leads from each corner of the front square to the same corner of the
      // back one: (2, 5) goes to (6, 2).
      for (const QPointF corner : {QPointF(2, 5), QPointF(10, 5), QPointF(2, 13), QPointF(10, 13)})
        p.drawLine(corner, corner + QPointF(4, -3));
      return true;
    case rotate3D:
      p.setPen(QPen(accent, 1.4));
      // Starts at 60 degrees and runs 280, leaving a gap of 80. The start lies near (11, 2.8),
      // where the arrow head is put.
      p.drawArc(QRectF(2, 2, 12, 12), 60 * 16, 280 * 16);
      Arrow(p, QPointF(9, 1.8), QPointF(11.5, 3));
      return true;
    case axes3D:
      p.setPen(QPen(warning, 1.4));
      Arrow(p, QPointF(6, 10), QPointF(15, 10));
      p.setPen(QPen(QColor(30, 140, 30), 1.4));
      Arrow(p, QPointF(6, 10), QPointF(6, 1));
      p.setPen(QPen(accent, 1.4));
      Arrow(p, QPointF(6, 10), QPointF(1, 15));
      return true;
    case test: Letter(p, QStringLiteral("T"), {1, 1, 14, 14}); return true;
    case calculationInfo:
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setPen(accent);
      Letter(p, QStringLiteral("i"), {2, 2, 12, 12});
      return true;
    default: return false;
  }
}

// A null icon means that the style supplies none, and CommandIcon then tries a glyph.
QIcon StandardIcon(unsigned id) {
  QStyle* style = QApplication::style();
  switch (id) {
    case fileNew: return style->standardIcon(QStyle::SP_FileIcon);
    case fileOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case fileSave: return style->standardIcon(QStyle::SP_DialogSaveButton);
    default: return {};
  }
}

}  // namespace

// Returns a null icon if the id has neither a standard icon nor a glyph.
QIcon CommandIcon(unsigned id) {
  if (QIcon icon = StandardIcon(id); !icon.isNull()) return icon;
  QPixmap pixmap(pixmapSize, pixmapSize);
  // A new pixmap has undefined content, so it must be cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(double(pixmapSize) / canvas, double(pixmapSize) / canvas);
  if (!DrawGlyph(painter, id)) return {};
  // Painting must end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace vesk
