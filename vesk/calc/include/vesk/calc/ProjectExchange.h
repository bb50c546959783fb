#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "vesk/model/calculation/Calculation.h"

struct IProject;

namespace vesk {

class Network;
class ParameterBlock;
class VeskItem;

// Where exported records go: the type name they are filed under ("Station",
// "Horizontal Angle", ...) and the record, borrowed for the call.
using ItemSink = std::function<void(std::string_view typeName, IBrevic* record)>;

// A sink that files each record in the Project with IProject::AddItem; a
// failing call throws com::ComError.
ItemSink ProjectSink(IProject& project);

// Copies the items of the network that take part in the calculation, of one
// type id (or, for 0, stations, points, height differences, distances,
// directions, triplets and relations in this order; never scale bars), as new
// records into the sink. An observation gives one record per component, under
// its component's type name; a relation one "Relation" record. Standard
// deviations that follow the default models take them from `block`, the
// network's own. Returns the number of items copied. Reads nothing of the
// user interface, so it runs on any thread that owns the network.
int ExportToItems(const Network& network, const ParameterBlock& block, int typeId,
                  const ItemSink& sink);

// The server handed back results that do not belong to the calculation's
// items: other counts or names than those exported.
class ResultMismatch : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The items of a network that a calculation gives error ellipses for,
// stations (133), points (134) or relations (132), or for 0 all three, taken
// from the network so that the results can be read without it: each as a
// result of its id and class with the ellipses as they were. User-interface
// thread: the items' ids may be assigned.
class ResultTargets {
public:
  // None.
  ResultTargets() = default;
  ResultTargets(const Network& network, int typeId);

  struct OfType {
    int typeId;
    // Those in the calculation, by the name their records carry, and how
    // many they are (items of one name each counted).
    std::unordered_map<std::string, CalculationResult> included;
    std::size_t includedCount = 0;
    // Stations and points outside it, whose ellipses are cleared.
    std::vector<CalculationResult> excluded;
  };
  const std::vector<OfType>& Types() const { return types_; }

private:
  std::vector<OfType> types_;
};

// Reads the error ellipses of the targets from the Project's records after a
// successful run into `results`, an item's ellipses as they were where a
// record leaves a figure out. Records are matched to items by name ("name",
// or "source" and "target" for relations), never by position. When the
// Project holds another count of records than there are items of the type in
// the calculation, or a record matches none of them, ResultMismatch is thrown
// with nothing added. Stations and points outside the calculation are given
// cleared ellipses; relations outside it none. Returns the number of records
// read.
int ReadErrorEllipses(IProject& project, const ResultTargets& targets,
                      std::vector<CalculationResult>& results);

// The same for the network's items of the type (0: all three), the results
// put into them; nothing changes when the read fails. User-interface thread.
int ImportErrorEllipses(Network& network, IProject& project, int typeId);

}  // namespace vesk
