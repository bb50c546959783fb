#pragma once

#include <unistd.h>

#include <utility>

namespace files {

// An open file descriptor, closed with its owner.
class OwnedDescriptor {
public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~OwnedDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    OwnedDescriptor old(std::exchange(descriptor_, other.Release()));
    return *this;
  }

  int Get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(descriptor_, -1); }

private:
  int descriptor_ = -1;
};

}  // namespace files
