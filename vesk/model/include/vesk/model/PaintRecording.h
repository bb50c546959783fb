#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include "vesk/model/LogFont.h"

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
  void Polygon(std::span<const QPoint> points, const QPen& pen, const QBrush& brush);
  void Ellipse(const QRect& rect, const QPen& pen, const QBrush& brush);
  void FillRect(const QRect& rect, const QColor& colour);
  // The font once, before the texts in it: its number for Text. Each playback
  // makes its own QFont from the description, since a font shared between
  // threads is not safe to draw with.
  int AddFont(const LogFont& font, int pixelHeight);
  // Text whose baseline starts at `at`; `bounds` holds all its ink.
  void Text(QPoint at, QString text, int font, const QPen& pen, const QRect& bounds);
  void Image(const QRect& target, const QImage& image, QPainter::CompositionMode mode);
  void Direct(const QRect& bounds, DirectPaint paint);

  // Plays back every call that may leave ink in `area` (device pixels of
  // the recording) with the recording's pixel (x, y) at the painter's
  // (x, y) + `offset`; the painter is clipped to `area` moved by `offset`.
  // The calls are moved, not the painter: a painter that translates steps
  // lines differently. The painter keeps its state as it was.
  void Replay(QPainter& painter, const QRect& area, QPoint offset = {}) const;

private:
  enum class Kind : std::uint8_t { polyline, polygon, ellipse, fillRect, text, image, direct };
  // One call: its kind, the pen, brush (or colour) and font it draws with,
  // and where its data lies in the lists of its kind.
  struct Entry {
    explicit Entry(Kind k) : kind(k) {}
    Kind kind;
    int pen = -1;
    int brush = -1;
    int font = -1;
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
    QString text;
  };
  struct ImageCall {
    QRect target;
    QImage image;
    QPainter::CompositionMode mode;
  };
  int PenIndex(const QPen& pen);
  int BrushIndex(const QBrush& brush);
  void AddShape(Kind kind, std::span<const QPoint> points, const QPen& pen, const QBrush* brush);

  QSize deviceSize_;
  int dotsPerInchX_;
  int dotsPerInchY_;
  std::vector<Entry> entries_;
  std::vector<QPen> pens_;
  std::vector<QBrush> brushes_;
  std::vector<FontKey> fonts_;
  std::vector<QPoint> points_;
  std::vector<TextCall> texts_;
  std::vector<ImageCall> images_;
  std::vector<DirectPaint> directs_;
};

}  // namespace vesk
