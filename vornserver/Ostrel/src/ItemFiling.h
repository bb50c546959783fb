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

// What filing records will do, planned before anything changes: the records
// for the type collections, the objects for the Objects record, in order. A
// network's filing also knows every object name, registered or planned, so
// that an observation to an unknown end is left out, and keeps a line for
// each one left out.
struct ItemFiling {
  std::vector<std::pair<int, com::ComPtr<IBrevic>>> items;  // type index, record
  std::vector<std::pair<std::string, com::ComPtr<IBrevic>>> objects;
  bool network = false;  // check values and ends as a network's filing does
  // Found by the ends' texts as the records hold them, without a copy.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  };
  std::unordered_set<std::u16string, NameHash, std::equal_to<>> names;
  // The source and the target found last among `names` (its nodes stay put).
  std::array<const std::u16string*, 2> lastEnds{};
  std::vector<std::string> refused;

  // Empty again, the lists' room kept.
  void clear() {
    items.clear();
    objects.clear();
    network = false;
    names.clear();
    lastEnds = {};
    refused.clear();
  }
};

}  // namespace ostrel
