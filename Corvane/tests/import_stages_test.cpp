#include "engine_files/ImportStages.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "threads/allowed_cpus.h"
#include "threads/narrowed_cpus.h"

namespace corvane {
namespace {

// Where a stage fails: at the record of the batch (the read fails once it
// handed on `batch` batches).
struct At {
  std::size_t batch;
  std::size_t record = 0;
};

struct Case {
  const char* name;
  std::optional<At> readFails, makeFails, fileFails;
  std::vector<double> filed;  // in the order filed
  std::string failure;        // what the caller gets; empty when nothing fails
};

constexpr std::size_t kBatches = 12;  // more than the stages run ahead
constexpr std::size_t kRecords = 3;

std::vector<double> valuesUpTo(std::size_t batch, std::size_t record) {
  std::vector<double> values;
  for (std::size_t b = 0; b < kBatches; ++b)
    for (std::size_t r = 0; r < kRecords; ++r)
      if (b < batch || (b == batch && r < record)) values.push_back(static_cast<double>(b * 10 + r));
  return values;
}

// Batches of records numbered 10 * batch + record, made into their numbers
// and filed into a list, each stage failing where the case says.
struct Outcome {
  std::vector<double> filed;
  std::string failure;
};

Outcome run(const Case& c, std::vector<std::thread::id>* readers = nullptr, std::size_t makers = 1) {
  Outcome result;
  ImportStages<std::vector<double>> stages;
  stages.makers = makers;
  stages.read = [&](const engine::RecordSink& sink) {
    if (readers) readers->push_back(std::this_thread::get_id());
    engine::RecordList records;
    const std::uint16_t value = records.KeyId("value");
    for (std::size_t b = 0; b < kBatches; ++b) {
      if (c.readFails && c.readFails->batch == b) throw std::runtime_error("read");
      for (std::size_t r = 0; r < kRecords; ++r) {
        records.Begin("Item");
        records.Number(value, static_cast<double>(b * 10 + r));
      }
      sink(records, b);
      records.Clear();
    }
  };
  stages.make = [&](const engine::RecordList& records, std::vector<double>& items) {
    for (std::size_t r = 0; r < records.size(); ++r) {
      const double number = records.Fields(r)[0].number;
      if (c.makeFails && number == static_cast<double>(c.makeFails->batch * 10 + c.makeFails->record))
        throw std::runtime_error("make");
      items.push_back(number);
    }
  };
  stages.file = [&](const engine::RecordList&, std::size_t batch, std::vector<double>& items) {
    for (std::size_t r = 0; r < items.size(); ++r) {
      if (c.fileFails && c.fileFails->batch == batch && c.fileFails->record == r) throw std::runtime_error("file");
      result.filed.push_back(items[r]);
    }
  };
  try {
    stages.Run();
  } catch (const std::runtime_error& error) {
    result.failure = error.what();
  }
  return result;
}

// However the stages run, what is filed and what fails is what filing record
// after record gives, the first failure in the file's order winning.
TEST(ImportStages, FileInOrderAndFailWhereARecordByRecordImportFails) {
  const Case cases[] = {
      {"whole", {}, {}, {}, valuesUpTo(kBatches, 0), ""},
      {"read fails", At{5}, {}, {}, valuesUpTo(5, 0), "read"},
      {"make fails", {}, At{4, 2}, {}, valuesUpTo(4, 2), "make"},
      {"file fails", {}, {}, At{1, 1}, valuesUpTo(1, 1), "file"},
      {"read fails before make", At{2}, At{3, 0}, {}, valuesUpTo(2, 0), "read"},
      {"make fails before read", At{4}, At{3, 1}, {}, valuesUpTo(3, 1), "make"},
      {"file fails before make", {}, At{6, 0}, At{0, 2}, valuesUpTo(0, 2), "file"},
      {"make fails before file", {}, At{1, 0}, At{1, 0}, valuesUpTo(1, 0), "make"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t makers : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(makers) + " makers");
      const Outcome threaded = run(c, nullptr, makers);
      EXPECT_EQ(c.filed, threaded.filed);
      EXPECT_EQ(c.failure, threaded.failure);
    }
    const threads_testing::NarrowedCpus inTurn(1);
    const Outcome serial = run(c);
    EXPECT_EQ(c.filed, serial.filed);
    EXPECT_EQ(c.failure, serial.failure);
  }
}

// Imports one after the other read on one kept thread, not the caller's;
// imports at once each file their own records whole, in order, the one that
// finds the threads taken running in turn.
TEST(ImportStages, KeepTheirThreadsAndShareThemOneImportAtATime) {
  if (allowed_cpu_count() < 2) GTEST_SKIP() << "one allowed CPU: the stages run in turn";
  const Case whole{"whole", {}, {}, {}, valuesUpTo(kBatches, 0), ""};
  std::vector<std::thread::id> readers;
  for (int import = 0; import < 3; ++import) EXPECT_EQ(whole.filed, run(whole, &readers).filed);
  ASSERT_EQ(3u, readers.size());
  EXPECT_NE(std::this_thread::get_id(), readers[0]);
  EXPECT_EQ(readers[0], readers[1]);
  EXPECT_EQ(readers[0], readers[2]);

  std::vector<Outcome> outcomes(4);
  std::vector<std::thread> importers;
  for (Outcome& outcome : outcomes) importers.emplace_back([&] { outcome = run(whole); });
  for (std::thread& importer : importers) importer.join();
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(whole.filed, outcome.filed);
    EXPECT_EQ("", outcome.failure);
  }
}

}  // namespace
}  // namespace corvane
