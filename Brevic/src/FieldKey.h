#pragma once

#include <algorithm>
#include <compare>
#include <cstring>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevic {

// A record key as callers pass it: a null key and an empty key are two distinct
// keys, so the null flag travels with the text.
struct FieldKeyView {
  bool null = true;
  std::u16string_view text;
};

// An owned record key. Every field of a record holds one: a short key (the
// names records are written with nearly always are) sits inside the key
// itself, 16 bytes in all, a longer one on the heap.
class FieldKey {
public:
  static constexpr std::uint32_t inlineUnits = 6;

  FieldKey() = default;
  explicit FieldKey(FieldKeyView view) { assign(view); }
  FieldKey(const FieldKey& other) { assign(other.view()); }
  FieldKey(FieldKey&& other) noexcept { take(other); }
  FieldKey& operator=(const FieldKey& other) {
    if (this != &other) {
      FieldKey copy(other);
      release();
      take(copy);
    }
    return *this;
  }
  FieldKey& operator=(FieldKey&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~FieldKey() { release(); }

  bool isNull() const { return null_ != 0; }
  std::u16string_view text() const { return {onHeap() ? heap() : units_, size_}; }
  FieldKeyView view() const { return {isNull(), text()}; }

private:
  bool onHeap() const { return size_ > inlineUnits; }
  // A long key's units are on the heap, their address where short keys'
  // units are.
  char16_t* heap() const {
    char16_t* units = nullptr;
    std::memcpy(&units, units_, sizeof units);
    return units;
  }

  void assign(FieldKeyView view) {
    if (view.text.size() > maxUnits) throw std::length_error("record key");
    const auto size = view.null ? 0u : static_cast<std::uint32_t>(view.text.size());
    if (size > inlineUnits) {
      char16_t* const units = new char16_t[size];
      std::copy_n(view.text.data(), size, units);
      std::memcpy(units_, &units, sizeof units);
    } else {
      std::copy_n(view.text.data(), size, units_);
    }
    size_ = size;
    null_ = view.null;
  }

  // Takes over `other`'s text and leaves it the null key.
  void take(FieldKey& other) noexcept {
    std::memcpy(units_, other.units_, sizeof units_);
    size_ = other.size_;
    null_ = other.null_;
    other.size_ = 0;
    other.null_ = true;
  }

  void release() noexcept {
    if (onHeap()) delete[] heap();
    size_ = 0;
    null_ = true;
  }

  static constexpr std::uint32_t maxUnits = (1u << 31) - 1;
  static_assert(sizeof(char16_t*) <= inlineUnits * sizeof(char16_t), "a long key's address fits");

  char16_t units_[inlineUnits] = {};
  std::uint32_t size_ : 31 = 0;
  std::uint32_t null_ : 1 = 1;
};

// Key order of a record: the null key first, then ordinal comparison of UTF-16
// code units (unsigned, first difference decides, a proper prefix first). Case
// matters, so "Z" < "a" < "~Key".
inline std::strong_ordering compareKeys(FieldKeyView a, FieldKeyView b) {
  if (a.null || b.null) return b.null <=> a.null;
  // std::char_traits<char16_t> compares code units as unsigned values.
  const int order = a.text.compare(b.text);
  return order <=> 0;
}

// Whether two keys are the same key: cheaper than their order, which a
// search through a few keys does not need.
inline bool sameKeys(FieldKeyView a, FieldKeyView b) {
  // An empty view may have no data at all: memcmp must not see it.
  return a.null == b.null && a.text.size() == b.text.size() &&
         (a.text.empty() || std::memcmp(a.text.data(), b.text.data(), a.text.size() * sizeof(char16_t)) == 0);
}

struct FieldKeyLess {
  using is_transparent = void;
  static FieldKeyView view(const FieldKey& key) { return key.view(); }
  static FieldKeyView view(FieldKeyView key) { return key; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return compareKeys(view(a), view(b)) < 0;
  }
};

}  // namespace brevic
