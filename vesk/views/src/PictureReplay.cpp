#include "vesk/views/PictureReplay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <vector>

#include "threads/allowed_cpus.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/painting/InkCover.h"
#include "vesk/model/painting/PaintRecording.h"
#include "vesk/model/painting/QtConversions.h"

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

// Bands of at least this many pixels, a few for each thread, handed out in
// turn as threads come free. Each band takes about as long to play as the
// next (`BandBalance`; a network mostly lies in the middle of its picture):
// every call crossing a band is visited again in it, so more bands cost more
// in all.
constexpr int smallestBand = 16;
constexpr int bandsPerThread = 1;
constexpr int mostThreads = 8;
// A strip too low for a band a thread is cut into columns at least this
// wide: each column visits every call near the strip's rows, which for a
// strip scrolled in costs more than its share of the playing, but a view's
// width (its scroll bar taken off) still gives a column to each of six threads.
constexpr int narrowestColumn = 192;

}  // namespace

std::shared_ptr<PictureReplay> PictureReplay::Shared() {
  static std::mutex guard;
  static std::weak_ptr<PictureReplay> shared;
  const std::lock_guard lock(guard);
  std::shared_ptr<PictureReplay> replay = shared.lock();
  if (!replay) {
    replay = std::make_shared<PictureReplay>(std::clamp(allowed_cpu_count(), 1, mostThreads));
    shared = replay;
  }
  return replay;
}

// Finds the program's fonts and makes the engines of the usual one and of
// names by default: the first time, fontconfig reads every font's
// description and the font's file is read, from a cold disk after a start,
// and a picture's threads wait for it before they measure a name.
void SetUpText() {
  QFontMetrics(QFont()).ascent();
  QFontMetrics(ToQFont(defaultTextFont, 0)).ascent();
}

PictureReplay::PictureReplay(int threads) {
  if (threads < 2) {
    SetUpText();
    textReady_.count_down();
    return;
  }
  // Each thread kept on a CPU of its own, the caller waiting while they
  // play: where the machine does not say which CPUs share a cache, threads
  // woken together were seen to land two on one CPU, the others idle, for
  // tens of milliseconds of a picture.
  const std::vector<int> cpus = allowed_cpus();
  const bool ownCpus = cpus.size() >= static_cast<std::size_t>(threads);
  for (int i = 0; i < threads; ++i)
    workers_.emplace_back([this, i, cpu = ownCpus ? cpus[static_cast<std::size_t>(i)] : -1] {
      keep_thread_on_cpu(cpu);
      // The first sets up the fonts as it starts, while the caller goes on
      // (a window shown meanwhile costs as long).
      if (i == 0) {
        SetUpText();
        textReady_.count_down();
      }
      Work();
    });
}

void PictureReplay::WaitForText() { textReady_.wait(); }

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
  if (workers_.empty()) {
    DrainBatch(lock);
  } else {
    wake_.notify_all();
    finished_.wait(lock, [this] { return nextTask_ >= taskCount_ && running_ == 0; });
  }
  task_ = nullptr;
  taskCount_ = 0;
  nextTask_ = 0;
}

