#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "com/unknown.h"

namespace com {

// Throws ComError (defined in com/error.h, kept apart so that this header
// needs no more than IUnknown).
[[noreturn]] void throwComError(HRESULT hr, const IID& iid);

// Owns one reference to an interface. Constructing from a raw pointer AddRefs
// it (the caller keeps its own reference); attach() takes over a reference the
// caller owned; put() hands the slot to an [out] parameter.
template <class T>
class ComPtr {
public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.get())) {}
  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) {
    ComPtr(p).swap(*this);
    return *this;
  }
  ~ComPtr() { reset(); }

  static ComPtr attach(T* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Releases the held reference and gives the slot for an [out] T** parameter.
  T** put() {
    reset();
    return &p_;
  }
  // The same slot typed for a QueryInterface-style void** parameter.
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  T* detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

  // QueryInterface for U: the result, or a null pointer when the object does not
  // answer U (E_NOINTERFACE); any other failure throws ComError.
  template <class U>
  ComPtr<U> as() const {
    ComPtr<U> result;
    if (!p_) return result;
    const HRESULT hr = p_->QueryInterface(U::iid, result.putVoid());
    if (FAILED(hr) && hr != E_NOINTERFACE) throwComError(hr, U::iid);
    return result;
  }
  // QueryInterface for U with its HRESULT (E_POINTER on a null pointer).
  template <class U>
  HRESULT queryInterface(ComPtr<U>& out) const {
    if (!p_) return out.reset(), E_POINTER;
    return p_->QueryInterface(U::iid, out.putVoid());
  }

  // Same object identity: the two IUnknown pointers are equal.
  template <class U>
  bool isSameObject(const ComPtr<U>& other) const {
    if (!p_ || !other) return !p_ && !other;
    return as<IUnknown>().get() == other.template as<IUnknown>().get();
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
  T* p_ = nullptr;
};

}  // namespace com
