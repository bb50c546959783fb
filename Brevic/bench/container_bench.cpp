// Growth of building, looking up and walking records and collections: each
// benchmark reports its complexity over the sizes it runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CBrevic.h"
#include "CBrevics.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"

namespace {

using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

// Numbers count down, so a count of 3 gives field3, field2, field1. The keys therefore don't
// arrive in the order the record keeps them in, and building is not plain appending.
std::vector<ComBSTR> keysOf(int count) {
  std::vector<ComBSTR> keys;
  for (int i = 0; i < count; ++i) keys.emplace_back("field" + std::to_string(count - i));
  return keys;
}

ComPtr<IBrevic> recordOf(const std::vector<ComBSTR>& keys) {
  ComPtr<IBrevic> record = com::makeObject<brevic::CBrevic>();
  for (const auto& key : keys) record->put_Field(key, ComVariant(1.5));
  return record;
}

void RecordBuildAndLookUp(benchmark::State& state) {
  const auto keys = keysOf(static_cast<int>(state.range(0)));
  // The keys are made before the loop; building the record, every lookup and the record's release
  // are all inside the timed part.
  for (auto _ : state) {
    const auto record = recordOf(keys);
    for (const auto& key : keys) {
      ComVariant value;
      record->get_Field(key, value.put());
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(RecordBuildAndLookUp)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

void RecordWalkByPosition(benchmark::State& state) {
  // Built once outside the timed loop, so only the walk is measured.
  const auto record = recordOf(keysOf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    for (LONG i = 0; i < state.range(0); ++i) {
      // Both holders live for one position: each receives a copy that has to be released before
      // the next position is read.
      ComBSTR key;
      record->get_KeyAt(i, key.put());
      ComVariant value;
      record->get_ValueAt(i, value.put());
    }
  }
  state.SetComplexityN(state.range(0));
}
// Runs the sizes 16, 64, 256, 1024 and 4096; Complexity fits its curve to the N each run reports.
BENCHMARK(RecordWalkByPosition)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

// With atFront, a count of 3 leaves the values 2, 1, 0; otherwise they stay 0, 1, 2.
ComPtr<IBrevics> collectionOf(LONG count, bool atFront) {
  ComPtr<IBrevics> collection = com::makeObject<brevic::CBrevics>();
  const ComBSTR key("name");
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IBrevic> record = com::makeObject<brevic::CBrevic>();
    record->put_Field(key, ComVariant(int32_t{i}));
    if (atFront)
      collection->Insert(record.get(), 0);
    else
      collection->Add(record.get());
  }
  return collection;
}

void CollectionBuildAtFront(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(collectionOf(static_cast<LONG>(state.range(0)), true));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CollectionBuildAtFront)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);

void CollectionItemsEnumerationAndValues(benchmark::State& state) {
  const auto collection = collectionOf(static_cast<LONG>(state.range(0)), false);
  // This is the collection itself seen through another interface, not a separate enumerator, so
  // Reset on the collection rewinds it.
  const auto walker = collection.as<IEnumVARIANT>();
  for (auto _ : state) {
    for (LONG i = 0; i < state.range(0); ++i) {
      ComPtr<IDispatch> item;
      collection->Item(i, item.put());
    }
    // The previous pass left the shared cursor at the end; without this, later passes would
    // enumerate nothing.
    collection->Reset();
    ComVariant item;
    while (walker->Next(1, item.put(), nullptr) == S_OK) {
    }
    ComVariant values;
    collection->Values(ComBSTR("name"), values.put());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CollectionItemsEnumerationAndValues)->RangeMultiplier(10)->Range(100, 100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
