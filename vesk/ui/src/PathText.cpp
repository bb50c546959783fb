/*
 * Shortens a path to a pixel width, eliding the folder part and keeping the file name whole where
 * there is room.
 */
#include "vesk/ui/PathText.h"

#include <QDir>
#include <QFontMetrics>

namespace vesk {

QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(QDir::separator());
  const QString name = path.mid(slash + 1);
  const int folderWidth = width - metrics.horizontalAdvance(QDir::separator() + name);
  const QString ellipsis(QChar(0x2026));
  // No folder to shorten, or no room for even an ellipsis beside the name: the whole text is
  // elided instead.
  if (slash <= 0 || folderWidth < metrics.horizontalAdvance(ellipsis))
    return metrics.elidedText(path, Qt::ElideMiddle, width);
  return metrics.elidedText(path.left(slash), Qt::ElideMiddle, folderWidth) + QDir::separator() + name;
}

}  // namespace vesk
