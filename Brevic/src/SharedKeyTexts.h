#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

namespace brevic {

// The texts of record keys too long to sit inside a key, kept once for the
// whole process: a few such names ("Horizontal Angle", "Distance") are the
// keys of millions of records, and a copy of each on the heap cost an
// allocation, a release and fresh memory a field. The table holds a bounded
// number of texts and never lets one go; a text it has no room for stays on
// the heap of its key. Lookups take no lock: a slot, once filled, never
// changes.
class SharedKeyTexts {
public:
  static constexpr std::size_t maxUnits = 32;
  static constexpr std::size_t slots = 2048;
  static constexpr std::size_t maxTexts = slots / 2;

  // The shared copy of `text`, or null when it is too long or the table is
  // full.
  static const char16_t* find(std::u16string_view text) {
    if (text.size() > maxUnits) return nullptr;
    static SharedKeyTexts table;
    return table.lookup(text);
  }

private:
  struct Text {
    std::uint32_t size;
    char16_t units[maxUnits];
  };

  // No destructor: records that outlive the table at exit still point into
  // its texts.
  SharedKeyTexts() = default;

  static std::size_t hashOf(std::u16string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char16_t unit : text) hash = (hash ^ unit) * 1099511628211ull;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }

  const char16_t* lookup(std::u16string_view text) {
    for (std::size_t at = hashOf(text) % slots;; at = (at + 1) % slots) {
      const Text* held = slots_[at].load(std::memory_order_acquire);
      if (!held) {
        if (count_.load(std::memory_order_relaxed) >= maxTexts) return nullptr;
        auto* made = new (std::nothrow) Text;
        if (!made) return nullptr;
        made->size = static_cast<std::uint32_t>(text.size());
        std::copy(text.begin(), text.end(), made->units);
        const Text* expected = nullptr;
        if (slots_[at].compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
          count_.fetch_add(1, std::memory_order_relaxed);
          return made->units;
        }
        // Another thread filled the slot first: look at what it put there.
        delete made;
        held = expected;
      }
      if (std::u16string_view(held->units, held->size) == text) return held->units;
    }
  }

  std::array<std::atomic<const Text*>, slots> slots_{};
  std::atomic<std::size_t> count_{0};
};

}  // namespace brevic
