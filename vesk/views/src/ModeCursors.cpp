/*
 * Supplies the mouse cursors for the view's modes, for handles and for tracker positions. Mode and
 * handle cursors with a mark are painted by one CrossHair routine, which draws the cross and then
 * lets a callback fill the area beside it. The others are standard Qt shapes, and nothing is kept
 * between calls except the table of marks.
 */
#include "vesk/views/ModeCursors.h"

#include <QPainter>
#include <QPixmap>
#include <functional>
#include <map>

namespace vesk {
namespace {

// The mark each add mode shows beside its cross hair.
const std::map<int, const char*>& AddModeMarks() {
  static const std::map<int, const char*> marks = {
      {133, "S"}, {134, "P"}, {135, "B"}, {61285, "L"}, {138, "Di"},
      {139, "D"}, {143, "T"}, {140, "H"}, {132, "R"},
  };
  return marks;
}

// A cross hair with a mark drawn at the lower right of its centre.
QCursor CrossHair(const std::function<void(QPainter&, const QRect&)>& mark) {
  // The cross spans 0 to 20 around 10; the mark gets the 20 by 20 pixels starting at 12.
  constexpr int size = 32;
  constexpr int centre = 10;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // A white halo keeps the black cross visible on any background.
  for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
    painter.setPen(QPen(colour, width));
    painter.drawLine(centre, 0, centre, 2 * centre);
    painter.drawLine(0, centre, 2 * centre, centre);
  }
  mark(painter, QRect(centre + 2, centre + 2, size - centre - 2, size - centre - 2));
  painter.end();
  // The hot spot lies on the crossing, not the pixmap's middle.
  return QCursor(pixmap, centre, centre);
}

QCursor CrossHair(const char* text) {
  return CrossHair([text](QPainter& painter, const QRect& label) {
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A white copy one pixel down and right keeps the black letters readable on dark ground.
    painter.drawText(label.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(text));
    painter.setPen(Qt::black);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(text));
  });
}

}  // namespace

std::optional<QCursor> CursorForMode(int mode) {
  if (mode == 1) return QCursor(Qt::ArrowCursor);
  if (mode == 3) return QCursor(Qt::CrossCursor);
  const auto mark = AddModeMarks().find(mode);
  // An unlisted mode yields no cursor, leaving the choice to the caller.
  if (mark == AddModeMarks().end()) return std::nullopt;
  return CrossHair(mark->second);
}

QCursor HandleCursor() {
  return CrossHair([](QPainter& painter, const QRect& area) {
    // The black square sits one pixel inside the white, leaving a white border.
    painter.fillRect(QRect(area.topLeft(), QSize(7, 7)), Qt::white);
    painter.fillRect(QRect(area.topLeft() + QPoint(1, 1), QSize(5, 5)), Qt::black);
  });
}

QCursor TrackerCursorFor(int index) {
  static constexpr Qt::CursorShape table[] = {
      Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
      Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
      Qt::SizeAllCursor,   Qt::SizeAllCursor};
  // The range is tested before the table is read; other indices get the arrow.
  return QCursor(index >= 0 && index < 10 ? table[index] : Qt::ArrowCursor);
}

}  // namespace vesk
