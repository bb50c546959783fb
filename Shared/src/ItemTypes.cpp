/*
 * Translates between string ids, type indexes and the type words of the string resources.
 * Collections know horizontal and vertical angles as separate types, while networks have direction
 * words instead, so names are looked up in one of two lists. Ids and indexes without a counterpart
 * pass through unchanged; a name without one gives 0.
 */
#include "shared/ItemTypes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shared/util_resource.h"
#include "shared/util_variant.h"

namespace {

// Collection string id by type index; 0 where the index has no type.
constexpr std::array<int, 8> collectionIds = {IDS_STATION, IDS_POINT,  IDS_DISTANCE, IDS_HORIZONTAL,
                                              IDS_VERTICAL, IDS_HEIGHT, 0,           IDS_RELATION};

constexpr std::array<int, 7> networkNameOrder = {IDS_STATION, IDS_POINT,     IDS_DISTANCE, IDS_HEIGHT,
                                                 IDS_RELATION, IDS_DIRECTION, IDS_DIRDIST};
constexpr std::array<int, 7> collectionNameOrder = {IDS_STATION,  IDS_POINT,      IDS_DISTANCE,
                                                    IDS_HEIGHT,   IDS_RELATION,   IDS_HORIZONTAL,
                                                    IDS_VERTICAL};

bool isTextOf(int stringId, std::string_view name) { return LoadResString(stringId) == name; }

// Compares in list order, so the first id wins if two texts are equal.
template <std::size_t N>
int firstIdNamed(const std::array<int, N>& ids, std::string_view name) {
  const auto found =
      std::find_if(ids.begin(), ids.end(), [&](int id) { return isTextOf(id, name); });
  return found == ids.end() ? 0 : *found;
}

}  // namespace

int TypeIndexFromStringId(int stringId) {
  const auto found = std::find(collectionIds.begin(), collectionIds.end(), stringId);
  // The unused slot 6 holds 0, so an id of 0 would be found there and come back as 6 without this
  // test.
  if (stringId == 0 || found == collectionIds.end()) return stringId;
  return static_cast<int>(found - collectionIds.begin());
}

int StringIdFromTypeIndex(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= static_cast<int>(collectionIds.size())) return typeIndex;
  const int id = collectionIds[static_cast<std::size_t>(typeIndex)];
  // Index 6 has no type and comes back as 6.
  return id == 0 ? typeIndex : id;
}

int NetworkStringIdFromTypeIndex(int typeIndex) {
  // Indexes 3 and 4 stand for the horizontal and vertical ids in a collection; a network has its
  // own ids for them.
  if (typeIndex == 3) return IDS_DIRECTION;
  if (typeIndex == 4) return IDS_DIRDIST;
  return StringIdFromTypeIndex(typeIndex);
}

int TypeStringIdFromName(std::string_view name) { return firstIdNamed(networkNameOrder, name); }

int CollectionStringIdFromName(std::string_view name) {
  return firstIdNamed(collectionNameOrder, name);
}

bool IsNameOfType(int stringId, std::string_view name) {
  return IsNameOfType(stringId, name, [](int id) { return LoadResString(id); });
}

bool TypeNameMatches(int stringId, std::string_view networkName) {
  const int composite = TypeStringIdFromName(networkName);
  if (composite == 0) return false;
  // A name of IDS_DIRDIST also covers distance, direction and both angles; a name of IDS_DIRECTION
  // covers the two angles besides itself.
  if (composite == IDS_DIRDIST && (stringId == IDS_DISTANCE || stringId == IDS_DIRECTION))
    return true;
  if ((composite == IDS_DIRECTION || composite == IDS_DIRDIST) &&
      (stringId == IDS_HORIZONTAL || stringId == IDS_VERTICAL))
    return true;
  return isTextOf(stringId, networkName);
}

CStdString RelationName(std::string_view first, std::string_view second) {
  CStdString name(first);
  name += " -> ";
  name += second;
  return name;
}

BSTR RelationName(const VARIANT& first, const VARIANT& second) {
  // The BSTR is returned bare, so the caller has to free it.
  return com::allocBstr(std::string_view(RelationName(VariantText(first), VariantText(second))));
}
