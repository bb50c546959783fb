// Writing the network as an engine input file.

#include <array>
#include <string>
#include <vector>

#include "InpLists.h"
#include "shared/EngineWords.h"
#include "vesk/import/EngineNumbers.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/LineFields.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The header with its project, task and date left empty.
constexpr std::array<std::string_view, 7> headerLines = {
    "TOVR   V O R N   -   NETWORK", "", "  PROJECT = ", "     TASK = ", "     DATE = ", "",
    "LISTING   = STATS"};

// Indexing by the enum's value works only while inpListTitles keeps the order of InpList.
std::string_view TitleOf(InpList list) {
  return inpListTitles[static_cast<std::size_t>(list)].title;
}

// A name the reader takes back as it is: one word.
bool IsWritableName(std::string_view name) {
  // An empty name gives no word and is refused, and so is one with a space inside. The length test
  // catches outer blanks: " P1" is one word, but of 2 characters against 3.
  const std::vector<Word> words = SplitWords(name);
  return words.size() == 1 && words[0].text.size() == name.size();
}

// Gives 4 fields for a point and 7 for a station, in the order and number that ReadPass expects.
// Rotations are written in radians, which ReadRotations converts back.
std::string ObjectLine(const std::string& name, const Object& object, bool withRotations) {
  std::string line = name;
  for (int axis = 0; axis < 3; ++axis)
    line += " " + StatedText(NumberText(object.position.GetComponent(axis)), object.position.state[axis]);
  if (withRotations)
    for (int axis = 0; axis < 3; ++axis)
      line += " " + StatedText(RadiansText(object.rotation.GetComponent(axis)), object.rotation.state[axis]);
  return line;
}

}  // namespace

// Returns 0 without a document, before anything is written, and 1 once all sections are out, even
// if some items were left out for their names.
int InpFileImporter::WriteExport() {
  CVeskDoc* document = TargetDocument();
  if (!document) return 0;
  const Network& network = document->GetNetwork();
  for (const std::string_view line : headerLines) WriteLine(line);
  BeginImportCount();

  const auto nameOf = [](const VeskItem* item) { return item->GetName(0); };
  // The item's line, or a message when a name would not read back.
  const auto written = [&](const VeskItem& item, std::initializer_list<const VeskItem*> named) {
    for (const VeskItem* end : named)
      if (!IsWritableName(nameOf(end))) {
        AddMessage(FormatModelString(vesk_resources::IDS_NAME_NOT_WRITTEN, {item.GetDisplayName(0)}),
                   -1);
        return false;
      }
    return true;
  };
  // An empty list still gets its title and END, so reading back finds it present with no records.
  const auto section = [&](InpList list, auto writeItems) {
    WriteLine("");
    WriteLine(TitleOf(list));
    writeItems();
    WriteLine("END");
  };
  const auto objects = [&](const ItemList& items, bool stations) {
    for (const VeskItem* item : items) {
      if (!written(*item, {item})) continue;
      WriteLine(ObjectLine(nameOf(item), static_cast<const Object&>(*item), stations));
      // The reader takes the file line right after a station or point as that record's second
      // line. Without this blank one, every other object would be swallowed.
      WriteLine("");
      IncrementImportCounter(stations ? sectionStations : sectionPoints);
    }
  };
  // The observations' lines of `kinds`: value by value, then their standard deviations.
  const auto observations = [&](std::initializer_list<const ItemList*> lists, std::initializer_list<int> kinds,
                                int type) {
    for (const ItemList* items : lists)
      for (const VeskItem* item : *items) {
        const auto& observation = static_cast<const Observation&>(*item);
        // Both ends are checked, since either name could shift the fields after it; the message
        // names the observation.
        if (!written(observation, {observation.from, observation.to})) continue;
        std::string line = nameOf(observation.from) + " " + nameOf(observation.to);
        // All values go before all standard deviations, so a direction reads: from, to,
        // horizontal, vertical, then the two deviations in the same order.
        for (const int kind : kinds)
          line += " " + NumberText(observation.GetComponent(kind)->GetValue());
        for (const int kind : kinds)
          line += " " + NumberText(observation.GetComponent(kind)->GetStdDev(&observation, document));
        WriteLine(line);
        IncrementImportCounter(SectionIndex(type));
      }
  };

  section(InpList::stations, [&] { objects(network.GetStations(), true); });
  section(InpList::points, [&] { objects(network.GetPoints(), false); });
  section(InpList::distances, [&] {
    // A triplet is split over two lists: its distance goes here and its angles among the
    // directions, from which the reader can join them again. With 2 distances and 1 triplet this
    // section has 3 lines, and the triplet counts once in each section.
    observations({&network.GetDistances(), &network.GetTriplets()}, {Measurement::kindDistance},
                 vesk_resources::IDS_DISTANCE);
  });
  section(InpList::directions, [&] {
    observations({&network.GetDirections(), &network.GetTriplets()},
                 {Measurement::kindHorizontalAngle, Measurement::kindVerticalAngle},
                 vesk_resources::IDS_DIRECTION);
  });
  section(InpList::heights, [&] {
    observations({&network.GetHeightDifferences()}, {Measurement::kindHeightDifference},
                 vesk_resources::IDS_HEIGHT);
  });
  ReportAllCounts();
  return 1;
}

}  // namespace vesk
