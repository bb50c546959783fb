#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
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
// itself, 24 bytes in all, a longer one on the heap.
class FieldKey {
public:
  FieldKey() : inline_{} {}
  explicit FieldKey(FieldKeyView view) : FieldKey() { assign(view); }
  FieldKey(const FieldKey& other) : FieldKey() { assign(other.view()); }
  FieldKey(FieldKey&& other) noexcept : FieldKey() { take(other); }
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

  bool isNull() const { return null_; }
  std::u16string_view text() const { return {onHeap() ? heap_ : inline_, size_}; }
  FieldKeyView view() const { return {null_, text()}; }

private:
  static constexpr std::uint32_t inlineUnits = 8;

  bool onHeap() const { return size_ > inlineUnits; }

  void assign(FieldKeyView view) {
    if (view.text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("record key");
    const auto size = view.null ? 0u : static_cast<std::uint32_t>(view.text.size());
    char16_t* const target = size > inlineUnits ? new char16_t[size] : inline_;
    std::copy_n(view.text.data(), size, target);
    if (size > inlineUnits) heap_ = target;
    size_ = size;
    null_ = view.null;
  }

  // Takes over `other`'s text and leaves it the null key.
  void take(FieldKey& other) noexcept {
    if (other.onHeap())
      heap_ = other.heap_;
    else
      std::copy_n(other.inline_, other.size_, inline_);
    size_ = other.size_;
    null_ = other.null_;
    other.size_ = 0;
    other.null_ = true;
  }

  void release() noexcept {
    if (onHeap()) delete[] heap_;
    size_ = 0;
    null_ = true;
  }

  union {
    char16_t inline_[inlineUnits];
    char16_t* heap_;
  };
  std::uint32_t size_ = 0;
  bool null_ = true;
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
