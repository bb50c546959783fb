/*
 * Fills a network with stations, then points, then the observations between them. The pointers
 * returned by AddObject are kept in two vectors, because the observations need both of their ends
 * to exist already.
 */
#include "model_network.h"

#include <memory>
#include <string>
#include <vector>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk_bench {
namespace {

template <class T>
vesk::Object* add_named(vesk::Network& network, const std::string& name, double x, double y) {
  auto object = std::make_unique<T>();
  object->SetName(name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  object->position.SetXYZ(x, y, 0.0);
  return network.AddObject(std::move(object), 1);
}

}  // namespace

void build_model_network(vesk::CVeskDoc& document, int points) {
  vesk::Network& network = document.GetNetwork();
  std::vector<vesk::Object*> stations;
  for (int s = 0; s < points / points_per_station; ++s)
    stations.push_back(add_named<vesk::Station>(network, "S" + std::to_string(s + 1), 10.0 * s, -50.0));
  std::vector<vesk::Object*> targets;
  // Points lie on a grid with 1000 in each row: index 2345 gets x 345 and y 2.
  for (int p = 0; p < points; ++p)
    targets.push_back(add_named<vesk::Point>(network, "P" + std::to_string(p + 1), p % 1000, p / 1000));
  for (std::size_t s = 0; s < stations.size(); ++s) {
    for (std::size_t k = 0; k < points_per_station; ++k) {
      // Each station takes its own block of targets, so s = 2 observes indices 400 to 599. The
      // division above rounds down: 500 points give 2 stations, and the last 100 points are not
      // observed.
      vesk::Object* target = targets[s * points_per_station + k];
      network.AddObservation(std::make_unique<vesk::Direction>(stations[s], target), 0);
      network.AddObservation(std::make_unique<vesk::Distance>(stations[s], target), 0);
      network.AddObservation(std::make_unique<vesk::HeightDifference>(stations[s], target), 0);
    }
  }
}

}  // namespace vesk_bench
