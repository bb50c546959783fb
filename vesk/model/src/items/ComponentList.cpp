/*
 * Keeps components in one contiguous buffer that doubles when full. A buffer is deleted only when
 * OnHeap() says so, and growing makes earlier iterators invalid.
 */
#include "vesk/model/items/ComponentList.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vesk {

ComponentList::~ComponentList() {
  clear();
  if (OnHeap()) delete[] data_;
}

void ComponentList::push_back(value_type component) {
  if (size_ == capacity_) Grow();
  data_[size_++] = std::move(component);
}

ComponentList::iterator ComponentList::insert(const_iterator at, value_type component) {
  // Taken as an index first, since push_back may move the buffer and leave `at` dangling.
  const std::size_t position = static_cast<std::size_t>(at - data_);
  push_back(std::move(component));
  // Brings the appended element into place: X inserted at 1 turns A B C X into A X B C.
  std::rotate(data_ + position, end() - 1, end());
  return data_ + position;
}

ComponentList::iterator ComponentList::erase(const_iterator first, const_iterator last) {
  const auto from = data_ + (first - data_), to = data_ + (last - data_);
  const iterator kept = std::move(to, end(), from);
  // Slots past the end remain constructed, so without the reset they would hold on to their
  // components. Erasing B and C from A B C D leaves A D and resets slots 2 and 3.
  for (iterator dropped = kept; dropped != end(); ++dropped) dropped->reset();
  size_ = static_cast<std::uint32_t>(kept - data_);
  return from;
}

void ComponentList::Grow() {
  const std::uint32_t capacity = capacity_ * 2;
  auto* grown = new value_type[capacity];
  // The elements must leave the old buffer before it is deleted.
  std::move(begin(), end(), grown);
  if (OnHeap()) delete[] data_;
  data_ = grown;
  capacity_ = capacity;
}

}  // namespace vesk
