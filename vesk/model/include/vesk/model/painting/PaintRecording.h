#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

#include "vesk/model/items/ArenaArray.h"
#include "vesk/model/items/HugePageArena.h"
#include "vesk/model/painting/InkCover.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

// A picture kept as the painter calls that draw it, in device pixels, each
// with the box it may leave ink in. A context records into it on the thread
// that owns the model; it is then played back into any part of a device,
// from several threads at once (playing back changes nothing in it), giving
// the pixels that drawing straight into that device gives.
class PaintRecording {
public:
  // What is drawn straight with the painter, every pixel moved by the
  // offset: it must draw inside `bounds` and read nothing that another
  // thread may change.
  using DirectPaint = std::function<void(QPainter&, QPoint offset)>;

  // Device size and resolution, as the context answers them while recording.
  PaintRecording(QSize deviceSize, int dotsPerInchX, int dotsPerInchY);

  // Forgets every call, keeping the memory for the next recording (a
  // picture is recorded again after every change of what it shows).
  void Restart(QSize deviceSize, int dotsPerInchX, int dotsPerInchY);

  QSize DeviceSize() const { return deviceSize_; }
  int DotsPerInchX() const { return dotsPerInchX_; }
  int DotsPerInchY() const { return dotsPerInchY_; }
  bool IsEmpty() const { return entries_.empty(); }

  // --- Recording: the painter calls, in order ---
  void Polyline(std::span<const QPoint> points, const QPen& pen);
  // The smallest box holding some points, grown a point at a time.
  struct PointBox {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
    void Add(QPoint p) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      top = std::min(top, p.y());
      bottom = std::max(bottom, p.y());
    }
  };
  // A polyline of `count` points that `write(QPoint* points)` writes into
  // room the recording keeps for it, returning their PointBox: a caller that
  // makes its points saves building and bounding them apart.
  template <class Write>
  void Polyline(int count, const QPen& pen, Write write) {
    written_.resize(static_cast<std::size_t>(count));
    const PointBox box = write(written_.data());
    AddShape(Kind::polyline, written_, pen, nullptr, box);
  }
  // A polyline of two points.
  void Line(QPoint from, QPoint to, const QPen& pen);
  // Lines between the points taken two by two, in one call: they play as
  // polylines of two points each would.
  void Lines(std::span<const QPoint> ends, const QPen& pen);
  void Polygon(std::span<const QPoint> points, const QPen& pen, const QBrush& brush);
  void Ellipse(const QRect& rect, const QPen& pen, const QBrush& brush);
  void FillRect(const QRect& rect, const QColor& colour);
  // The font once, before the texts in it: its number for Text. Each playback
  // makes its own QFont from the description, since a font shared between
  // threads is not safe to draw with.
  int AddFont(const LogFont& font, int pixelHeight);
  // Text whose baseline starts at `at`; `bounds` holds all its ink. Its
  // characters must stay where they are until the recording restarts, as
  // TextOf's do. It is laid out when first played (most texts of a large
  // picture lie under others and are never played), on the playing thread,
  // which keeps the layout for the next pictures.
  void Text(QPoint at, QStringView text, int font, const QPen& pen, const QRect& bounds);
  // The UTF-8 text for Text, its characters kept in this recording's memory
  // until it restarts: a picture records thousands of names at every change,
  // and one allocation each, or a list of strings growing in fresh memory,
  // cost the first picture more than drawing them.
  QStringView TextOf(std::string_view utf8);
  void Image(const QRect& target, const QImage& image, QPainter::CompositionMode mode);
  // The mask ANDed on and then the image ORed on, in one call: a symbol,
  // which a large picture holds one of for every object.
  void MaskedImage(const QRect& target, const QImage& mask, const QImage& image);
  void Direct(const QRect& bounds, DirectPaint paint);
  // A recording of its own for a part of the picture recorded apart (on
  // another thread, while this recording is left alone): it is played here,
  // after the calls before it. It lives as long as this recording and keeps
  // its memory, and the calls of an earlier recording until restarted:
  // restart it, with this recording's size and resolution, on the thread
  // that records it (forgetting thousands of calls takes a while).
  PaintRecording& AddPart();
  // Indexes the calls recorded so far by the rows of the device they may
  // leave ink in, so that playing a band of a large recording looks only at
  // the calls near it (not those of its parts: each indexes its own). The
  // next call recorded drops the index.
  void MakeIndex();

  // For each of the rows top .. top + count - 1 of the device, about how
  // many calls (those of its parts among them) may leave ink in it, as the
  // index tells (each row counts the calls of its index row); 1 each without
  // an index. What playing those rows costs grows with it.
  std::vector<int> CallsByRow(int top, int count) const;

  // Plays back every call that may leave ink in `area` (device pixels of
  // the recording) with the recording's pixel (x, y) at the painter's
  // (x, y) + `offset`; the painter is clipped to `area` moved by `offset`.
  // The calls are moved, not the painter: a painter that translates steps
  // lines differently. The painter keeps its state as it was.
  void Replay(QPainter& painter, const QRect& area, QPoint offset = {}) const;

  // --- Playing only what shows ---
  // A call that changes what a picture shows: its recording, its place
  // there, and what of it does: for a thin polyline its segments (bit i the
  // segment from point i to point i + 1, bit 63 every segment from the 63rd
  // on), for lines each line (bit i the line from point 2i), for a masked
  // image its mask (bit 0) and its image (bit 1).
  struct ShownCall {
    const PaintRecording* recording;
    int index;
    std::uint64_t segments;
  };
  // Walking the calls (and those of the parts) from the last, appends to
  // `shown` each call that changes a pixel of the cover's area that the
  // cover does not hold, and adds to the cover the pixels the call sets
  // whatever lay under them. Thin lines and raster operations are tested
  // by their pixels, other calls by their boxes. As played into a picture
  // of 32 bits a pixel, opaque, whose thin lines and raster operations
  // `ThinLines` sets, the shown calls give the picture all calls give.
  void FindShown(InkCover& cover, std::vector<ShownCall>& shown) const;
  // Plays the shown calls, as FindShown found them in this recording (last
  // first), as Replay plays calls. With `unplayed`, keeps it at the number
  // of the shown calls not played yet (the first ones, played last), for
  // LayOutTexts on other threads.
  void ReplayShown(QPainter& painter, const QRect& area, QPoint offset, std::span<const ShownCall> shown,
                   std::atomic<std::size_t>* unplayed = nullptr) const;
  // Lays out the texts among shown calls of this recording, as ReplayShown
  // would on `device`, into the layouts every playing thread shares: a
  // thread done with its part of a picture lays out the names another is
  // yet to play (laid out the first time, a name costs more than drawing
  // it, and most names that show may lie in one band).
  void LayOutTexts(std::span<const ShownCall> shown, const QPaintDevice* device) const;

