#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "EngineLinePattern.h"
#include "EngineRecords.h"
#include "ImportThreads.h"
#include "threads/allowed_cpus.h"
#include "threads/bounded_queue.h"

namespace corvane {

// The import of a file's records in three stages, batch by batch: `read`
// hands the file's records to its sink in batches, `make` makes a batch's
// items (adding each to `Items` as it is made) and `file` files them. Reading
// and making run on threads of their own, a few batches ahead of the filing on
// the calling thread, which takes the batches in the file's order: a large
// file keeps the allowed CPUs busy while what is in flight stays small. Where
// `make` may run on several threads at once, up to `makers` threads make
// batches in turn, as the allowed CPUs leave room beside reading and filing.
// The threads are the module's kept ones; with one allowed CPU, or while
// another import has them, the stages run in turn on the calling thread.
//
// Whatever runs the stages, a failure reaches the caller where importing
// record after record would have met it: a failure of `read` after every
// batch before it is filed, one of `make` after the items it made of its
// batch are filed. A failure of `file` stops the other stages. Nothing is left
// running when this returns or throws.
template <class Items>
struct ImportStages {
  std::function<void(const engine::RecordSink& sink)> read;
  std::function<void(const engine::RecordList& records, Items& items)> make;
  std::function<void(const engine::RecordList& records, std::size_t linesRead, Items& items)> file;
  // Threads that may make batches at once, each a batch at a time.
  std::size_t makers = 1;

  void Run() const;

private:
  // A batch and what a stage made of it; a failure comes after them.
  struct Batch {
    engine::RecordList records;
    std::size_t linesRead = 0;
    Items items;
    std::exception_ptr failure;
  };
  // What the sink throws to end reading once the filing has given up.
  struct Stopped {};
  // Batches a stage may run ahead of the next one.
  static constexpr std::size_t kAhead = 4;

  // Makes the batch's items; a failure is kept with what was made before it.
  void makeInto(Batch& batch) const {
    try {
      make(batch.records, batch.items);
    } catch (...) {
      batch.failure = std::current_exception();
    }
  }
  void fileAll(Batch& batch) const {
    file(batch.records, batch.linesRead, batch.items);
    if (batch.failure) std::rethrow_exception(batch.failure);
  }
  void runInTurn() const;
  void runOnThreads(ImportThreads& kept) const;
};

template <class Items>
void ImportStages<Items>::Run() const {
  ImportThreads& kept = ImportThreads::Kept();
  std::unique_lock held(kept.inUse, std::try_to_lock);
  if (allowed_cpu_count() < 2 || !held.owns_lock())
    runInTurn();
  else
    runOnThreads(kept);
}

template <class Items>
void ImportStages<Items>::runInTurn() const {
  read([this](engine::RecordList& records, std::size_t linesRead) {
    Batch batch{records.TakeRecords(), linesRead, {}, nullptr};
    makeInto(batch);
    fileAll(batch);
  });
}

template <class Items>
void ImportStages<Items>::runOnThreads(ImportThreads& kept) const {
  // Batch n goes through the queues of maker n % count, so that the filing
  // takes them back in the file's order.
  const auto room = static_cast<std::size_t>(std::max(allowed_cpu_count() - 2, 1));
  const std::size_t count = std::clamp<std::size_t>(std::min(makers, room), 1, kept.makers.size());
  std::deque<threads::BoundedQueue<Batch>> readBatches, madeBatches;
  for (std::size_t maker = 0; maker < count; ++maker) {
    readBatches.emplace_back(kAhead);
    madeBatches.emplace_back(kAhead);
  }
  // What a stage thread could not hand on, such as a failure to queue its
  // batch; read once the stages have finished.
  std::exception_ptr readerLost;
  std::vector<std::exception_ptr> makersLost(count);
  const auto stopAll = [&] {
    for (std::size_t maker = 0; maker < count; ++maker) {
      readBatches[maker].Stop();
      madeBatches[maker].Stop();
    }
  };
  const auto waitAll = [&] {
    kept.reader.Wait();
    for (std::size_t maker = 0; maker < count; ++maker) kept.makers[maker].Wait();
  };
  struct Finished {
    const decltype(stopAll)& stop;
    const decltype(waitAll)& wait;
    ~Finished() {
      stop();
      wait();
    }
  } finished{stopAll, waitAll};

  kept.reader.Start([&] {
    try {
      std::size_t handedOn = 0;
      try {
        read([&](engine::RecordList& records, std::size_t linesRead) {
          if (!readBatches[handedOn++ % count].Push(Batch{records.TakeRecords(), linesRead, {}, nullptr}))
            throw Stopped{};
        });
      } catch (const Stopped&) {
        return;
      } catch (...) {
        readBatches[handedOn % count].Push(Batch{{}, 0, {}, std::current_exception()});
      }
      for (threads::BoundedQueue<Batch>& batches : readBatches) batches.Close();
    } catch (...) {
      readerLost = std::current_exception();
      stopAll();
    }
  });
  for (std::size_t maker = 0; maker < count; ++maker) {
    kept.makers[maker].Start([&, maker] {
      try {
        while (std::optional<Batch> batch = readBatches[maker].Pop()) {
          if (!batch->failure) makeInto(*batch);
          const bool failed = batch->failure != nullptr;
          if (!madeBatches[maker].Push(std::move(*batch)) || failed) break;
        }
        madeBatches[maker].Close();
      } catch (...) {
        makersLost[maker] = std::current_exception();
        stopAll();
      }
    });
  }

  for (std::size_t filed = 0;; ++filed) {
    std::optional<Batch> batch = madeBatches[filed % count].Pop();
    if (!batch) break;
    fileAll(*batch);
  }
  waitAll();
  for (const std::exception_ptr& lost : makersLost)
    if (lost) std::rethrow_exception(lost);
  if (readerLost) std::rethrow_exception(readerLost);
}

}  // namespace corvane
