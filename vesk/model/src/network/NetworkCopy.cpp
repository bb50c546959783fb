/*
 * Builds a second network out of clones of this one's objects and observations. The objects go
 * first, because an observation is copied only when both of its ends have copies. A sorted table
 * from original to copy links the two passes. The caller also receives each copied object and
 * relation together with its original's id.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/Network.h"

namespace vesk {

std::unique_ptr<Network> Network::CopyDetached(std::vector<CopiedItem>& originals) const {
  std::unique_ptr<Network> copy(new Network(nullptr, ExactDocument{}));
  const ItemList& objects = allObjects_.Items();
  const ItemList& observations = allObservations_.Items();
  // Entries already in the caller's vector stay, and the new ones go behind them. Objects plus
  // relations is the most this call can add, as skipped items only make it fewer.
  originals.reserve(originals.size() + objects.size() + relations_.Size());
  // Sized once: a large network's copy would otherwise rehash each a dozen times.
  for (const auto& [list, copied] :
       {std::pair{&allObjects_, &copy->allObjects_}, {&stations_, &copy->stations_}, {&points_, &copy->points_},
        {&scaleBars_, &copy->scaleBars_}, {&allObservations_, &copy->allObservations_},
        {&distances_, &copy->distances_}, {&directions_, &copy->directions_},
        {&heightDifferences_, &copy->heightDifferences_}, {&triplets_, &copy->triplets_},
        {&relations_, &copy->relations_}})
    copied->Reserve(list->Size());
  copy->between_.Reserve(between_.Size());
  copy->atObject_.Reserve(atObject_.Size());
  // Original object -> its copy, ordered by the original's address: the
  // observations' ends are looked up here.
  std::vector<std::pair<const VeskItem*, VeskItem*>> copies;
  copies.reserve(objects.size());

  // Cloning reads the current document's settings: user-interface thread only.
  for (VeskItem* original : objects) {
    std::unique_ptr<VeskObject> clone = CloneItem(original, 1);
    // An object that yields no clone gets no entry in the table, so the observations ending at it
    // are dropped further down.
    if (!clone) continue;
    auto* object = static_cast<Object*>(clone.release());
    // The null placement appends, so the copy's lists keep the order of the lists walked here.
    copy->FileObject(object, nullptr);
    originals.push_back({object, original->GetObjectId()});
    copies.emplace_back(original, object);
  }
  // copyOf searches by halves and needs this order. The table gets no further entries afterwards.
  std::ranges::sort(copies, {}, &std::pair<const VeskItem*, VeskItem*>::first);
  const auto copyOf = [&copies](const VeskItem* original) -> VeskItem* {
    // lower_bound gives the first entry not below the address, which may belong to another object,
    // hence the test for equality.
    const auto found = std::ranges::lower_bound(copies, original, {}, &std::pair<const VeskItem*, VeskItem*>::first);
    return found != copies.end() && found->first == original ? found->second : nullptr;
  };
  for (VeskItem* entry : observations) {
    const auto& original = static_cast<const Observation&>(*entry);
    VeskItem* const source = copyOf(original.from);
    VeskItem* const target = copyOf(original.to);
    if (!source || !target) continue;
    std::unique_ptr<VeskObject> clone = CloneItem(entry, 1);
    if (!clone) continue;
    auto* observation = static_cast<Observation*>(clone.release());
    // Must precede the filing, which groups an observation by the ends it has at that moment.
    observation->SetEndItems(source, target);
    copy->FileObservation(observation, nullptr);
    // Only relations are reported among the observations; the others are copied without an entry.
    if (observation->IsRelation()) originals.push_back({observation, entry->GetObjectId()});
  }
  return copy;
}

}  // namespace vesk
