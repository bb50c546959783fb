/*
 * Keeps loaded classes and objects in one indexed table of machine words, where a marked word
 * holds a position in classes_ and an unmarked one an object's address.
 */
#include "vesk/model/file_format/LoadedEntries.h"

namespace vesk {

void LoadedEntries::AddClass(const RuntimeClass& rtc, unsigned schema) {
  Add(static_cast<std::uintptr_t>(classes_.size()) << 1 | classMark);
  classes_.push_back({&rtc, schema});
}

void LoadedEntries::AddObject(VeskObject* object) { Add(reinterpret_cast<std::uintptr_t>(object)); }

void LoadedEntries::Add(std::uintptr_t word) {
  if (ChunkOf(size_) == chunkCount_) AddChunk();
  Word(size_) = word;
  ++size_;
}

void LoadedEntries::AddChunk() {
  // Chunks double in size and earlier ones stay where they are, so growing copies no entries.
  const std::size_t words = firstChunk << chunkCount_;
  const std::size_t bytes = words * sizeof(std::uintptr_t);
  if (bytes < hugePageSize) {
    chunks_[chunkCount_] = small_.emplace_back(std::make_unique_for_overwrite<std::uintptr_t[]>(words)).get();
  } else {
    chunks_[chunkCount_] = reinterpret_cast<std::uintptr_t*>(large_.emplace_back(bytes).Data());
  }
  ++chunkCount_;
}

}  // namespace vesk
