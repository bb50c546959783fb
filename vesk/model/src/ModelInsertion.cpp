/*
 * Routes an item to the current document by its kind: objects and observations to the network, DXF
 * elements to the drawing. An item of another kind, or a call without a current document, gives
 * false.
 */
#include "vesk/model/ModelInsertion.h"

#include "vesk/model/CVeskDoc.h"
#include "vesk/model/Drawing.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/Network.h"
#include "vesk/model/Object.h"
#include "vesk/model/Observation.h"
#include "vesk/model/VeskException.h"

namespace vesk {

// Takes ownership even when it returns false, so the caller must not use the item afterwards. The
// flag is passed on for objects only.
bool AddToModel(std::unique_ptr<VeskItem> item, int flag) {
  CVeskDoc* document = GetCurrentDocument();
  if (!item || !document) return false;
  if (item->IsObject())
    return document->GetNetwork().AddObject(
               std::unique_ptr<Object>(static_cast<Object*>(item.release())), flag) != nullptr;
  if (item->IsObservation()) {
    try {
      return document->GetNetwork().AddObservation(
                 std::unique_ptr<Observation>(static_cast<Observation*>(item.release())), 0) !=
             nullptr;
    } catch (const VeskException&) {
      return false;  // a duplicate: refused and deleted
    }
  }
  if (item->IsDxfElement()) return document->GetDrawing().AddElement(std::move(item)) != nullptr;
  return false;
}

bool RemoveFromModel(VeskItem* item) {
  CVeskDoc* document = GetCurrentDocument();
  if (!item || !document) return false;
  // The network hands a removed object or observation on, so the caller does not delete it.
  if (item->IsObject()) return document->GetNetwork().RemoveObject(item);
  if (item->IsObservation()) return document->GetNetwork().RemoveObservation(item);
  if (item->IsDxfElement()) return document->GetDrawing().RemoveElement(item);
  return false;
}

}  // namespace vesk
