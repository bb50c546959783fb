/*
 * Collects observations in held_ and finds partners through two maps from ends to a position in
 * it, so that pairing needs no search. Hold fills all three; AddUnpaired moves the pairs to
 * pairs_, files the rest and empties held_ and the maps together, as the positions mean nothing
 * without it. AddTriplets then uses up pairs_, unless a further AddUnpaired without joining files
 * the pairs singly.
 */
#include "TripletPairing.h"

#include <algorithm>

#include "shared/MemoryPages.h"

namespace vesk {

void TripletPairing::Reserve(std::size_t directions, std::size_t distances) {
  directions_.Reserve(directions);
  distances_.Reserve(distances);
  held_.reserve(directions + distances);
}

Observation* TripletPairing::FindDirection(const Observation& probe) const {
  const std::size_t* at = directions_.Find({probe.from, probe.to});
  return at ? held_[*at - 1].get() : nullptr;
}

void TripletPairing::Hold(std::unique_ptr<Observation> observation) {
  Positions& positions = observation->IsDirection() ? directions_ : distances_;
  std::size_t& at = positions[{observation->from, observation->to}];
  if (at != 0) Network::RefuseDuplicate(*observation);
  // Stored one up: a FlatMap value starts at 0.
  at = held_.size() + 1;
  held_.push_back(std::move(observation));
}

ItemList TripletPairing::AddUnpaired(bool joinPairs) {
  // Marks the slots whose observation has been released into a pair. Their pointers are null by
  // the time of the second loop, which must not file them.
  std::vector<bool> paired(held_.size());
  if (joinPairs) {
    ReservePopulated(pairs_, pairs_.size() + std::min(directions_.Size(), distances_.Size()));
    for (std::size_t at = 0; at < held_.size(); ++at) {
      if (!held_[at]->IsDirection()) continue;
      if (const std::size_t* distance = distances_.Find({held_[at]->from, held_[at]->to})) {
        paired[at] = paired[*distance - 1] = true;
        pairs_.emplace_back(static_cast<Direction*>(held_[at].release()),
                            static_cast<Distance*>(held_[*distance - 1].release()));
      }
    }
  }
  ItemList added;
  const auto add = [&](std::unique_ptr<Observation> observation) {
    if (Observation* filed = network_.AddObservation(std::move(observation), 1)) added.push_back(filed);
  };
  for (std::size_t at = 0; at < held_.size(); ++at)
    if (!paired[at]) add(std::move(held_[at]));
  held_.clear();
  directions_.Clear();
  distances_.Clear();
  // These pairs stem from an earlier call that joined, since this one has made none.
  if (!joinPairs) {
    for (auto& [direction, distance] : pairs_) {
      add(std::move(distance));
      add(std::move(direction));
    }
    pairs_.clear();
  }
  return added;
}

ItemList TripletPairing::AddTriplets() {
  ItemList made;
  made.reserve(pairs_.size());
  for (auto& [direction, distance] : pairs_)
    if (Observation* triplet = network_.AddPairAsTriplet(std::move(direction), std::move(distance)))
      made.push_back(triplet);
  pairs_.clear();
  return made;
}

}  // namespace vesk
