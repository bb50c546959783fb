#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vesk/model/items/VeskObject.h"

namespace vesk {

class ActionStack;
class CVeskDoc;
class VeskItem;

// Names something by an object id, so that the name survives the named object
// being destroyed and re-created under the same id: a model object by its own
// id, or a document or an action stack (which the holder then holds, the
// stack owned) under an id of the holder's own.
class PointerHolder : public VeskObject {
public:
  static const RuntimeClass classInfo;

  // Holds `object` by its id, assigning it one if it has none.
  explicit PointerHolder(VeskObject& object);
  explicit PointerHolder(CVeskDoc& document);
  explicit PointerHolder(std::unique_ptr<ActionStack> stack);
  // A copy names the same model object or document; a held stack stays with
  // the original.
  PointerHolder(const PointerHolder& other);
  ~PointerHolder() override;

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  void Hold(VeskObject& object) { heldId = object.GetObjectId(); }
  // The object now registered under the held id; null when none is.
  VeskObject* Resolve() const;
  CVeskDoc* GetHeldDocument() const { return heldDocument_; }
  ActionStack* GetHeldStack() const { return heldStack_.get(); }

  // Id of the held model object; 0 when the holder holds something else.
  std::uint32_t heldId = 0;

private:
  CVeskDoc* heldDocument_ = nullptr;
  std::unique_ptr<ActionStack> heldStack_;
};

// A holder of each item, so that a selection survives a model rebuilt from a
// snapshot, and back: the items that now carry the held ids, in order; an id
// no item carries any more leaves the list.
std::vector<PointerHolder> HoldListItems(const std::vector<VeskItem*>& items);
std::vector<VeskItem*> ResolveListHolders(const std::vector<PointerHolder>& holders);

}  // namespace vesk
