#pragma once

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

#include "FieldKey.h"

namespace brevic {

// The fields of a record in key order, with the record's cursor and access by
// position.
//
// Lookups and insertions are logarithmic. Access by position walks from the
// nearest of the first field, the last field and the position asked for last,
// so a walk over every position in order costs linear time in all.
//
// The cursor is the position the last find() landed on. Any insertion or removal
// moves it to the end, so it never refers to a field that is gone.
template <class Value>
class OrderedFieldStore {
  using Map = std::map<FieldKey, Value, FieldKeyLess>;

public:
  OrderedFieldStore() = default;
  // The cursor and the position hint point into this store's own map.
  OrderedFieldStore(const OrderedFieldStore&) = delete;
  OrderedFieldStore& operator=(const OrderedFieldStore&) = delete;

  using const_iterator = typename Map::const_iterator;
  using iterator = typename Map::iterator;

  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  iterator begin() { return fields_.begin(); }
  iterator end() { return fields_.end(); }
  const_iterator begin() const { return fields_.begin(); }
  const_iterator end() const { return fields_.end(); }

  // Moves the cursor to the key's field (or to the end); true when it exists.
  bool find(FieldKeyView key) {
    cursor_ = fields_.find(key);
    return cursor_ != fields_.end();
  }

  // The value under the key, or null.
  Value* value(FieldKeyView key) {
    auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : &found->second;
  }

  // Stores the value under the key, replacing what it held.
  void put(FieldKeyView key, Value value) {
    auto found = fields_.find(key);
    if (found != fields_.end()) {
      found->second = std::move(value);
      return;
    }
    fields_.emplace(FieldKey(key), std::move(value));
    structureChanged();
  }

  // Erases the field under the cursor; false when the cursor stands at the end.
  bool eraseAtCursor() {
    if (cursor_ == fields_.end()) return false;
    fields_.erase(cursor_);
    structureChanged();
    return true;
  }

  void clear() {
    fields_.clear();
    structureChanged();
  }

  // The field at a 0-based position in key order, or end() outside 0..size()-1.
  iterator at(std::ptrdiff_t index) {
    const auto count = static_cast<std::ptrdiff_t>(fields_.size());
    if (index < 0 || index >= count) return fields_.end();
    std::ptrdiff_t from = 0;
    iterator it = fields_.begin();
    if (count - 1 - index < index - from) {
      from = count - 1;
      it = std::prev(fields_.end());
    }
    if (hintValid_ && std::abs(index - hintIndex_) < std::abs(index - from)) {
      from = hintIndex_;
      it = hintIt_;
    }
    std::advance(it, index - from);
    hintIndex_ = index;
    hintIt_ = it;
    hintValid_ = true;
    return it;
  }

private:
  void structureChanged() {
    cursor_ = fields_.end();
    hintValid_ = false;
  }

  Map fields_;
  iterator cursor_ = fields_.end();
  std::ptrdiff_t hintIndex_ = 0;
  iterator hintIt_{};
  bool hintValid_ = false;
};

}  // namespace brevic
