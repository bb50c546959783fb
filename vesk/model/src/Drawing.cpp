/*
 * Owns a drawing's elements through raw pointers and reports additions and removals to the
 * document, if there is one. The destructor deletes what is left without reporting it.
 */
#include "vesk/model/Drawing.h"

#include <algorithm>

#include "vesk/model/CVeskDoc.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/VeskItem.h"

namespace vesk {

const RuntimeClass Drawing::classInfo{"Drawing", &VeskObject::classInfo, 14,
                                      &vesk::CreateObject<Drawing>};

Drawing::Drawing(CVeskDoc* document) : document_(document ? document : GetCurrentDocument()) {}

Drawing::~Drawing() {
  for (VeskItem* element : elements_) delete element;
}

VeskItem* Drawing::AddElement(std::unique_ptr<VeskItem> element) {
  if (!element) return nullptr;
  VeskItem* added = element.release();
  elements_.push_back(added);
  // Reported once the element is in the list, so the document finds it there.
  if (document_) document_->ObjectAdded(added);
  return added;
}

bool Drawing::RemoveElement(VeskItem* element) {
  // Compares addresses only, so a pointer to a foreign element is never followed.
  const auto found = std::find(elements_.begin(), elements_.end(), element);
  if (!element || found == elements_.end()) return false;
  elements_.erase(found);
  std::unique_ptr<VeskItem> removed(element);
  // Ownership passes to the document; without one the element is deleted on return.
  if (document_) document_->ObjectRemoved(std::move(removed));
  return true;
}

}  // namespace vesk
