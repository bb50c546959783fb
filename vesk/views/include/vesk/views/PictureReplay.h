#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "vesk/model/painting/PaintRecording.h"
#include "vesk/views/BandBalance.h"

namespace vesk {

// Plays recorded pictures back on several threads: the target is cut into
// bands, and each band is played by one thread into the target's own pixels
// through a painter clipped to the band, so every pixel comes out as one
// painter drawing the whole target would leave it.
//
// The threads are kept between pictures (a thread's fonts and glyphs stay
// made) and shared by all users of one program; they end with the last user.
class PictureReplay {
public:
  // The replay of the program, made for the first user.
  static std::shared_ptr<PictureReplay> Shared();
  // `threads` playing at once (at least 1): the calling one alone, or as
  // many of their own while the caller waits.
  explicit PictureReplay(int threads);
  ~PictureReplay();
  PictureReplay(const PictureReplay&) = delete;
  PictureReplay& operator=(const PictureReplay&) = delete;

  int Threads() const { return std::max(static_cast<int>(workers_.size()), 1); }
  // Returns once the fonts are set up: before the first text is measured or
  // drawn, on any thread.
  void WaitForText();
  // Plays the recording into `target` (32 bits a pixel) inside `area`
  // (target pixels), the recording's pixel p at target pixel p + `offset`,
  // over the `background` filling the area first if given.
  void Play(const PaintRecording& recording, QImage& target, const QRect& area, QPoint offset,
            std::optional<QColor> background = std::nullopt);
  // Runs task(0) to task(count - 1) on the threads; returns once all have
  // run. One caller at a time.
  void RunAll(int count, const std::function<void(int)>& task);

private:
  // What the threads done with their bands need of a band still playing to
  // lay out its texts ahead: its shown calls once found, how many of them
  // its thread has not played yet, and the next for another to take.
  struct BandTexts {
    std::atomic<const std::vector<PaintRecording::ShownCall>*> shown{nullptr};
    std::atomic<std::size_t> unplayed{0};
    std::atomic<std::size_t> next{0};
  };
  // Lays out texts of the bands still playing until none is left to take.
  static void LayOutTextsAhead(const PaintRecording& recording, std::span<BandTexts> bands, const QImage& target);
  // The balance of the bands of the recording over the area (its pixels),
  // kept for the few last played.
  BandBalance& BalanceOf(const PaintRecording& recording, const QRect& area);
  void Work();
  // Takes and runs the tasks of the current batch until none is left.
  void DrainBatch(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const std::function<void(int)>* task_ = nullptr;
  int taskCount_ = 0;
  int nextTask_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  std::latch textReady_{1};
  // As Play, used by one caller at a time.
  struct Balanced {
    const PaintRecording* recording;
    QRect area;
    BandBalance balance;
  };
  static constexpr std::size_t mostBalances = 4;
  std::vector<Balanced> balances_;  // the most recent last
  std::vector<std::thread> workers_;
};

}  // namespace vesk
