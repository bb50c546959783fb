#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vesk/model/items/Measurement.h"

namespace vesk {

// An observation's components. No class holds more than three, and a large
// document makes hundreds of thousands of observations as it opens: held
// inline, a list costs no heap block of its own. More than three (while
// components move between observations) go to the heap.
class ComponentList {
public:
  using value_type = std::unique_ptr<Measurement>;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  static constexpr std::size_t inlineCapacity = 3;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList();

  iterator begin() { return data_; }
  iterator end() { return data_ + size_; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  value_type& operator[](std::size_t at) { return data_[at]; }
  const value_type& operator[](std::size_t at) const { return data_[at]; }
  value_type& back() { return data_[size_ - 1]; }

  void push_back(value_type component);
  // Puts the component before `at`; returns where it stands.
  iterator insert(const_iterator at, value_type component);
  // Takes [first, last) out, deleting those components.
  iterator erase(const_iterator first, const_iterator last);
  void pop_back() { data_[--size_].reset(); }
  void clear() { erase(begin(), end()); }

private:
  bool OnHeap() const { return data_ != inline_.data(); }
  void Grow();

  std::array<value_type, inlineCapacity> inline_;
  value_type* data_ = inline_.data();
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = inlineCapacity;
};

}  // namespace vesk
