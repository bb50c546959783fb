#include "vesk/views/PictureReplay.h"

#include <QPainter>
#include <algorithm>

#include "vesk/model/PaintRecording.h"

namespace vesk {
namespace {

// Bands of at least this many pixels, one for each thread: a sighting or an
// error ellipse that crosses several bands is set up and clipped in each,
// which cost more than the unequal work of fewer bands (at 20,000 points,
// three bands a thread took half as much time again).
constexpr int smallestBand = 16;
constexpr int mostThreads = 8;

}  // namespace

std::shared_ptr<PictureReplay> PictureReplay::Shared() {
  static std::mutex guard;
  static std::weak_ptr<PictureReplay> shared;
  const std::lock_guard lock(guard);
  std::shared_ptr<PictureReplay> replay = shared.lock();
  if (!replay) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    replay = std::make_shared<PictureReplay>(std::clamp(cores, 1, mostThreads));
    shared = replay;
  }
  return replay;
}

PictureReplay::PictureReplay(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

PictureReplay::~PictureReplay() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PictureReplay::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || nextTask_ < taskCount_; });
    if (stopping_) return;
    DrainBatch(lock);
  }
}

void PictureReplay::DrainBatch(std::unique_lock<std::mutex>& lock) {
  while (nextTask_ < taskCount_) {
    const int task = nextTask_++;
    ++running_;
    const std::function<void(int)>& run = *task_;
    lock.unlock();
    run(task);
    lock.lock();
    --running_;
  }
  if (running_ == 0) finished_.notify_all();
}

void PictureReplay::RunAll(int count, const std::function<void(int)>& task) {
  std::unique_lock lock(mutex_);
  task_ = &task;
  taskCount_ = count;
  nextTask_ = 0;
  wake_.notify_all();
  DrainBatch(lock);
  finished_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
  taskCount_ = 0;
  nextTask_ = 0;
}

void PictureReplay::Play(const PaintRecording& recording, QImage& target, const QRect& area,
                         QPoint offset) {
  const QRect bounded = area & target.rect();
  if (bounded.isEmpty()) return;
  // Cut across the longer side: a strip that scrolls in is long and thin.
  const bool byRows = bounded.height() >= bounded.width();
  const int length = byRows ? bounded.height() : bounded.width();
  const int bands = std::clamp(length / smallestBand, 1, Threads());
  uchar* const bits = target.bits();  // the target's own pixels, unshared now
  const auto bandOf = [&](int i) {
    const int from = length * i / bands;
    const int to = length * (i + 1) / bands;
    return byRows ? QRect(bounded.left(), bounded.top() + from, bounded.width(), to - from)
                  : QRect(bounded.left() + from, bounded.top(), to - from, bounded.height());
  };
  RunAll(bands, [&](int i) {
    // The whole target under every painter, so that lines meet a band's edge
    // exactly as they would cross it in one drawing.
    QImage pixels(bits, target.width(), target.height(), target.bytesPerLine(), target.format());
    pixels.setDotsPerMeterX(target.dotsPerMeterX());
    pixels.setDotsPerMeterY(target.dotsPerMeterY());
    QPainter painter(&pixels);
    recording.Replay(painter, bandOf(i).translated(-offset), offset);
  });
}

}  // namespace vesk
