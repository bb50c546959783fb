/*
 * Brings a memory block's pages in piece by piece on helper threads, ahead of the thread that
 * fills it. A piece goes from Free to Taken to Ready. Helpers draw piece numbers from next_, while
 * WaitFor goes through the pieces in order and takes those still free itself, so it also gets done
 * without helpers.
 */
#include "shared/PagesAhead.h"

#include <algorithm>
#include <system_error>

#include "shared/MemoryPages.h"

PagesAhead::PagesAhead(char* begin, std::size_t size, std::size_t piece, int helpers)
    : begin_(begin),
      size_(size),
      piece_(piece),
      pieces_((size + piece - 1) / piece),
      states_(std::make_unique<std::atomic<std::uint8_t>[]>(pieces_)) {
  for (std::size_t i = 0; i < pieces_; ++i) states_[i].store(Free, std::memory_order_relaxed);
  // A block of one piece is brought in by its filler alone.
  const auto wanted = pieces_ > 1 ? static_cast<std::size_t>(std::max(helpers, 0)) : 0;
  for (std::size_t i = 0; i < std::min(wanted, pieces_); ++i) {
    try {
      helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      break;  // the pieces left are brought in by those there are
    }
  }
}

PagesAhead::~PagesAhead() {
  stopping_.store(true, std::memory_order_relaxed);
  // A helper looks at the flag between pieces, so a join waits for one piece at most.
  for (std::thread& helper : helpers_) helper.join();
}

bool PagesAhead::take(std::size_t piece) {
  std::uint8_t expected = Free;
  // Only one thread can move a piece from Free to Taken, so no piece is prepared twice.
  if (!states_[piece].compare_exchange_strong(expected, Taken, std::memory_order_acquire)) return false;
  const std::size_t at = piece * piece_;
  PreparePages(begin_ + at, std::min(piece_, size_ - at));
  states_[piece].store(Ready, std::memory_order_release);
  states_[piece].notify_all();
  return true;
}

void PagesAhead::help() {
  while (!stopping_.load(std::memory_order_relaxed)) {
    const std::size_t piece = next_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces_) return;
    take(piece);
  }
}

void PagesAhead::WaitFor(std::size_t end) {
  // Rounds up: with pieces of 4 bytes, an end of 5 needs 2 pieces.
  const std::size_t last = (std::min(end, size_) + piece_ - 1) / piece_;
  // known_ itself is advanced, so later calls start behind the pieces already ready.
  for (std::size_t& piece = known_; piece < last; ++piece) {
    if (take(piece)) continue;
    // Taken by a helper: ready soon.
    for (std::uint8_t state = states_[piece].load(std::memory_order_acquire); state != Ready;
         state = states_[piece].load(std::memory_order_acquire))
      states_[piece].wait(state, std::memory_order_acquire);
  }
}
