/*
 * Passes records in batches from the side that makes them to the side that files them. Open,
 * Sink's calls and Close fill making_ without a lock, so they belong to one thread; the rest is
 * shared under mutex_, and changed_ wakes the side waiting in AwaitSettings or FileNext.
 */
#include "vesk/calc/RecordChannel.h"

#include <algorithm>

namespace vesk {

void RecordBatch::Add(std::string_view typeName, IBrevic* record) {
  auto known = std::find(typeNames_.begin(), typeNames_.end(), typeName);
  if (known == typeNames_.end()) known = typeNames_.insert(typeNames_.end(), std::string(typeName));
  // An index stays right when typeNames_ grows, where a pointer might not.
  records_.emplace_back(static_cast<std::size_t>(known - typeNames_.begin()), record);
}

void RecordBatch::FileInto(const ItemSink& sink) const {
  for (const auto& [type, record] : records_) sink(typeNames_[type], record.get());
}

void RecordChannel::Open(const ParameterBlock& block) {
  making_ = RecordBatch();
  const std::lock_guard lock(mutex_);
  settings_ = block;
  ready_.clear();
  closed_ = false;
  complete_ = false;
}

ItemSink RecordChannel::Sink() {
  return [this](std::string_view typeName, IBrevic* record) {
    making_.Add(typeName, record);
    if (making_.Size() == batchSize) HandOn(false);
  };
}

void RecordChannel::HandOn(bool closing) {
  {
    const std::lock_guard lock(mutex_);
    if (making_.Size() != 0) ready_.push_back(std::move(making_));
    closed_ = complete_ = closing;
  }
  changed_.notify_all();
  // A moved-from batch has no promised contents, so a new one takes its place.
  making_ = RecordBatch();
}

void RecordChannel::Close() { HandOn(true); }

void RecordChannel::Abandon() noexcept {
  {
    const std::lock_guard lock(mutex_);
    // complete_ stays false, which tells an abandoned channel from one closed normally.
    closed_ = true;
  }
  changed_.notify_all();
}

const ParameterBlock* RecordChannel::AwaitSettings() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return settings_ || closed_; });
  return settings_ ? &*settings_ : nullptr;
}

bool RecordChannel::FileNext(const ItemSink& sink) {
  RecordBatch batch;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || closed_; });
    // Batches already waiting are still given out after closing; false means closed and drained.
    if (ready_.empty()) return false;
    batch = std::move(ready_.front());
    ready_.pop_front();
  }
  // Filed outside the lock, so a slow sink does not hold up HandOn.
  batch.FileInto(sink);
  return true;
}

bool RecordChannel::Complete() {
  const std::lock_guard lock(mutex_);
  return complete_;
}

}  // namespace vesk
