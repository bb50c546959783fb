#pragma once

#include <memory>

#include <QGlyphRun>
#include <QPointF>

class QPainter;
class QRawFont;
class QStaticTextItem;

namespace vesk {

struct ShapedText;

// Draws laid-out texts with one painter, on the painter's thread, leaving
// the pixels QPainter::drawGlyphRun leaves. Qt makes a default font for
// every run it draws, under the application font's lock and counting
// references on one font that every thread shares, so threads drawing many
// names wait for one another; this hands the glyphs to the raster engine
// itself, as drawGlyphRun does, with a font made once. A painter that
// transforms, or another engine, is left to drawGlyphRun.
class GlyphRuns {
public:
  GlyphRuns();
  ~GlyphRuns();
  GlyphRuns(const GlyphRuns&) = delete;
  GlyphRuns& operator=(const GlyphRuns&) = delete;

  // The text in `face` with its baseline starting at `at`, in the painter's pen.
  void Draw(QPainter& painter, QPointF at, const QRawFont& face, const ShapedText& text);

private:
  std::unique_ptr<QStaticTextItem> item_;
  QGlyphRun run_;
};

}  // namespace vesk