private:
  struct PlayedFonts;
  class Player;
  void Replay(QPainter& painter, const QRect& area, QPoint offset, PlayedFonts& fonts) const;
  // Whether `ThinLines` plays the image (number `image`) at `target` (an
  // opaque image of the target's size, ANDed or ORed on).
  bool Combines(int image, const QRect& target, QPainter::CompositionMode mode) const;
  // Whether the image changes a pixel of the cover's area that the cover
  // does not hold; adds to the cover the pixels it sets whatever lay under.
  bool ShowsImage(InkCover& cover, int image, const QRect& target, QPainter::CompositionMode mode) const;
  enum class Kind : std::uint8_t { polyline, lines, polygon, ellipse, fillRect, text, image, direct, part };
  // One call: its kind, the pen, brush (or colour) and font it draws with,
  // and where its data lies in the lists of its kind.
  struct Entry {
    explicit Entry(Kind k) : kind(k) {}
    Kind kind;
    // Its points lie in `packedPoints_`.
    bool packed = false;
    int pen = -1;
    // A shape's brush or a text's font, never both: a first picture writes
    // its hundreds of thousands of entries into fresh memory.
    union {
      int brush = -1;
      int font;
    };
    int first = 0;
    int count = 0;
    QRect bounds;
  };
  struct FontKey {
    LogFont font;
    int pixelHeight;
  };
  struct TextCall {
    QPoint at;
    const char16_t* characters;
    qsizetype length;
  };
  // A point of a small shape, from its call's bounds' top left corner: an
  // outline of an error ellipse takes a quarter of the memory.
  struct PackedPoint {
    std::uint8_t x, y;
  };
  static constexpr int packedReach = 256;
  struct ImageCall {
    QRect target;
    int image;  // its number in `images_`
    int mask;   // the mask's ANDed on first, or -1
    QPainter::CompositionMode mode;
  };
  // Where the last few distinct pens (or images) went in their list: a
  // context switches between a few and hands the same one again, so most
  // are found here, and the list keeps one copy of each instead of one a
  // call (each copy counted on data that every thread shares).
  class Recent {
  public:
    // The first place `same` holds for, or -1.
    template <class Same>
    int Find(const Same& same) const {
      for (const int at : places_)
        if (same(at)) return at;
      return -1;
    }
    void Add(int at) {
      if (places_.size() < most) places_.push_back(at);
      else places_[next_++ % most] = at;
    }
    void Clear() {
      places_.clear();
      next_ = 0;
    }

  private:
    static constexpr std::size_t most = 8;
    std::vector<int> places_;
    std::size_t next_ = 0;
  };
  // The positions in `entries_` of the calls whose bounds meet rows of the
  // device this many pixels high, each list in order, every part in every
  // row.
  static constexpr int stripeSize = 96;
  // A call's box in 16 bits a side, clamped: kept beside the stripes' lists
  // so that a narrow area rejects the calls that miss it without loading
  // their entries (a miss each, in a scroll most of its time). A part's
  // reaches everywhere.
  struct Reach {
    std::int16_t left, top, right, bottom;
  };
  // The lists one after another in one array each, from the recording's
  // memory (made anew at every recording: counted first, then filled, no list
  // grown on its own).
  struct Stripes {
    int origin = 0;
    // Where each stripe's list begins in `calls`, and where the last ends.
    std::vector<int> starts;
    int* calls = nullptr;
    // Each listed call's box, beside it.
    Reach* reaches = nullptr;
    // How many calls the two arrays have room for.
    std::size_t room = 0;
    bool made = false;
    int Count() const { return static_cast<int>(starts.size()) - 1; }
    std::span<const int> List(int stripe) const {
      const auto at = static_cast<std::size_t>(stripe);
      return {calls + starts[at], static_cast<std::size_t>(starts[at + 1] - starts[at])};
    }
    const Reach* Reaches(int stripe) const { return reaches + starts[static_cast<std::size_t>(stripe)]; }
    // The stripe holding row y; rows beyond the index in the outermost.
    int Of(int y) const { return Of(y, origin, Count()); }
    static int Of(int y, int origin, int count) { return std::clamp((y - origin) / stripeSize, 0, count - 1); }
  };
  // Where a call goes in the index: worked out from its entry when it is
  // pushed and again when the index is made, not kept beside the entries (a
  // list as long as theirs, written into fresh memory by a first picture).
  struct Placed {
    Reach reach;
    int first;
    int last;
  };
  // With the index, the calls that may meet an area at most a stripe high,
  // in order (in `merged` when they come from two stripes); else none.
  std::optional<std::span<const int>> Near(const QRect& area, std::vector<int>& merged) const;
  // The stripes of the device's height, with no call placed yet.
  void StartIndex();
  // A part of the recording whose memory is `wholeMemory`, recording into
  // it; without, a recording of its own.
  PaintRecording(QSize deviceSize, int dotsPerInchX, int dotsPerInchY, std::shared_ptr<HugePageArena> wholeMemory);
  // Appends the call; the index no longer holds every one.
  void Push(const Entry& entry);
  Placed PlaceOf(const Entry& entry) const;
  // The points of a polyline, lines, polygon or ellipse call, packed ones
  // unpacked into memory of the calling thread's that the next call reuses;
  // none for other calls.
  const QPoint* PointsOf(const Entry& entry) const;
  // Where they are kept, to be fetched ahead.
  const void* KeptPointsOf(const Entry& entry) const;
  int PenIndex(const QPen& pen);
  int BrushIndex(const QBrush& brush);
  int ImageIndex(const QImage& image);
  void AddImage(const QRect& target, int image, int mask, QPainter::CompositionMode mode);
  void AddShape(Kind kind, std::span<const QPoint> points, const QPen& pen, const QBrush* brush);
  // The same, with the points' box known.
  void AddShape(Kind kind, std::span<const QPoint> points, const QPen& pen, const QBrush* brush,
                const PointBox& box);

  // The memory of every large list of this recording and its parts: the
  // parts are recorded at once on several threads, and a picture's lists
  // take some hundred megabytes at 100,000 points. The recording that is no
  // part takes it all back when it restarts.
  bool isPart_;
  std::shared_ptr<HugePageArena> memory_;
  // This recording's number among all recordings made, anew at each restart.
  std::uint64_t generation_;
  QSize deviceSize_;
  int dotsPerInchX_;
  int dotsPerInchY_;
  ArenaArray<Entry, 2048> entries_{*memory_};
  std::vector<QPen> pens_;
  Recent recentPens_;
  // The colour of each pen that draws thin lines (`ThinLines`), 0 for the
  // others (a thin pen is opaque), asked once.
  std::vector<QRgb> thinPens_;
  // Each pen's width, asked once: every line's bounds widen by it.
  std::vector<int> penWidths_;
  std::vector<QBrush> brushes_;
  std::vector<FontKey> fonts_;
  // Each call's points in one piece, in one list or the other: a polyline
  // whose bounds fit `packedReach` pixels each way is packed.
  ArenaArray<QPoint, 8192> points_{*memory_};
  ArenaArray<PackedPoint, 32768> packedPoints_{*memory_};
  // Where Polyline's caller writes.
  std::vector<QPoint> written_;
  ArenaArray<TextCall, 2048> texts_{*memory_};
  // Room for `count` characters that stay in place until the recording
  // restarts: TextOf's, packed into blocks of the recording's memory.
  char16_t* KeepCharacters(std::size_t count);
  static constexpr std::size_t textBlockSize = std::size_t{1} << 14;
  char16_t* textBlock_ = nullptr;
  std::size_t textBlockFill_ = textBlockSize;
  ArenaArray<ImageCall, 2048> imageCalls_{*memory_};
  std::vector<QImage> images_;
  // Each image's cache key, beside it: the recent images are looked for by
  // it, for every symbol twice.
  std::vector<qint64> imageKeys_;
  Recent recentImages_;
  std::vector<DirectPaint> directs_;
  // Parts, kept with their memory for the next recording: the first
  // `partsUsed_` belong to this one.
  std::vector<std::unique_ptr<PaintRecording>> parts_;
  std::size_t partsUsed_ = 0;
  Stripes rows_;
  // For each stripe, how many more calls meet it than the one above: a call
  // adds one at its first stripe and takes it off after its last.
  std::vector<int> stripeSteps_;
  int stripeCount_ = 0;
};

}  // namespace vesk
