#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

#include "brevic/IBrevic.h"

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

// Copies the error ellipses of the stations (133), points (134) or relations
// (132) in the calculation back from the Project's records after a successful
// run; 0 does all three. Records are matched to items by name ("name", or
// "source" and "target" for relations), never by position. When the Project
// holds another count of records than the network has items of the type in
// the calculation, or a record matches none of them, ResultMismatch is thrown
// before anything changed. Stations and points outside the calculation get
// their ellipses cleared; relations outside it keep theirs. Returns the number
// of items read.
int ImportErrorEllipses(Network& network, IProject& project, int typeId);

}  // namespace vesk
