/*
 * Stores pointers contiguously, in the object's own bytes while they fit and in an owned heap
 * array after that. The capacity alone tells which of the two holds the elements, so access goes
 * through Data(), which asks it each time. Adding elements enlarges the storage through Grow,
 * copying goes through Assign and moving through Steal. The objects pointed to are not owned.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vesk {

// A vector of pointers that keeps its first `Inline` elements in itself: most
// pairs of ends hold one observation and most names one item, and a heap
// block each was a large network's commonest allocation, made on fresh
// memory. It grows on the heap past that. Same size as a std::vector for two
// inline pointers.
template <class T, std::size_t Inline>
class SmallVector {
  static_assert(std::is_pointer_v<T>, "holds pointers only: elements move by memcpy");

public:
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() = default;
  SmallVector(const SmallVector& other) { Assign(other.begin(), other.size()); }
  SmallVector(SmallVector&& other) noexcept { Steal(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      // Zeroed first so that a Grow inside Assign copies none of the old elements.
      size_ = 0;
      Assign(other.begin(), other.size());
    }
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  ~SmallVector() { Release(); }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return Data(); }
  T* end() { return Data() + size_; }
  const T* begin() const { return Data(); }
  const T* end() const { return Data() + size_; }
  T& operator[](std::size_t i) { return Data()[i]; }
  const T& operator[](std::size_t i) const { return Data()[i]; }
  T& front() { return Data()[0]; }
  T& back() { return Data()[size_ - 1]; }
  const T& front() const { return Data()[0]; }
  const T& back() const { return Data()[size_ - 1]; }

  void push_back(T value) {
    if (size_ == capacity_) Grow(size_ + 1);
    Data()[size_++] = value;
  }
  T* insert(T* at, T value) {
    // Taken before Grow, which may free the block `at` points into.
    const std::size_t index = static_cast<std::size_t>(at - Data());
    if (size_ == capacity_) Grow(size_ + 1);
    T* data = Data();
    std::memmove(data + index + 1, data + index, (size_ - index) * sizeof(T));
    data[index] = value;
    ++size_;
    return data + index;
  }
  // The capacity stays, so a vector on the heap does not move back inline here.
  T* erase(T* at) {
    T* data = Data();
    std::memmove(at, at + 1, static_cast<std::size_t>(data + size_ - (at + 1)) * sizeof(T));
    --size_;
    return at;
  }

private:
  bool OnHeap() const { return capacity_ > Inline; }
  T* Data() { return OnHeap() ? heap_ : inline_; }
  const T* Data() const { return OnHeap() ? heap_ : inline_; }
  void Grow(std::size_t needed) {
    // Doubles: from two inline pointers a third gives max(3, 4) = 4, then 8. Assigning five to an
    // empty one gives max(5, 4) = 5.
    const std::size_t capacity = std::max<std::size_t>(needed, 2 * std::size_t{capacity_});
    T* grown = new T[capacity];
    std::memcpy(grown, Data(), size_ * sizeof(T));
    // Comes after the copy and before heap_ is set, because heap_ shares its bytes with inline_
    // and Release needs the old pointer.
    Release();
    heap_ = grown;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void Assign(const T* from, std::size_t count) {
    if (count > capacity_) Grow(count);
    std::memcpy(Data(), from, count * sizeof(T));
    size_ = static_cast<std::uint32_t>(count);
  }
  void Steal(SmallVector& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.OnHeap())
      heap_ = other.heap_;
    else
      std::memcpy(inline_, other.inline_, sizeof(inline_));
    // The source ends empty and inline, so its destructor does not free the block taken over.
    other.size_ = 0;
    other.capacity_ = Inline;
  }
  // Leaves size_ alone: Grow still needs it, and Steal sets it anew.
  void Release() {
    if (OnHeap()) delete[] heap_;
    capacity_ = Inline;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = Inline;
  union {
    T inline_[Inline] = {};
    T* heap_;
  };
};

}  // namespace vesk
