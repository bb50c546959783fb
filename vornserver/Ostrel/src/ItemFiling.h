#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/ptr.h"

namespace ostrel {

inline constexpr int TYPE_COLLECTION_COUNT = 8;

// What filing records does. A record for the type collections goes into its
// collection as soon as it is checked, each collection's count before the
// filing kept, so that a refusal takes them out again; the objects for the
// Objects record are planned, in order, and filed last. A network's filing
// also knows every object name, registered or planned, so that an
// observation to an unknown end is left out, and keeps a line for each one
// left out.
struct ItemFiling {
  std::vector<std::pair<std::string, com::ComPtr<IBrevic>>> objects;
  // A type collection's count before the filing added to it; -1 until it does.
  std::array<LONG, TYPE_COLLECTION_COUNT> countsBefore = unfiled();
  bool network = false;  // check values and ends as a network's filing does
  // Found by the ends' texts as the records hold them, without a copy.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  };
  using Names = std::unordered_set<std::u16string, NameHash, std::equal_to<>>;
  Names names;
  // The source and the target found last among `names` (its nodes stay put).
  std::array<const std::u16string*, 2> lastEnds{};
  std::vector<std::string> refused;

  // Empty again, the lists' room kept.
  void clear() {
    objects.clear();
    countsBefore = unfiled();
    network = false;
    names.clear();
    lastEnds = {};
    refused.clear();
  }

  static std::array<LONG, TYPE_COLLECTION_COUNT> unfiled() {
    std::array<LONG, TYPE_COLLECTION_COUNT> counts;
    counts.fill(-1);
    return counts;
  }
};

}  // namespace ostrel