void PictureReplay::Play(const PaintRecording& recording, QImage& target, const QRect& area,
                         QPoint offset, std::optional<QColor> background) {
  const QRect bounded = area & target.rect();
  if (bounded.isEmpty()) return;
  // Cut into rows, balanced by the recording's index and by how long the
  // bands over this area took the time before, unless that leaves a thread
  // without a band: then across the longer side (a strip that scrolls in is
  // long and thin), evenly.
  const bool byRows = bounded.height() >= smallestBand * Threads() || bounded.height() >= bounded.width();
  const int length = byRows ? bounded.height() : bounded.width();
  const int bands = std::clamp(length / (byRows ? smallestBand : narrowestColumn), 1, bandsPerThread * Threads());
  BandBalance* const balance = byRows ? &BalanceOf(recording, bounded.translated(-offset)) : nullptr;
  const std::vector<int> cuts =
      balance ? balance->Cuts(recording.CallsByRow(bounded.top() - offset.y(), length), bands, smallestBand)
              : BandBalance().Cuts(std::vector<int>(static_cast<std::size_t>(length), 1), bands, smallestBand);
  std::vector<double> durations(static_cast<std::size_t>(bands), 0.0);
  const std::unique_ptr<BandTexts[]> texts(new BandTexts[static_cast<std::size_t>(bands)]);
  uchar* const bits = target.bits();  // the target's own pixels, unshared now
  // Into opaque pixels, where thin lines and symbols are set straight, a
  // call whose ink later calls cover is not played: at a network's whole
  // extent most names, ellipses and symbols lie under others.
  const bool onlyShown = target.format() == QImage::Format_RGB32;
  const auto bandOf = [&](int i) {
    const int from = cuts[static_cast<std::size_t>(i)];
    const int to = cuts[static_cast<std::size_t>(i) + 1];
    return byRows ? QRect(bounded.left(), bounded.top() + from, bounded.width(), to - from)
                  : QRect(bounded.left() + from, bounded.top(), to - from, bounded.height());
  };
  const auto playBand = [&](int i) {
    // The whole target under every painter, so that lines meet a band's edge
    // exactly as they would cross it in one drawing.
    QImage pixels(bits, target.width(), target.height(), target.bytesPerLine(), target.format());
    pixels.setDotsPerMeterX(target.dotsPerMeterX());
    pixels.setDotsPerMeterY(target.dotsPerMeterY());
    QPainter painter(&pixels);
    const QRect band = bandOf(i);
    if (background) painter.fillRect(band, *background);
    if (!onlyShown) {
      recording.Replay(painter, band.translated(-offset), offset);
      return;
    }
    thread_local InkCover cover;
    thread_local std::vector<PaintRecording::ShownCall> shown;
    cover.Reset(band.translated(-offset));
    shown.clear();
    recording.FindShown(cover, shown);
    // Kept as they are until every band is played: others lay out its
    // texts ahead.
    BandTexts& own = texts[static_cast<std::size_t>(i)];
    own.unplayed.store(shown.size(), std::memory_order_relaxed);
    own.shown.store(&shown, std::memory_order_release);
    recording.ReplayShown(painter, band.translated(-offset), offset, shown, &own.unplayed);
    own.unplayed.store(0, std::memory_order_relaxed);
  };
  RunAll(bands, [&](int i) {
    const Clock::time_point start = Clock::now();
    playBand(i);
    durations[static_cast<std::size_t>(i)] = std::chrono::duration<double>(Clock::now() - start).count();
    if (onlyShown) LayOutTextsAhead(recording, std::span(texts.get(), static_cast<std::size_t>(bands)), target);
  });
  if (balance) balance->Played(durations);
}

void PictureReplay::LayOutTextsAhead(const PaintRecording& recording, std::span<BandTexts> bands,
                                     const QImage& target) {
  // A few calls at a time, taken from the start of the band with the most
  // left to play (the calls it plays last), so that its own thread seldom
  // meets a text laid out meanwhile.
  constexpr std::size_t callsTaken = 16;
  // Texts are laid out for the target's resolution, as on its painters.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(target.dotsPerMeterX());
  device.setDotsPerMeterY(target.dotsPerMeterY());
  while (true) {
    BandTexts* most = nullptr;
    std::size_t mostLeft = 0;
    for (BandTexts& band : bands) {
      if (!band.shown.load(std::memory_order_acquire)) continue;
      const std::size_t unplayed = band.unplayed.load(std::memory_order_relaxed);
      const std::size_t taken = band.next.load(std::memory_order_relaxed);
      if (unplayed > taken && unplayed - taken > mostLeft) {
        most = &band;
        mostLeft = unplayed - taken;
      }
    }
    if (!most) return;
    const std::size_t first = most->next.fetch_add(callsTaken, std::memory_order_relaxed);
    const std::size_t unplayed = most->unplayed.load(std::memory_order_relaxed);
    if (first >= unplayed) continue;
    const std::vector<PaintRecording::ShownCall>& shown = *most->shown.load(std::memory_order_acquire);
    recording.LayOutTexts(std::span(shown).subspan(first, std::min(callsTaken, unplayed - first)), &device);
  }
}

BandBalance& PictureReplay::BalanceOf(const PaintRecording& recording, const QRect& area) {
  const auto same = [&](const Balanced& b) { return b.recording == &recording && b.area == area; };
  auto found = std::find_if(balances_.begin(), balances_.end(), same);
  if (found == balances_.end()) {
    if (balances_.size() == mostBalances) balances_.erase(balances_.begin());
    balances_.push_back({&recording, area, {}});
    return balances_.back().balance;
  }
  // The most recent last.
  std::rotate(found, found + 1, balances_.end());
  return balances_.back().balance;
}

}  // namespace vesk
