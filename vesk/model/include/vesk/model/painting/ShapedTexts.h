#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QString>

#include "vesk/model/painting/LogFont.h"

class QPaintDevice;

namespace vesk {

// A line of text laid out once: the glyphs of the font's own face and where
// each lies from the start of the baseline. Drawn with any thread's raw font
// of that face, it leaves the pixels drawing the text leaves.
struct ShapedText {
  std::vector<std::uint32_t> glyphs;
  std::vector<QPointF> positions;
};

// The layouts of the texts pictures play, kept from one picture to the
// next (a picture is recorded anew after each change, and its names mostly
// stay) and shared by the threads that play its bands: laying out a name
// costs more than drawing it, and a thread plays another band each picture.
// Safe to use from several threads at once.
class ShapedTexts {
public:
  // The layouts every playing thread shares.
  static ShapedTexts& Shared();

  // The same number for the same font and height, as long as this lives.
  int FontId(const LogFont& font, int pixelHeight);
  // The layout of the text in the font (made on the calling thread if no
  // thread made it yet) on the device; null for a text that only drawing it
  // lays out right: one that needs another face, runs right to left, or
  // holds controls, and any text of an underlined or struck-out font. The
  // layout stays the caller's as long as it holds it.
  std::shared_ptr<const ShapedText> Find(const QString& text, int fontId, const QFont& font,
                                         const QPaintDevice* device);
  // Called before each picture is played with the recording's generation:
  // on a new one, drops the layouts neither it nor the picture before used,
  // once they are more than those used.
  void StartPicture(std::uint64_t generation);

private:
  struct Key {
    QString text;
    int font;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  struct Kept {
    std::shared_ptr<const ShapedText> shaped;  // null: drawing lays it out
    std::uint32_t used;
  };
  struct FontKey {
    LogFont font;
    int pixelHeight;
  };
  // The layouts in parts, each under a lock of its own: every playing
  // thread looks up each name it plays, and one lock for all of them kept
  // the threads waiting on each other.
  struct alignas(64) Shard {
    std::mutex mutex;
    std::unordered_map<Key, Kept, KeyHash> kept;
    std::size_t usedNow = 0;  // of its layouts, those this picture used
  };
  static constexpr std::size_t shardCount = 64;

  Shard& ShardOf(std::size_t hash) { return shards_[(hash >> 7) % shardCount]; }
  // Marks the layout used by this picture; the shard's lock held.
  void Use(Shard& shard, Kept& kept);

  std::mutex fontsMutex_;
  std::vector<FontKey> fonts_;
  std::array<Shard, shardCount> shards_;
  // The picture now playing; the threads that play it start it first.
  std::atomic<std::uint32_t> picture_ = 0;
  std::mutex pictureMutex_;  // guards the two below
  std::uint64_t generation_ = 0;
  std::size_t usedBefore_ = 0;
};

}  // namespace vesk
