#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "vesk/import/TextFileImporter.h"
#include "vesk_resources_strings.h"

namespace vesk {

// The lists of an engine input file, in the order their titles are tried.
enum class InpList { stations, points, directions, distances, heights, fixed };
inline constexpr std::size_t inpListCount = 6;

struct InpListTitle {
  InpList list;
  std::string_view title;
  int itemType;  // 0 for a list that is not read
};

inline constexpr std::array<InpListTitle, inpListCount> inpListTitles = {{
    {InpList::stations, "Theodolite Stations", vesk_resources::IDS_STATION},
    {InpList::points, "Object Points", vesk_resources::IDS_POINT},
    {InpList::directions, "Observations", vesk_resources::IDS_DIRECTION},
    {InpList::distances, "Distances", vesk_resources::IDS_DISTANCE},
    {InpList::heights, "Height differences", vesk_resources::IDS_HEIGHT},
    {InpList::fixed, "Fixed Coordinates", 0},
}};

// One record: the index of its line among the pass lines and, for a station
// or point, of its next line when that was not empty.
struct InpRecord {
  std::size_t line;
  std::optional<std::size_t> nextLine;
};

struct InpLists {
  std::array<bool, inpListCount> present{};
  std::array<std::vector<InpRecord>, inpListCount> records;

  bool Has(InpList list) const { return present[static_cast<std::size_t>(list)]; }
  const std::vector<InpRecord>& Of(InpList list) const {
    return records[static_cast<std::size_t>(list)];
  }
};

// The records of the lists among the lines, every list of a kind in file
// order.
InpLists FindInpLists(const std::vector<PassLine>& lines);

}  // namespace vesk
