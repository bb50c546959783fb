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
  const std::uint32_t now = picture_.load(std::memory_order_relaxed);
  if (kept.used != now) ++shard.usedNow;
  kept.used = now;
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
  const std::uint32_t unused = picture_.load(std::memory_order_relaxed) - 1;
  auto [at, added] = shard.kept.try_emplace(std::move(key), Kept{std::move(made), unused});
  Use(shard, at->second);
  return at->second.shaped;
}

void ShapedTexts::StartPicture(std::uint64_t generation) {
  const std::lock_guard lock(pictureMutex_);
  if (generation == generation_) return;
  generation_ = generation;
  // A part at a time, never all their locks at once: a thread still
  // playing the picture before meanwhile only marks a layout used late,
  // which at worst keeps it one picture longer or lays it out again.
  std::size_t kept = 0;
  std::size_t usedNow = 0;
  for (Shard& shard : shards_) {
    const std::lock_guard shardLock(shard.mutex);
    kept += shard.kept.size();
    usedNow += shard.usedNow;
  }
  // Views zoomed in and out in turn show two sets of names: both are kept.
  const std::uint32_t now = picture_.load(std::memory_order_relaxed);
  const std::uint32_t before = now - 1;
  const bool prune = kept > 2 * (usedNow + usedBefore_) + 64;
  for (Shard& shard : shards_) {
    const std::lock_guard shardLock(shard.mutex);
    if (prune)
      std::erase_if(shard.kept, [&](const auto& entry) {
        return entry.second.used != now && entry.second.used != before;
      });
    shard.usedNow = 0;
  }
  usedBefore_ = usedNow;
  picture_.store(now + 1, std::memory_order_relaxed);
}

}  // namespace vesk
