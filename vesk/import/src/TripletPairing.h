#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/FlatMap.h"
#include "vesk/model/network/Network.h"

namespace vesk {

class VeskItem;

// The directions and distances of a pass kept back from a network that has
// no observations until the pass has read them all: a direction and a
// distance of the same ends then go in as the one triplet the network would
// join them into, instead of being filed, joined and taken out again. What
// has no partner goes in as read, so the network ends as if each had been
// added when read and the triplets built after.
class TripletPairing {
public:
  explicit TripletPairing(Network& network) : network_(network) {}
  TripletPairing(const TripletPairing&) = delete;
  TripletPairing& operator=(const TripletPairing&) = delete;

  // Room for the directions and distances about to be kept back.
  void Reserve(std::size_t directions, std::size_t distances);
  // The direction kept back with the probe's ends, the same way round; null
  // for none.
  Observation* FindDirection(const Observation& probe) const;
  // Keeps a direction or distance back; VeskException 158 when one of its
  // class and ends is kept already, as the network refuses a duplicate.
  void Hold(std::unique_ptr<Observation> observation);
  // Adds what has no partner in the order it was kept, and keeps the pairs;
  // with `joinPairs` false adds the pairs too, distance first. The
  // observations added.
  ItemList AddUnpaired(bool joinPairs);
  // Adds each pair kept as a triplet, in the order their directions were
  // kept; the triplets made.
  ItemList AddTriplets();

private:
  using Ends = std::pair<const VeskItem*, const VeskItem*>;
  struct EndsHash {
    std::size_t operator()(const Ends& ends) const {
      return std::hash<const void*>()(ends.first) * 31 + std::hash<const void*>()(ends.second);
    }
  };
  using Positions = FlatMap<Ends, std::size_t, EndsHash>;

  Network& network_;
  std::vector<std::unique_ptr<Observation>> held_;
  Positions directions_, distances_;
  std::vector<std::pair<std::unique_ptr<Direction>, std::unique_ptr<Distance>>> pairs_;
};

}  // namespace vesk
