#pragma once

#include <memory>

namespace vesk {

class VeskItem;
struct ItemPlacement;

// Puts the item into the current document's model by its kind: an object
// into the network with the name-conflict mode `flag`, an observation into
// the network (mode 0), a drawing element into the drawing. With `where`, an
// object or observation goes back where it stood (Network::RestoreObject,
// RestoreObservation). The item is taken in every case; false (the item
// deleted) when it was refused, is of another kind or there is no current
// document.
bool AddToModel(std::unique_ptr<VeskItem> item, int flag, const ItemPlacement* where = nullptr);
// Takes the item out of the current document's network or drawing, which
// hands it to the document; false when it was not there.
bool RemoveFromModel(VeskItem* item);

}  // namespace vesk
