#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "com/object.h"

namespace com {

// An enumerator over a snapshot of items, for the IEnumXxx interfaces that
// share the Next/Skip/Reset/Clone shape. `Traits` names the interface
// (Interface), the element type handed out (Item), the type kept (Stored) and
// how a kept element is copied out (`static void copyOut(const Stored&, Item*)`,
// which AddRefs or copies what the receiver will own). Clones share the
// snapshot and start at the same position.
template <class Traits>
class SnapshotEnumerator final : public Object<typename Traits::Interface> {
public:
  using Interface = typename Traits::Interface;
  using Item = typename Traits::Item;
  using Stored = typename Traits::Stored;

  SnapshotEnumerator(std::shared_ptr<const std::vector<Stored>> items, std::size_t position)
      : items_(std::move(items)), position_(position) {}

  // Next: fetches up to `count` elements; S_OK when all came, S_FALSE when the
  // end came first. `fetched` may be null only when one element is asked for.
  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && position_ < items_->size(); ++done, ++position_)
      Traits::copyOut((*items_)[position_], &out[done]);
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = items_->size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** copy) override {
    if (!copy) return E_POINTER;
    return createInstance<SnapshotEnumerator>(nullptr, Interface::iid,
                                              reinterpret_cast<void**>(copy), items_, position_);
  }

private:
  std::shared_ptr<const std::vector<Stored>> items_;
  std::size_t position_;
};

// A new enumerator over `items`, from the first.
template <class Traits>
ComPtr<typename Traits::Interface> makeEnumerator(std::vector<typename Traits::Stored> items) {
  ComPtr<typename Traits::Interface> result;
  check(createInstance<SnapshotEnumerator<Traits>>(
      nullptr, Traits::Interface::iid, result.putVoid(),
      std::make_shared<const std::vector<typename Traits::Stored>>(std::move(items)),
      std::size_t{0}));
  return result;
}

}  // namespace com
