#pragma once

#include <atomic>
#include <exception>
#include <new>
#include <tuple>
#include <utility>

#include "com/error.h"
#include "com/ptr.h"
#include "com/unknown.h"

namespace com {

template <class T, class... Args>
HRESULT createInstance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args);

// Base of every object a component implements: reference counting,
// QueryInterface and aggregation. `Interfaces` are the interfaces (or helper
// classes implementing them, such as DispatchImpl) in the order QueryInterface
// tries them; each answers also for the interfaces it derives from, and the
// first match wins, so IDispatch is the first dual interface listed. Objects
// are created only through createInstance or makeObject and delete themselves
// when their last reference goes.
//
// Aggregation: created with an outer object, the object delegates
// QueryInterface, AddRef and Release of all its interfaces to the outer one,
// and the outer object holds it through its inner IUnknown (what creation
// returns), which alone controls its lifetime.
template <class... Interfaces>
class Object : public Interfaces... {
public:
  using ObjectBase = Object;
  using Primary = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return outer_ ? outer_->QueryInterface(riid, ppv) : innerQuery(riid, ppv);
  }
  ULONG AddRef() override { return outer_ ? outer_->AddRef() : innerAddRef(); }
  ULONG Release() override { return outer_ ? outer_->Release() : innerRelease(); }

  // The object's identity: the outer object's IUnknown when aggregated.
  IUnknown* controllingUnknown() {
    return outer_ ? outer_ : static_cast<IUnknown*>(static_cast<Primary*>(this));
  }

protected:
  Object() = default;
  virtual ~Object() = default;

  // Runs once after construction while creation holds one reference (the outer
  // object is known by then); a failure makes the creation fail.
  virtual HRESULT finalConstruct() { return S_OK; }
  // Interfaces answered beyond the list, e.g. by an aggregated inner object.
  // An implementation AddRefs what it hands out.
  virtual HRESULT queryOther(REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  IUnknown* outer() const { return outer_; }

private:
  template <class T, class... Args>
  friend HRESULT createInstance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args);

  // The non-delegating IUnknown that an outer object holds.
  struct Inner final : IUnknown {
    explicit Inner(Object* self) : self(self) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return self->innerQuery(riid, ppv); }
    ULONG AddRef() override { return self->innerAddRef(); }
    ULONG Release() override { return self->innerRelease(); }
    Object* self;
  };

  HRESULT innerQuery(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
      if (outer_) {
        *ppv = static_cast<IUnknown*>(&inner_);
        innerAddRef();
      } else {
        *ppv = controllingUnknown();
        AddRef();
      }
      return S_OK;
    }
    if ((findInterface<Interfaces>(riid, ppv) || ...)) {
      AddRef();
      return S_OK;
    }
    return queryOther(riid, ppv);
  }

  template <class I>
  bool findInterface(REFIID riid, void** ppv) {
    if (!interfaceMatches<I>(riid)) return false;
    *ppv = static_cast<I*>(this);
    return true;
  }

  ULONG innerAddRef() { return ++refs_; }
  ULONG innerRelease() {
    const ULONG left = --refs_;
    if (left == 0) {
      refs_ = 1;  // a QueryInterface/Release pair inside the destructor must not delete twice
      delete this;
    }
    return left;
  }

  std::atomic<ULONG> refs_{0};
  IUnknown* outer_ = nullptr;
  Inner inner_{this};
};

// Creates an object of class T (derived from Object) with the constructor
// arguments and asks it for `riid`. With an outer object only IID_IUnknown may
// be asked for (CLASS_E_NOAGGREGATION otherwise), and *ppv is then the inner
// IUnknown. Exceptions of the constructor become HRESULTs.
template <class T, class... Args>
HRESULT createInstance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  typename T::ObjectBase* object = nullptr;
  try {
    object = new T(std::forward<Args>(args)...);
  } catch (const ComError& error) {
    return error.hr();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return E_FAIL;
  }
  object->outer_ = outer;
  object->innerAddRef();
  HRESULT hr = object->finalConstruct();
  if (SUCCEEDED(hr)) hr = object->innerQuery(riid, ppv);
  object->innerRelease();
  return hr;
}

// Creates a stand-alone object of class T for use inside its own component;
// throws ComError when creation fails.
template <class T, class... Args>
ComPtr<T> makeObject(Args&&... args) {
  IUnknown* unknown = nullptr;
  check(createInstance<T>(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown),
                          std::forward<Args>(args)...));
  auto* object = static_cast<T*>(static_cast<typename T::Primary*>(unknown));
  return ComPtr<T>::attach(object);
}

}  // namespace com
