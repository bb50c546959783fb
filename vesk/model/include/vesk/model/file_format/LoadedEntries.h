#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vesk/model/file_format/RuntimeClass.h"
#include "vesk/model/items/HugePageBlock.h"

namespace vesk {

class VeskObject;

// What a loading archive has read, in the order read: classes and objects
// share one index. A document of 100,000 points holds half a million
// objects: one word each, in chunks that never move and double in size (the
// large ones in huge pages), so the table grows without copying what it
// holds or touching fresh memory twice, and a small archive stays small. A
// class entry's word is its place among the few classes, marked by the low
// bit that no object's address has.
class LoadedEntries {
public:
  struct Entry {
    const RuntimeClass* rtc = nullptr;  // set for a class entry
    unsigned schema = 0;                // of a class entry
    VeskObject* object = nullptr;       // set for an object entry
  };

  std::size_t Size() const { return size_; }
  void AddClass(const RuntimeClass& rtc, unsigned schema);
  void AddObject(VeskObject* object);
  // The entry at `at` (from 0), which must be below Size().
  Entry At(std::size_t at) const {
    const std::uintptr_t word = Word(at);
    if (word & classMark) {
      const ClassEntry& known = classes_[word >> 1];
      return {known.rtc, known.schema, nullptr};
    }
    return {nullptr, 0, reinterpret_cast<VeskObject*>(word)};
  }
  template <class Visit>
  void ForEachObject(Visit visit) const {
    for (std::size_t at = 0; at < size_; ++at)
      if (const std::uintptr_t word = Word(at); !(word & classMark)) visit(reinterpret_cast<VeskObject*>(word));
  }

private:
  struct ClassEntry {
    const RuntimeClass* rtc;
    unsigned schema;
  };
  static constexpr std::uintptr_t classMark = 1;
  // Chunk c holds firstChunk << c words.
  static constexpr std::size_t firstChunkShift = 8;
  static constexpr std::size_t firstChunk = std::size_t{1} << firstChunkShift;
  static std::size_t ChunkOf(std::size_t at) {
    return static_cast<std::size_t>(std::bit_width(at + firstChunk)) - firstChunkShift - 1;
  }
  std::uintptr_t& Word(std::size_t at) const {
    const std::size_t chunk = ChunkOf(at);
    return chunks_[chunk][at + firstChunk - (firstChunk << chunk)];
  }
  void Add(std::uintptr_t word);
  void AddChunk();

  std::array<std::uintptr_t*, 48> chunks_{};
  std::size_t chunkCount_ = 0;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<std::uintptr_t[]>> small_;
  std::vector<HugePageBlock> large_;
  std::vector<ClassEntry> classes_;
};

}  // namespace vesk
