#include "vesk/views/ModeCursors.h"

#include <QPainter>
#include <QPixmap>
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

QCursor CrossHair(const char* mark) {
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
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  const QRect label(centre + 2, centre + 2, size - centre - 2, size - centre - 2);
  painter.setPen(Qt::white);
  painter.drawText(label.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(mark));
  painter.setPen(Qt::black);
  painter.drawText(label, Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(mark));
  painter.end();
  return QCursor(pixmap, centre, centre);
}

}  // namespace

std::optional<QCursor> CursorForMode(int mode) {
  if (mode == 1) return QCursor(Qt::ArrowCursor);
  if (mode == 3) return QCursor(Qt::CrossCursor);
  const auto mark = AddModeMarks().find(mode);
  if (mark == AddModeMarks().end()) return std::nullopt;
  return CrossHair(mark->second);
}

}  // namespace vesk
