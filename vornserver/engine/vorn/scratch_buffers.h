#pragma once

// Work buffers of one size shared by the tasks of a parallel loop: a task
// borrows one and gives it back when it ends, so a loop of many tasks
// allocates (and first touches) about one buffer per thread, not one per task.

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "vorn/large_array.h"

class scratch_buffers {
public:
  explicit scratch_buffers(std::size_t doubles) : doubles_(doubles) {}

  class loan {
  public:
    loan(scratch_buffers& owner, large_array<double> buffer)
        : owner_(owner), buffer_(std::move(buffer)) {}
    ~loan() { owner_.give_back(std::move(buffer_)); }
    loan(const loan&) = delete;
    loan& operator=(const loan&) = delete;
    // Contents are whatever the last borrower left.
    double* data() { return buffer_.data(); }

  private:
    scratch_buffers& owner_;
    large_array<double> buffer_;
  };

  // Throws std::bad_alloc when a new buffer is needed and memory is short.
  loan borrow() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        large_array<double> buffer = std::move(free_.back());
        free_.pop_back();
        return loan(*this, std::move(buffer));
      }
    }
    return loan(*this, large_array<double>(doubles_));
  }

private:
  // Called from a destructor: a buffer the list has no room for is freed.
  void give_back(large_array<double> buffer) noexcept {
    std::lock_guard lock(mutex_);
    try {
      free_.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
    }
  }

  std::size_t doubles_;
  std::mutex mutex_;
  std::vector<large_array<double>> free_;
};
