#pragma once

#include "com/ptr.h"
#include "com/unknown.h"
#include "threads/kept_thread.h"

namespace ostrel {

// Lets go of an object on a thread of its own, kept for the next release
// rather than made anew for each. A loaded network's groups hold millions of
// records whose release the caller of LoadFrom need not wait for: what
// they share with the filed records is reference counts, which are atomic,
// and the record pool, which locks. With one allowed CPU the object
// is released at once, on the calling thread.
//
// One release runs at a time: the next hand-over, wait() and the destructor
// wait for the one before.
class DeferredRelease {
public:
  DeferredRelease() = default;
  DeferredRelease(const DeferredRelease&) = delete;
  DeferredRelease& operator=(const DeferredRelease&) = delete;

  // Takes over the caller's reference to `object`; null is allowed.
  void release(com::ComPtr<IUnknown> object) noexcept;
  // Returns once everything handed over is released.
  void wait() noexcept;

private:
  threads::KeptThread worker_;
};

}  // namespace ostrel
