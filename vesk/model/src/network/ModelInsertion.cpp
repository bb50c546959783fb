/*
 * Puts items into the current document and takes them out again, sending objects and observations
 * to its network and drawing elements to its drawing. A placement means that an item is being
 * restored; without one it is added as new. AddToModel takes ownership in every case, so the
 * caller must not use the item after a refusal.
 */
#include "vesk/model/network/ModelInsertion.h"

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"

namespace vesk {

bool AddToModel(std::unique_ptr<VeskItem> item, int flag, const ItemPlacement* where) {
  CVeskDoc* document = GetCurrentDocument();
  if (!item || !document) return false;
  Network& network = document->GetNetwork();
  // Only a VeskException becomes a plain false; an exception of another kind reaches the caller.
  try {
    if (item->IsObject()) {
      // The cast is unchecked and rests on IsObject. The new owner takes the pointer at once, so
      // ownership has no gap.
      std::unique_ptr<Object> object(static_cast<Object*>(item.release()));
      return (where ? network.RestoreObject(std::move(object), *where)
                    : network.AddObject(std::move(object), flag)) != nullptr;
    }
    if (item->IsObservation()) {
      std::unique_ptr<Observation> observation(static_cast<Observation*>(item.release()));
      // The flag counts for new objects alone: a new observation is added with 0.
      return (where ? network.RestoreObservation(std::move(observation), *where)
                    : network.AddObservation(std::move(observation), 0)) != nullptr;
    }
    // An element brought back keeps its name; a new one takes the next free number.
    if (item->IsDxfElement()) return document->GetDrawing().AddElement(std::move(item), where != nullptr) != nullptr;
  } catch (const VeskException&) {
    return false;  // a duplicate, or no free name: refused and deleted
  }
  return false;
}

bool RemoveFromModel(VeskItem* item) {
  CVeskDoc* document = GetCurrentDocument();
  if (!item || !document) return false;
  if (item->IsObject()) return document->GetNetwork().RemoveObject(item);
  if (item->IsObservation()) return document->GetNetwork().RemoveObservation(item);
  if (item->IsDxfElement()) return document->GetDrawing().RemoveElement(item);
  return false;
}

}  // namespace vesk
