#pragma once

#include <algorithm>
#include <compare>
#include <cstring>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SharedKeyTexts.h"

namespace brevic {

// A record key as callers pass it: a null key and an empty key are two distinct
// keys, so the null flag travels with the text.
struct FieldKeyView {
  bool null = true;
  std::u16string_view text;
};

// An owned record key. Every field of a record holds one: a short key (the
// names records are written with nearly always are) sits inside the key
// itself, a longer one in the process's shared texts or, past their room, on
// the heap. Small records keep 6 units inside (16
// bytes a key); the tree of a large record keeps more, so that comparing a
// node's key on the way down reads the node alone, not a second heap block.
template <std::uint32_t InlineUnits>
class BasicFieldKey {
public:
  static constexpr std::uint32_t inlineUnits = InlineUnits;

  BasicFieldKey() = default;
  explicit BasicFieldKey(FieldKeyView view) { assign(view); }
  BasicFieldKey(const BasicFieldKey& other) {
    if (other.shared_) {
      std::memcpy(units_, other.units_, sizeof units_);  // the address of a text kept for good
      size_ = other.size_;
      shared_ = 1;
      null_ = other.null_;
    } else {
      assign(other.view());
    }
  }
  BasicFieldKey(BasicFieldKey&& other) noexcept { take(other); }
  BasicFieldKey& operator=(const BasicFieldKey& other) {
    if (this != &other) {
      BasicFieldKey copy(other);
      release();
      take(copy);
    }
    return *this;
  }
  BasicFieldKey& operator=(BasicFieldKey&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~BasicFieldKey() { release(); }

  bool isNull() const { return null_ != 0; }
  std::u16string_view text() const { return {outside() ? heap() : units_, size_}; }
  FieldKeyView view() const { return {isNull(), text()}; }

private:
  bool outside() const { return size_ > inlineUnits; }
  bool onHeap() const { return outside() && !shared_; }
  // A long key's units are outside, their address where short keys' units
  // are.
  char16_t* heap() const {
    char16_t* units = nullptr;
    std::memcpy(&units, units_, sizeof units);
    return units;
  }

  void assign(FieldKeyView view) {
    if (view.text.size() > maxUnits) throw std::length_error("record key");
    const auto size = view.null ? 0u : static_cast<std::uint32_t>(view.text.size());
    bool shared = false;
    if (size > inlineUnits) {
      const char16_t* units = SharedKeyTexts::find(view.text);
      shared = units != nullptr;
      if (!shared) {
        char16_t* const copy = new char16_t[size];
        std::copy_n(view.text.data(), size, copy);
        units = copy;
      }
      std::memcpy(units_, &units, sizeof units);
    } else {
      std::copy_n(view.text.data(), size, units_);
    }
    size_ = size;
    shared_ = shared;
    null_ = view.null;
  }

  // Takes over `other`'s text and leaves it the null key.
  void take(BasicFieldKey& other) noexcept {
    std::memcpy(units_, other.units_, sizeof units_);
    size_ = other.size_;
    shared_ = other.shared_;
    null_ = other.null_;
    other.size_ = 0;
    other.shared_ = false;
    other.null_ = true;
  }

  void release() noexcept {
    if (onHeap()) delete[] heap();
    size_ = 0;
    shared_ = false;
    null_ = true;
  }

  static constexpr std::uint32_t maxUnits = (1u << 30) - 1;
  static_assert(sizeof(char16_t*) <= inlineUnits * sizeof(char16_t), "a long key's address fits");

  // The length first: a comparison reads it before the units.
  std::uint32_t size_ : 30 = 0;
  std::uint32_t shared_ : 1 = 0;
  std::uint32_t null_ : 1 = 1;
  char16_t units_[inlineUnits] = {};
};

// A small record's key: 16 bytes.
using FieldKey = BasicFieldKey<6>;
// A large record's key: 48 bytes, enough for the name of a relation between
// two points ("P000001 -> P000002") inside the tree's node.
using TreeFieldKey = BasicFieldKey<22>;
static_assert(sizeof(FieldKey) == 16 && sizeof(TreeFieldKey) == 48, "keys without padding");

// How many leading units two runs of `count` units share, in whole groups of
// four: the keys of a large record share long prefixes ("P000123 -> P0..."),
// and every field a small record is asked for is matched against its keys, so
// the common part is skipped a 64-bit word at a time, in place, instead of
// unit by unit or through memcmp. The units from there on may still match.
inline std::size_t commonWords(const char16_t* x, const char16_t* y, std::size_t count) {
  std::size_t at = 0;
  for (; at + 4 <= count; at += 4) {
    std::uint64_t wordX = 0, wordY = 0;
    std::memcpy(&wordX, x + at, sizeof wordX);
    std::memcpy(&wordY, y + at, sizeof wordY);
    if (wordX != wordY) break;
  }
  return at;
}

// Key order of a record: the null key first, then ordinal comparison of UTF-16
// code units (unsigned, first difference decides, a proper prefix first). Case
// matters, so "Z" < "a" < "~Key".
inline std::strong_ordering compareKeys(FieldKeyView a, FieldKeyView b) {
  if (a.null || b.null) return b.null <=> a.null;
  const std::size_t common = std::min(a.text.size(), b.text.size());
  const char16_t* const x = a.text.data();
  const char16_t* const y = b.text.data();
  for (std::size_t at = commonWords(x, y, common); at < common; ++at)
    if (x[at] != y[at]) return x[at] <=> y[at];  // char16_t units compare unsigned
  return a.text.size() <=> b.text.size();
}

// Whether two keys are the same key: cheaper than their order, which a
// search through a few keys does not need.
inline bool sameKeys(FieldKeyView a, FieldKeyView b) {
  if (a.null != b.null || a.text.size() != b.text.size()) return false;
  // An empty view may have no data at all: nothing is read of it then.
  const std::size_t size = a.text.size();
  const char16_t* const x = a.text.data();
  const char16_t* const y = b.text.data();
  for (std::size_t at = commonWords(x, y, size); at < size; ++at)
    if (x[at] != y[at]) return false;
  return true;
}

struct FieldKeyLess {
  using is_transparent = void;
  template <std::uint32_t Units>
  static FieldKeyView view(const BasicFieldKey<Units>& key) {
    return key.view();
  }
  static FieldKeyView view(FieldKeyView key) { return key; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return compareKeys(view(a), view(b)) < 0;
  }
};

}  // namespace brevic
