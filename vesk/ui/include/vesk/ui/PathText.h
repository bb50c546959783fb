#pragma once

#include <QString>

class QFontMetrics;

namespace vesk {

// The path as a menu entry shows it in the font: whole when it fits the
// width in pixels; otherwise its folders lose their middle ("/home/…/net.vsk")
// and the file's name stays whole, unless the name alone is wider, when the
// whole path loses its middle.
QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace vesk
