/*
 * Clones a network into one without a document: objects first, then observations, whose ends are
 * redirected to the copied objects. The caller's map receives, for each copied item, the id of the
 * item it came from.
 */
#include <unordered_map>

#include "vesk/model/ItemCloning.h"
#include "vesk/model/Network.h"
#include "vesk/model/Object.h"
#include "vesk/model/Observation.h"
#include "vesk/model/VeskItem.h"

namespace vesk {

std::unique_ptr<Network> Network::CopyDetached(
    std::unordered_map<const VeskItem*, std::uint32_t>& originals) const {
  std::unique_ptr<Network> copy(new Network(nullptr, ExactDocument{}));
  // Leads from each original to its copy, so that observations can find their new ends.
  std::unordered_map<const VeskItem*, VeskItem*> copies;
  // A large network's copy would otherwise rehash each map a dozen times.
  const std::size_t objects = allObjects_.Size(), observations = allObservations_.Size();
  copies.reserve(objects + observations);
  // The caller's map may already hold entries, so its size is added.
  originals.reserve(originals.size() + objects + observations);
  copy->between_.reserve(between_.size());
  copy->atObject_.reserve(atObject_.size());
  const auto take = [&](VeskItem* original) -> VeskItem* {
    std::unique_ptr<VeskObject> clone = CloneItem(original, 1);
    if (!clone) return nullptr;
    auto* item = static_cast<VeskItem*>(clone.release());
    originals[item] = original->GetObjectId();
    copies[original] = item;
    return item;
  };
  for (VeskItem* object : allObjects_.Items()) {
    VeskItem* item = take(object);
    if (item) copy->FileObject(static_cast<Object*>(item), nullptr);
  }
  for (VeskItem* entry : allObservations_.Items()) {
    const auto& original = static_cast<const Observation&>(*entry);
    const auto source = copies.find(original.from);
    const auto target = copies.find(original.to);
    // Tested before cloning, so an observation whose end was not copied leaves neither a stray
    // clone nor an entry in originals.
    if (source == copies.end() || target == copies.end()) continue;
    auto* observation = static_cast<Observation*>(take(entry));
    if (!observation) continue;
    observation->SetEndItems(source->second, target->second);
    copy->FileObservation(observation, nullptr);
  }
  return copy;
}

}  // namespace vesk
