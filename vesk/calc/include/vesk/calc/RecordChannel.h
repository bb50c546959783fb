#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "vesk/calc/ProjectExchange.h"
#include "vesk/model/document/ParameterBlock.h"

namespace vesk {

// Records of an export kept in their order, to be filed later, such as into
// a Project on another thread.
class RecordBatch {
public:
  // Keeps the record, filed under the type name.
  void Add(std::string_view typeName, IBrevic* record);
  // Hands the kept records to `sink` in the order they came.
  void FileInto(const ItemSink& sink) const;
  std::size_t Size() const { return records_.size(); }

private:
  // The few type names the records are filed under; records refer to them
  // by index.
  std::vector<std::string> typeNames_;
  std::vector<std::pair<std::size_t, com::ComPtr<IBrevic>>> records_;
};

// A run's settings and records, handed from the thread that makes them to
// the one that files them into the Project while they are still being made:
// the settings first, then the records in batches, in their order. One
// thread makes, one files.
class RecordChannel {
public:
  // Maker: starts a run with its settings; what a run before left is dropped.
  void Open(const ParameterBlock& block);
  // Maker: a sink that hands the records on, a batch at a time. It stays
  // with the channel, which must outlive it.
  ItemSink Sink();
  // Maker: hands on the last records; none follow. Throws std::bad_alloc.
  void Close();
  // Maker, after a failure: no more records follow, the last ones dropped.
  void Abandon() noexcept;

  // Filer: waits for the run's settings; null when the channel was closed
  // without a run. They stay until the next Open.
  const ParameterBlock* AwaitSettings();
  // Filer: waits for the next batch and files it into `sink`; false once the
  // channel is closed and nothing is left to file.
  bool FileNext(const ItemSink& sink);
  // Filer, once FileNext gave false: whether the records were complete
  // (closed, not abandoned).
  bool Complete();

private:
  // Records per batch: the filer wakes some fifty times at 100,000 records.
  static constexpr std::size_t batchSize = 2048;

  void HandOn(bool closing);

  // The maker's batch, not yet handed on.
  RecordBatch making_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<ParameterBlock> settings_;
  std::deque<RecordBatch> ready_;
  bool closed_ = false;
  bool complete_ = false;
};

}  // namespace vesk
