#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace vesk {

// The memory of PopulatedArray: mapped from the system in whole pages,
// zeroed, grown by remapping (its pages move with it, nothing is copied).
namespace populated_memory {

// At least `bytes` bytes, in whole pages; throws std::bad_alloc.
std::byte* Map(std::size_t bytes);
// The block of `bytes` grown to `newBytes`, maybe at another address, its
// contents kept; throws std::bad_alloc, the block then unchanged.
std::byte* Remap(std::byte* block, std::size_t bytes, std::size_t newBytes);
void Unmap(std::byte* block, std::size_t bytes) noexcept;
// The bytes to map for a block of `capacity` bytes that must hold `wanted`:
// address space is reserved generously, as untouched pages cost nothing and
// each move of a block costs every CPU the process runs on a pause.
std::size_t NextCapacity(std::size_t capacity, std::size_t wanted);
// How far into a block of `capacity` bytes its owner may write without
// asking again, now that it wants to write up to `wanted` and has been told
// `ready` before: up to a quarter of a megabyte is left to the first writes,
// beyond that the pages ahead of `wanted` are backed with memory at once.
std::size_t BringIn(std::byte* block, std::size_t ready, std::size_t wanted, std::size_t capacity) noexcept;

}  // namespace populated_memory

// A growing array of plain values, for the large lists a picture's recording
// fills. On the virtual machines Vesk runs on, a page's first write through a
// fault costs some twenty times what it costs among others brought in by one
// call, and a std::vector grown by doubling writes every value again into
// fresh memory at each step. This array grows in place by remapping, and
// brings its pages in a piece at a time, ahead of the values written. Its
// memory stays while it lives: clear() keeps it for the next values.
template <class T>
class PopulatedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  PopulatedArray() = default;
  ~PopulatedArray() {
    if (data_) populated_memory::Unmap(Bytes(), capacity_ * sizeof(T));
  }
  PopulatedArray(PopulatedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        ready_(std::exchange(other.ready_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PopulatedArray& operator=(PopulatedArray&& other) noexcept {
    PopulatedArray gone(std::move(*this));
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(ready_, other.ready_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  PopulatedArray(const PopulatedArray&) = delete;
  PopulatedArray& operator=(const PopulatedArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // No values; the memory stays.
  void clear() { size_ = 0; }
  // Throws std::bad_alloc, the array then unchanged.
  void push_back(const T& value) {
    if (size_ == ready_) Extend(size_ + 1);
    data_[size_++] = value;
  }
  // New values are value-initialised. Throws std::bad_alloc.
  void resize(std::size_t size) {
    if (size > ready_) Extend(size);
    std::fill(data_ + std::min(size_, size), data_ + size, T{});
    size_ = size;
  }

private:
  std::byte* Bytes() const { return reinterpret_cast<std::byte*>(data_); }
  void Extend(std::size_t wanted) {
    if (wanted > capacity_) {
      const std::size_t bytes = populated_memory::NextCapacity(capacity_ * sizeof(T), wanted * sizeof(T));
      std::byte* block = data_ ? populated_memory::Remap(Bytes(), capacity_ * sizeof(T), bytes)
                               : populated_memory::Map(bytes);
      data_ = reinterpret_cast<T*>(block);
      capacity_ = bytes / sizeof(T);
    }
    ready_ = populated_memory::BringIn(Bytes(), ready_ * sizeof(T), wanted * sizeof(T), capacity_ * sizeof(T)) /
             sizeof(T);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  // Values up to here may be written without Extend.
  std::size_t ready_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vesk
