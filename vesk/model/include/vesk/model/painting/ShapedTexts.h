#pragma once

#include <cstdint>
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

// The layouts of the texts a thread plays, kept from one picture to the
// next (a picture is recorded anew after each change, and its names mostly
// stay): laying out a name costs more than drawing it. One thread at a time.
class ShapedTexts {
public:
  // The same number for the same font and height, as long as this lives.
  int FontId(const LogFont& font, int pixelHeight);
  // The layout of the text in the font (made on the calling thread) on the
  // device; null for a text that only drawing it lays out right: one that
  // needs another face, runs right to left, or holds controls, and any text
  // of an underlined or struck-out font. Stays valid until Forget.
  const ShapedText* Find(const QString& text, int fontId, const QFont& font,
                         const QPaintDevice* device);
  // Called before each new picture: drops the layouts the last picture did
  // not use once they are more than it used.
  void Forget();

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
    ShapedText shaped;
    bool usable;
    std::uint32_t used;
  };
  struct FontKey {
    LogFont font;
    int pixelHeight;
  };
  std::vector<FontKey> fonts_;
  std::unordered_map<Key, Kept, KeyHash> kept_;
  std::uint32_t recording_ = 0;
  std::size_t usedNow_ = 0;
};

}  // namespace vesk
