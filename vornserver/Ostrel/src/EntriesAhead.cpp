#include "EntriesAhead.h"

#include <algorithm>
#include <exception>

#include "com/com_variant.h"

namespace ostrel {
namespace {

// Runs small enough that the helpers share them out evenly, large enough that
// handing one over costs nothing beside reading it; the ring holds enough of
// them for every helper to read one while the walk and the filing go on.
constexpr std::size_t kRun = 256;
constexpr std::size_t kRing = 32;

}  // namespace

EntriesAhead::EntriesAhead(const EntryShape& shape, IBrevic* group, LONG size, const ItemFiling::Names* names,
                           int helpers)
    : shape_(shape),
      group_(group),
      size_(static_cast<std::size_t>(std::max<LONG>(size, 0))),
      names_(names),
      slots_(kRun * kRing),
      readRun_(kRing, 0) {
  try {
    helpers_.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
    for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { help(); });
  } catch (const std::exception&) {
    // Fewer helpers: the caller does what none takes on.
  }
}

EntriesAhead::~EntriesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

std::size_t EntriesAhead::slotOf(std::size_t run) const { return run % kRing; }

bool EntriesAhead::canWalk() const {
  return !walking_ && walked_ * kRun < size_ && walked_ < taken_ + kRing;
}

EntriesAhead::Entry& EntriesAhead::at(LONG index) {
  const auto at = static_cast<std::size_t>(index);
  const std::size_t run = at / kRun;
  const std::size_t slot = slotOf(run);
  if (run != readyRun_) {
    std::unique_lock lock(mutex_);
    if (run != taken_) {
      // The runs before are filed: their slots take the walk on.
      taken_ = run;
      work_.notify_all();
    }
    // What no helper has taken on yet is done here rather than waited for,
    // so a busy machine or no helper at all slows the filing, never stops it.
    while (readRun_[slot] != run + 1) {
      if (walked_ == run && !walking_)
        step(lock, true);
      else if (nextRead_ == run && walked_ > run)
        step(lock, false);
      else
        done_.wait(lock);
    }
    readyRun_ = run;
  }
  return slots_[slot * kRun + at % kRun];
}

void EntriesAhead::hold() {
  std::unique_lock lock(mutex_);
  held_ = true;
  done_.wait(lock, [this] { return busy_ == 0; });
}

void EntriesAhead::resume() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  work_.notify_all();
}

void EntriesAhead::help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || (!held_ && (canWalk() || canRead())); });
    if (stop_) return;
    // The walk goes first: it is one thread's at a time, the reads are not.
    step(lock, canWalk());
  }
}

void EntriesAhead::step(std::unique_lock<std::mutex>& lock, bool walking) {
  const std::size_t run = walking ? walked_ : nextRead_++;
  if (walking) walking_ = true;
  ++busy_;
  lock.unlock();
  if (walking)
    walk(run);
  else
    read(run);
  lock.lock();
  --busy_;
  if (walking) {
    walking_ = false;
    ++walked_;
    work_.notify_all();
  } else {
    readRun_[slotOf(run)] = run + 1;
  }
  // The caller waits for a run, or for the helpers to stop for a hold.
  done_.notify_one();
}

void EntriesAhead::walk(std::size_t run) {
  Entry* slot = &slots_[slotOf(run) * kRun];
  const std::size_t end = std::min(size_, (run + 1) * kRun);
  for (std::size_t i = run * kRun; i < end; ++i, ++slot) {
    com::ComVariant value;
    slot->record =
        SUCCEEDED(group_->get_ValueAt(static_cast<LONG>(i), value.put())) ? RecordOrNull(value) : nullptr;
  }
}

void EntriesAhead::read(std::size_t run) {
  Entry* slot = &slots_[slotOf(run) * kRun];
  const std::size_t end = std::min(size_, (run + 1) * kRun);
  for (std::size_t i = run * kRun; i < end; ++i, ++slot) slot->clear = ClearEntryOf(shape_, slot->record.get(), names_);
}

}  // namespace ostrel
