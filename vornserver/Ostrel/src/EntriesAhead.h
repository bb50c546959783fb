#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ItemFiling.h"
#include "NetworkEntries.h"
#include "brevic/IBrevic.h"
#include "com/ptr.h"

namespace ostrel {

// A network group's entries read ahead of their filing on other threads: the
// helpers walk the group in order and read each run of entries for what its
// filing comes to (ClearEntryOf), while the caller takes the entries in order
// and files them. The helpers use the group and `names` (null for a group of
// objects) only, reading both, so the caller hold()s them before it asks the
// group anything or changes `names`; what they read before stays right, as
// the objects known only grow.
class EntriesAhead {
public:
  struct Entry {
    com::ComPtr<IBrevic> record;  // null where the entry holds no record
    ClearEntry clear;
  };

  // Starts up to `helpers` threads, fewer when no more can be had; the
  // group, `names` and `shape` outlive this object.
  EntriesAhead(const EntryShape& shape, IBrevic* group, LONG size, const ItemFiling::Names* names, int helpers);
  // Stops and joins the helpers, wherever the caller stopped taking entries.
  ~EntriesAhead();
  EntriesAhead(const EntriesAhead&) = delete;
  EntriesAhead& operator=(const EntriesAhead&) = delete;

  // The entry at `index`, taken in order from 0, once read: by a helper, or
  // here when none has taken it on. It is the caller's until it takes an
  // entry of a later run.
  Entry& at(LONG index);
  // Returns once no helper uses the group or `names`, until resume().
  void hold();
  void resume();

private:
  void help();
  // Walks (else reads) the next run, `lock` held before and after.
  void step(std::unique_lock<std::mutex>& lock, bool walking);
  void walk(std::size_t run);
  void read(std::size_t run);
  std::size_t slotOf(std::size_t run) const;
  bool canWalk() const;
  bool canRead() const { return nextRead_ < walked_; }

  const EntryShape& shape_;
  IBrevic* group_;
  const std::size_t size_;
  const ItemFiling::Names* names_;
  std::vector<Entry> slots_;  // the runs in flight, a ring
  std::mutex mutex_;
  std::condition_variable work_;  // to the helpers
  std::condition_variable done_;  // to the caller
  std::vector<std::size_t> readRun_;  // a slot's run + 1 once read, 0 before
  std::size_t walked_ = 0;            // runs walked
  std::size_t nextRead_ = 0;          // the next run to read
  std::size_t taken_ = 0;             // the run the caller takes entries of
  std::size_t readyRun_ = SIZE_MAX;   // the caller's own: the run it found read last
  bool walking_ = false;
  bool held_ = false;
  bool stop_ = false;
  int busy_ = 0;
  std::vector<std::thread> helpers_;
};

}  // namespace ostrel
