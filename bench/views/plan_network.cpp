/*
 * Fills a document with a synthetic survey: first a ring of stations, then a grid of points, each
 * tied to two neighbouring stations by observations. The stations come first because every
 * observation is built from pointers to both of its ends. One template makes both kinds of object,
 * so names, positions and ellipses follow the same pattern.
 */
#include "plan_network.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk_bench {
namespace {

constexpr int stationCount = 100;
constexpr double extent = 1000.0;  // metres on each axis

template <class Kind>
vesk::Object* AddObject(vesk::CVeskDoc& document, const std::string& name, double x, double y,
                        int index) {
  auto object = std::make_unique<Kind>();
  object->SetName(name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  object->position.SetXYZ(x, y, 0.0);
  // Axes of a few millimetres, turning from object to object.
  for (int plane = 0; plane < 3; ++plane) {
    object->ellipses.major[plane] = 0.002 + 0.0005 * (index % 7);
    object->ellipses.minor[plane] = 0.001 + 0.0003 * (index % 5);
    // 37 and 400 share no factor, so the angle repeats only after 400 objects; index 11 gives 407
    // % 400 = 7.
    object->ellipses.phi[plane] = (index * 37) % 400;
  }
  return document.GetNetwork().AddObject(std::move(object), vesk::Network::addRestoring);
}

}  // namespace

void BuildPlanNetwork(vesk::CVeskDoc& document, int points) {
  const vesk::CurrentDocumentScope current(&document);
  constexpr double turn = 2.0 * std::numbers::pi;
  std::vector<vesk::Object*> stations;
  for (int i = 0; i < stationCount; ++i) {
    const double angle = turn * i / stationCount;
    // The ring has a radius of 475 m about (500, 500), which puts station 0 at (975, 500).
    stations.push_back(AddObject<vesk::Station>(document, "S" + std::to_string(i),
                                                extent / 2 * (1 + 0.95 * std::cos(angle)),
                                                extent / 2 * (1 + 0.95 * std::sin(angle)), i));
  }
  // Rounding up leaves the last rows partly filled: 10 points give a side of 4. With no points the
  // side is 0, but the loop that divides by it never runs.
  const int side = static_cast<int>(std::ceil(std::sqrt(points)));
  vesk::Network& network = document.GetNetwork();
  for (int i = 0; i < points; ++i) {
    // i / side is an integer row, while the outer division is floating because 0.8 is multiplied
    // in first. With side 4, i = 6 is column 2, row 1, at (500, 300).
    const double x = extent * (0.1 + 0.8 * (i % side) / side);
    const double y = extent * (0.1 + 0.8 * (i / side) / side);
    vesk::Object* point = AddObject<vesk::Point>(document, "P" + std::to_string(i), x, y, i);
    const double angle = std::atan2(y - extent / 2, x - extent / 2);
    // Nearest is judged by bearing from the centre. A bearing just below a full turn rounds to
    // 100, which the modulo folds back to station 0.
    const int nearest =
        static_cast<int>(std::lround((angle < 0 ? angle + turn : angle) / turn * stationCount)) %
        stationCount;
    vesk::Object* from = stations[static_cast<std::size_t>(nearest)];
    vesk::Object* next = stations[static_cast<std::size_t>((nearest + 1) % stationCount)];
    network.AddObservation(std::make_unique<vesk::Direction>(from, point), 0);
    network.AddObservation(std::make_unique<vesk::Distance>(from, point), 0);
    network.AddObservation(std::make_unique<vesk::Direction>(next, point), 0);
  }
  vesk::PlayGround& frame = *document.GetPlayGround();
  for (vesk::AxisRange& range : frame.boundary) range = {0, extent, 0};
  frame.showEllipses = 1;
}

}  // namespace vesk_bench
