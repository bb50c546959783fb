#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace brevic {

// A record key as callers pass it: a null key and an empty key are two distinct
// keys, so the null flag travels with the text.
struct FieldKeyView {
  bool null = true;
  std::u16string_view text;
};

// An owned record key.
class FieldKey {
public:
  FieldKey() = default;
  explicit FieldKey(FieldKeyView view) : null_(view.null), text_(view.null ? std::u16string_view{} : view.text) {}

  bool isNull() const { return null_; }
  const std::u16string& text() const { return text_; }
  FieldKeyView view() const { return {null_, text_}; }

private:
  bool null_ = true;
  std::u16string text_;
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
