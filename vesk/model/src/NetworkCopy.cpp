#include <unordered_map>

#include "vesk/model/ItemCloning.h"
#include "vesk/model/Network.h"
#include "vesk/model/Observation.h"
#include "vesk/model/VeskItem.h"

namespace vesk {

std::unique_ptr<Network> Network::CopyDetached(
    std::unordered_map<const VeskItem*, std::uint32_t>& originals) const {
  std::unique_ptr<Network> copy(new Network(nullptr, ExactDocument{}));
  std::unordered_map<const VeskItem*, VeskItem*> copies;
  const auto take = [&](VeskItem* original) -> VeskItem* {
    std::unique_ptr<VeskObject> clone = CloneItem(original, 1);
    if (!clone) return nullptr;
    auto* item = static_cast<VeskItem*>(clone.release());
    originals[item] = original->GetObjectId();
    copies[original] = item;
    return item;
  };
  for (VeskItem* object : allObjects_) {
    VeskItem* item = take(object);
    if (!item) continue;
    copy->allObjects_.push_back(item);
    if (ItemList* list = copy->MutableListOf(*item)) list->push_back(item);
  }
  for (VeskItem* entry : allObservations_) {
    const auto& original = static_cast<const Observation&>(*entry);
    const auto source = copies.find(original.from);
    const auto target = copies.find(original.to);
    if (source == copies.end() || target == copies.end()) continue;
    auto* observation = static_cast<Observation*>(take(entry));
    if (!observation) continue;
    observation->SetEndItems(source->second, target->second);
    copy->allObservations_.push_back(observation);
    if (ItemList* list = copy->MutableListOf(*observation)) list->push_back(observation);
  }
  return copy;
}

}  // namespace vesk
