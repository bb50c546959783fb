#include "GlyphRuns.h"

#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>

// The raster engine's own text calls: the only way to draw glyphs without a
// default font made for each run.
#include <QtGui/private/qfixed_p.h>
#include <QtGui/private/qpaintengineex_p.h>
#include <QtGui/private/qrawfont_p.h>
#include <QtGui/private/qstatictext_p.h>

#include "vesk/model/painting/ShapedTexts.h"

namespace vesk {

GlyphRuns::GlyphRuns() = default;
GlyphRuns::~GlyphRuns() = default;

void GlyphRuns::Draw(QPainter& painter, QPointF at, const QRawFont& face, const ShapedText& text) {
  const auto count = static_cast<int>(text.glyphs.size());
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || !engine->isExtended() || painter.deviceTransform().type() != QTransform::TxNone) {
    run_.setRawFont(face);
    run_.setRawData(text.glyphs.data(), text.positions.data(), count);
    painter.drawGlyphRun(at, run_);
    return;
  }
  if (count == 0 || !face.isValid()) return;
  // What drawGlyphRun hands the engine for an untransformed painter: the
  // positions in 26.6 fixed point and the face's font engine.
  QVarLengthArray<QFixedPoint, 64> positions(count);
  for (int i = 0; i < count; ++i)
    positions[i] = QFixedPoint::fromPointF(at + text.positions[static_cast<std::size_t>(i)]);
  if (!item_) {
    item_ = std::make_unique<QStaticTextItem>();
    item_->usesRawFont = true;
  }
  item_->setFontEngine(QRawFontPrivate::get(face)->fontEngine);
  item_->color = painter.pen().color();
  item_->numGlyphs = count;
  item_->glyphs = const_cast<glyph_t*>(text.glyphs.data());
  item_->glyphPositions = positions.data();
  static_cast<QPaintEngineEx*>(engine)->drawStaticTextItem(item_.get());
}

}  // namespace vesk
