#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace brevic {

// The items of a collection in order, with the one cursor that enumeration,
// Reset and Skip share.
//
// Items are kept in a deque: adding at either end is constant time (importers
// insert each new item at the front), access by position is constant time and an
// insertion in the middle moves the shorter side.
//
// The cursor is a position from 0 to size(). Changing the items leaves it at the
// same number, pulled back to the end when the sequence became shorter, so it
// never stands where next() could read past the items.
template <class Item>
class ItemSequence {
public:
  std::size_t size() const { return items_.size(); }
  const Item& at(std::size_t index) const { return items_[index]; }

  void append(Item item) { items_.push_back(std::move(item)); }

  // Inserts before `index` (0 = front, size() = end); false and nothing inserted
  // for any other index.
  bool insert(std::int64_t index, Item item) {
    if (index < 0 || index > static_cast<std::int64_t>(items_.size())) return false;
    if (index == 0)
      items_.push_front(std::move(item));
    else
      items_.insert(items_.begin() + index, std::move(item));
    return true;
  }

  // Removes the item at `index`; false and nothing removed outside 0..size()-1.
  bool remove(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) return false;
    items_.erase(items_.begin() + index);
    clampCursor();
    return true;
  }

  void clear() {
    items_.clear();
    cursor_ = 0;
  }

  void reset() { cursor_ = 0; }

  // Advances the cursor by `count`. Reaching the end exactly is a success and
  // leaves the cursor at the end; passing it leaves the cursor at the end and
  // reports false.
  bool skip(std::uint64_t count) {
    const std::uint64_t remaining = items_.size() - cursor_;
    if (count > remaining) {
      cursor_ = items_.size();
      return false;
    }
    cursor_ += static_cast<std::size_t>(count);
    return true;
  }

  // The item under the cursor, moving the cursor past it; null at the end.
  const Item* next() {
    if (cursor_ >= items_.size()) return nullptr;
    return &items_[cursor_++];
  }

private:
  void clampCursor() {
    if (cursor_ > items_.size()) cursor_ = items_.size();
  }

  std::deque<Item> items_;
  std::size_t cursor_ = 0;
};

}  // namespace brevic
