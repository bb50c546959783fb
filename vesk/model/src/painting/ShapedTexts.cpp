#include "vesk/model/painting/ShapedTexts.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <optional>

namespace vesk {
namespace {

// Left-to-right text without controls: laid out on one line as drawing it
// lays it out.
bool PlainText(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return false;
  }
  return !text.isEmpty();
}

std::optional<ShapedText> Shape(const QString& text, const QFont& font, const QPaintDevice* device) {
  if (!PlainText(text) || font.underline() || font.strikeOut()) return std::nullopt;
  QTextLayout layout(text, font, device);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid() || layout.lineCount() != 1) return std::nullopt;
  const QList<QGlyphRun> runs = line.glyphRuns();
  // Every glyph from the font's own face: another thread finds that face
  // again from the font, not a fallback.
  if (runs.size() != 1 || runs[0].rawFont() != QRawFont::fromFont(font)) return std::nullopt;
  const QList<quint32> glyphs = runs[0].glyphIndexes();
  const QList<QPointF> positions = runs[0].positions();
  const QPointF baseline(line.x(), line.ascent());
  ShapedText shaped;
  shaped.glyphs.assign(glyphs.begin(), glyphs.end());
  for (const QPointF& p : positions) shaped.positions.push_back(p - baseline);
  return shaped;
}

}  // namespace

std::size_t ShapedTexts::KeyHash::operator()(const Key& key) const noexcept {
  return qHash(key.text, static_cast<std::size_t>(key.font));
}

ShapedTexts& ShapedTexts::Shared() {
  static ShapedTexts shared;
  return shared;
}

int ShapedTexts::FontId(const LogFont& font, int pixelHeight) {
  const std::lock_guard lock(fontsMutex_);
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].pixelHeight == pixelHeight && fonts_[i].font == font) return static_cast<int>(i);
  fonts_.push_back({font, pixelHeight});
  return static_cast<int>(fonts_.size()) - 1;
}

void ShapedTexts::Use(Shard& shard, Kept& kept) {
  if (kept.used != picture_) ++shard.usedNow;
  kept.used = picture_;
}

std::shared_ptr<const ShapedText> ShapedTexts::Find(const QString& text, int fontId, const QFont& font,
                                                    const QPaintDevice* device) {
  Key key{text, fontId};
  const std::size_t hash = KeyHash{}(key);
  Shard& shard = ShardOf(hash);
  {
    const std::lock_guard lock(shard.mutex);
    if (const auto at = shard.kept.find(key); at != shard.kept.end()) {
      Use(shard, at->second);
      return at->second.shaped;
    }
  }
  // Laid out outside the lock, so threads lay out their names side by side;
  // two laying out the same text keep the first layout.
  std::optional<ShapedText> shaped = Shape(text, font, device);
  std::shared_ptr<const ShapedText> made;
  if (shaped) made = std::make_shared<const ShapedText>(std::move(*shaped));
  // Kept past the picture: the text's own copy, not the recording's
  // characters it may refer to.
  key.text = QString(text.constData(), text.size());
  const std::lock_guard lock(shard.mutex);
  auto [at, added] = shard.kept.try_emplace(std::move(key), Kept{std::move(made), picture_ - 1});
  Use(shard, at->second);
  return at->second.shaped;
}

void ShapedTexts::StartPicture(std::uint64_t generation) {
  const std::lock_guard lock(pictureMutex_);
  if (generation == generation_) return;
  generation_ = generation;
  std::array<std::unique_lock<std::mutex>, shardCount> locks;
  for (std::size_t i = 0; i < shardCount; ++i) locks[i] = std::unique_lock(shards_[i].mutex);
  std::size_t kept = 0;
  std::size_t usedNow = 0;
  for (const Shard& shard : shards_) {
    kept += shard.kept.size();
    usedNow += shard.usedNow;
  }
  // Views zoomed in and out in turn show two sets of names: both are kept.
  const std::uint32_t before = picture_ - 1;
  for (Shard& shard : shards_) {
    if (kept > 2 * (usedNow + usedBefore_) + 64)
      std::erase_if(shard.kept, [&](const auto& entry) { return entry.second.used != picture_ && entry.second.used != before; });
    shard.usedNow = 0;
  }
  usedBefore_ = usedNow;
  ++picture_;
}

}  // namespace vesk
