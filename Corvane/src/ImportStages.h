#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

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
// file keeps the allowed CPUs busy while what is in flight stays small. The
// threads are the module's kept ones; with one allowed CPU, or while another
// import has them, the stages run in turn on the calling thread.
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
  threads::BoundedQueue<Batch> readBatches(kAhead), madeBatches(kAhead);
  // What a stage thread could not hand on, such as a failure to queue its
  // batch; read once the stages have finished.
  std::exception_ptr readerLost, makerLost;
  struct Finished {
    threads::BoundedQueue<Batch>& readBatches;
    threads::BoundedQueue<Batch>& madeBatches;
    ImportThreads& kept;
    ~Finished() {
      readBatches.Stop();
      madeBatches.Stop();
      kept.reader.Wait();
      kept.maker.Wait();
    }
  } finished{readBatches, madeBatches, kept};
  const auto stopAll = [&] {
    readBatches.Stop();
    madeBatches.Stop();
  };

  kept.reader.Start([&] {
    try {
      try {
        read([&](engine::RecordList& records, std::size_t linesRead) {
          if (!readBatches.Push(Batch{records.TakeRecords(), linesRead, {}, nullptr})) throw Stopped{};
        });
      } catch (const Stopped&) {
        return;
      } catch (...) {
        readBatches.Push(Batch{{}, 0, {}, std::current_exception()});
      }
      readBatches.Close();
    } catch (...) {
      readerLost = std::current_exception();
      stopAll();
    }
  });
  kept.maker.Start([&] {
    try {
      while (std::optional<Batch> batch = readBatches.Pop()) {
        if (!batch->failure) makeInto(*batch);
        const bool failed = batch->failure != nullptr;
        if (!madeBatches.Push(std::move(*batch)) || failed) break;
      }
      madeBatches.Close();
    } catch (...) {
      makerLost = std::current_exception();
      stopAll();
    }
  });

  while (std::optional<Batch> batch = madeBatches.Pop()) fileAll(*batch);
  kept.reader.Wait();
  kept.maker.Wait();
  if (makerLost) std::rethrow_exception(makerLost);
  if (readerLost) std::rethrow_exception(readerLost);
}

}  // namespace corvane
