#pragma once

#include <string_view>

#include "com/variant.h"
#include "shared/stdstring.h"

// The item-type vocabulary: the type index of the adjustment server's eight
// item collections, the string-table id of each type and its name. Names are
// the texts of the ids in the default module's string table, compared byte for
// byte (case included), so every deliverable's table must hold ids 132 to 143.

inline constexpr int IDS_RELATION = 132;
inline constexpr int IDS_STATION = 133;
inline constexpr int IDS_POINT = 134;
inline constexpr int IDS_SCALEBAR = 135;
inline constexpr int IDS_HORIZONTAL = 136;
inline constexpr int IDS_VERTICAL = 137;
inline constexpr int IDS_DIRECTION = 138;  // a horizontal and a vertical angle
inline constexpr int IDS_DISTANCE = 139;
inline constexpr int IDS_HEIGHT = 140;
inline constexpr int IDS_DIRDIST = 143;  // "Triplet": a distance with both angles

// Type index 0..7 of a string id; any other value comes back unchanged.
int TypeIndexFromStringId(int stringId);
// String id of a type index (the collection names); any other value, 6
// included, comes back unchanged.
int StringIdFromTypeIndex(int typeIndex);
// As StringIdFromTypeIndex, but indexes 3 and 4 give the network names
// Direction and Triplet.
int NetworkStringIdFromTypeIndex(int typeIndex);
// The id of a network name (Station, Point, Distance, Height Difference,
// Relation, Direction, Triplet); 0 for any other name.
int TypeStringIdFromName(std::string_view name);
// The id of a collection name (Station, Point, Distance, Height Difference,
// Relation, Horizontal Angle, Vertical Angle); 0 for any other name.
int CollectionStringIdFromName(std::string_view name);
// Whether the name denotes type `stringId`; Triplet also accepts Distance and
// both angles, Direction both angles.
bool IsNameOfType(int stringId, std::string_view name);
// The same with each id's text from `textOf(id)`: a caller asking for every
// item of a network passes the texts it has loaded once.
template <class TextOf>
bool IsNameOfType(int stringId, std::string_view name, const TextOf& textOf) {
  const auto is = [&](int id) { return std::string_view(textOf(id)) == name; };
  if (stringId == IDS_DIRDIST && (is(IDS_DISTANCE) || is(IDS_HORIZONTAL) || is(IDS_VERTICAL))) return true;
  if (stringId == IDS_DIRECTION && (is(IDS_HORIZONTAL) || is(IDS_VERTICAL))) return true;
  return is(stringId);
}
// Whether a network item named `networkName` feeds the collection `stringId`;
// a composite name feeds the collections of its parts.
bool TypeNameMatches(int stringId, std::string_view networkName);

// first + " -> " + second.
CStdString RelationName(std::string_view first, std::string_view second);
// The same for two variants converted to text, as a new automation string
// owned by the caller. Throws com::ComError when a variant has no text form.
BSTR RelationName(const VARIANT& first, const VARIANT& second);
