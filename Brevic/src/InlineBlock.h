#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace brevic {

// A growable array whose first `Inline` elements live inside the object
// itself: a record of a few fields then costs one allocation, not two, and
// its fields sit next to the record. Past that it moves to the heap like a
// vector. An insertion that throws (making the element, or more room)
// leaves the array as it was.
template <class T, std::size_t Inline>
class InlineBlock {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                "shifting elements must not throw");

public:
  InlineBlock() = default;
  ~InlineBlock() { release(); }
  // The elements point into the object itself.
  InlineBlock(const InlineBlock&) = delete;
  InlineBlock& operator=(const InlineBlock&) = delete;

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T& operator[](std::size_t index) { return data_[index]; }

  void reserve(std::size_t count) {
    if (count > capacity_) reallocate(count);
  }

  // Makes the element from `args` and inserts it before `at`.
  template <class... Args>
  void emplace(T* at, Args&&... args) {
    const auto index = static_cast<std::size_t>(at - data_);
    T value(std::forward<Args>(args)...);
    if (size_ == capacity_) reallocate(capacity_ * 2);
    T* const last = data_ + size_;
    if (index == size_) {
      ::new (static_cast<void*>(last)) T(std::move(value));
    } else {
      ::new (static_cast<void*>(last)) T(std::move(last[-1]));
      std::move_backward(data_ + index, last - 1, last);
      data_[index] = std::move(value);
    }
    ++size_;
  }

  void erase(T* at) {
    std::move(at + 1, end(), at);
    std::destroy_at(end() - 1);
    --size_;
  }

  // Moves the elements back inside the object when they fit there again: a
  // record that lost most of its fields (a direction split into its angles)
  // should not keep a heap block for the rest of its life.
  void shrinkToInline() noexcept {
    if (data_ == inlineData() || size_ > Inline) return;
    T* const heap = data_;
    std::uninitialized_move(heap, heap + size_, inlineData());
    std::destroy(heap, heap + size_);
    ::operator delete(static_cast<void*>(heap));
    data_ = inlineData();
    capacity_ = Inline;
  }

  // Drops the elements; the room stays.
  void clear() {
    std::destroy(begin(), end());
    size_ = 0;
  }

  // Drops the elements and gives back heap room: the block is inline again.
  void release() {
    clear();
    if (data_ != inlineData()) ::operator delete(static_cast<void*>(data_));
    data_ = inlineData();
    capacity_ = Inline;
  }

private:
  T* inlineData() { return std::launder(reinterpret_cast<T*>(inline_)); }

  void reallocate(std::size_t count) {
    T* const fresh = static_cast<T*>(::operator new(count * sizeof(T)));
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    if (data_ != inlineData()) ::operator delete(static_cast<void*>(data_));
    data_ = fresh;
    capacity_ = count;
  }

  alignas(T) unsigned char inline_[Inline * sizeof(T)];
  T* data_ = inlineData();
  std::size_t size_ = 0;
  std::size_t capacity_ = Inline;
};

}  // namespace brevic
