// Reading the engine's input files: the stations and points, then the
// observations, list by list.

#include "vesk/import/InpFileImporter.h"

#include <algorithm>
#include <optional>
#include <span>

#include "ImportedReadings.h"
#include "InpLists.h"
#include "TripletPairing.h"
#include "data_util/DataFormats.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Fields of a record, as the reader counts them to join a name of two digit
// groups.
constexpr std::size_t stationFields = 7;
// The name and three coordinates; a station has three rotations more, which makes its 7.
constexpr std::size_t pointFields = 4;
// Two ends, two angles and two standard deviations.
constexpr std::size_t directionFields = 6;
// Two ends, the value and its standard deviation.
constexpr std::size_t valueFields = 4;
// The values after an observation's ends, as a message names them.
constexpr int directionValueNames[] = {vesk_resources::IDS_NAME_HORIZONTAL_ANGLE, vesk_resources::IDS_NAME_VERTICAL_ANGLE,
                                       vesk_resources::IDS_NAME_HORIZONTAL_STD_DEV,
                                       vesk_resources::IDS_NAME_VERTICAL_STD_DEV};
// Readings fill the first half and their standard deviations the second: ReadObservationList
// splits these names in the middle.
constexpr int measurementValueNames[] = {vesk_resources::IDS_NAME_VALUE, vesk_resources::IDS_NAME_STD_DEV};

}  // namespace

InpFileImporter::InpFileImporter(std::string_view path, bool exportMode)
    : LinePassImporter(path, exportMode) {
  AddFilter(FormatFilterByIndex(formatInputFile) + "|", 0);
  if (exportMode) directMode = true;
  ExplainEndsFromBefore(true);
}

// Stations and points are read before the observations that name them. The result counts the
// records found, including those whose line was then refused, and is 0 for an aborted pass.
int InpFileImporter::ReadPass(const std::vector<PassLine>& lines) {
  const InpLists lists = FindInpLists(lines);
  // The test for no lines comes first because front() needs an element. After the message the pass
  // goes on with empty lists.
  if (!lines.empty() && std::ranges::none_of(lists.present, [](bool present) { return present; }))
    AddMessage(FormatModelString(vesk_resources::IDS_NOT_INPUT_FILE, {path, std::to_string(lines.front().fileLine)}),
               lines.front().listIndex);
  const auto count = [&lists](InpList list) { return lists.Of(list).size(); };
  // Into a network without observations, and outside undo (which would keep
  // each as added), the pairs go in as triplets at once.
  CVeskDoc* document = TargetDocument();
  // Left empty, observations go in one by one and BuildTriplets joins them at the end; the later
  // tests of this optional choose between the two ways.
  std::optional<TripletPairing> pairing;
  if (!dryRun && document && document->GetActionMode() != CVeskDoc::modeNormal &&
      document->GetNetwork().GetAllObservations().empty())
    pairing.emplace(document->GetNetwork());
  // At most the shorter list can pair up: 10 distances and 7 directions reserve 7 triplets, 3
  // distances and 0 directions. Taking the minimum also keeps the unsigned subtractions below from
  // wrapping.
  const std::size_t pairs = pairing ? std::min(count(InpList::distances), count(InpList::directions)) : 0;
  ReserveForAdding({{vesk_resources::IDS_STATION, count(InpList::stations)},
                    {vesk_resources::IDS_POINT, count(InpList::points)},
                    {vesk_resources::IDS_DISTANCE, count(InpList::distances) - pairs},
                    {vesk_resources::IDS_DIRECTION, count(InpList::directions) - pairs},
                    {vesk_resources::IDS_DIRDIST, pairs},
                    {vesk_resources::IDS_HEIGHT, count(InpList::heights)}});
  int found = 0;
  for (const InpList list : {InpList::stations, InpList::points}) {
    if (!lists.Has(list)) continue;
    const std::vector<InpRecord>& records = lists.Of(list);
    found += static_cast<int>(records.size());
    std::vector<std::size_t> starts;
    starts.reserve(records.size());
    for (const InpRecord& record : records) {
      starts.push_back(record.line);
      // A record's second line is never a start of its own, so its text is not read as an object;
      // only a real pass says so.
      if (record.nextLine && !dryRun)
        AddLineMessage(FormatModelString(vesk_resources::IDS_SECOND_LINE_NOT_READ,
                                         {LineExcerpt(lines[*record.nextLine].text)}),
                       lines[*record.nextLine]);
    }
    const bool station = list == InpList::stations;
    const int type = station ? vesk_resources::IDS_STATION : vesk_resources::IDS_POINT;
    const int step = ReadObjectList(type, lines, starts, [&](std::size_t& at) {
      LineFields fields{std::string(lines[at].text)};
      return AddObjectFromLine(type, fields, station ? stationFields : pointFields,
                               [station](Object& object, LineFields& rest) {
                                 // Words are taken off the line in turn, so coordinates must come
                                 // before rotations. The `true` lets a number carry a state
                                 // letter.
                                 rest.ReadCoordinates(object.position, true);
                                 if (station) rest.ReadRotations(object.rotation, true);
                               });
    });
    if (step == abortPass) return 0;
    // The observations are not read after a stop among the objects, but the count still includes
    // the whole list it stopped in.
    if (step == stopKeeping) return found;
  }
  if (dryRun) return found;
  if (pairing) pairing->Reserve(count(InpList::directions), count(InpList::distances));
  // The importer is handed the address of a local, so every way out from here on has to pass
  // through addKeptBack, which clears it again.
  KeepPairsBackIn(pairing ? &*pairing : nullptr);
  // What was kept back goes in before the height differences, as read, and
  // all of it when the pass is taken back.
  const auto addKeptBack = [&](bool joinPairs) {
    // Cleared first, with or without pairing. A full read comes here twice, before the heights and
    // after the loop, so the second AddUnpaired must find nothing left; the call after the loop
    // serves a pass stopped before the heights.
    KeepPairsBackIn(nullptr);
    if (!pairing) return;
    const ItemList added = pairing->AddUnpaired(joinPairs);
    AddedObservations().insert(AddedObservations().end(), added.begin(), added.end());
  };
  try {
    for (const InpList list : {InpList::distances, InpList::directions, InpList::heights}) {
      // Stands before the test for the list, so that a file without height differences gets its
      // kept observations here too.
      if (list == InpList::heights) addKeptBack(true);
      if (!lists.Has(list)) continue;
      found += static_cast<int>(lists.Of(list).size());
      const int step = ReadObservationList(list, lines, lists.Of(list));
      if (step == abortPass) {
        // The pass is taken back: where its items stand no longer matters.
        addKeptBack(false);
        return 0;
      }
      if (step == stopKeeping) break;
    }
  } catch (...) {
    addKeptBack(false);
    throw;
  }
  addKeptBack(true);
  if (pairing) {
    // Last made first in front, as BuildTriplets leaves its list.
    const ItemList made = pairing->AddTriplets();
    // Triplets made as 1, 2, 3 stand in front as 3, 2, 1, ahead of the observations already
    // listed.
    AddedObservations().insert(AddedObservations().begin(), made.rbegin(), made.rend());
    ReportTripletsBuilt(static_cast<int>(made.size()));
  } else {
    ReportTripletsBuilt(TargetDocument()->GetNetwork().BuildTriplets(AddedObservations()));
  }
  return found;
}

void InpFileImporter::ReportTripletsBuilt(int built) {
  // Nothing is said when none were built. The -1 stands where a line's list index would, as the
  // message belongs to no single line.
  if (built > 0) {
    CStdString text;
    text.Format(ModelString(vesk_resources::IDS_TRIPLETS_BUILT).c_str(), built);
    AddMessage(text, -1);
  }
}

// Reads one list record by record. A line that cannot be read gets a message and is passed over,
// while a cancelled name conflict ends the whole pass. ReadPass acts on the step returned.
int InpFileImporter::ReadObservationList(InpList list, const std::vector<PassLine>& lines,
                                         const std::vector<InpRecord>& records) {
  const bool direction = list == InpList::directions;
  const int type = direction ? vesk_resources::IDS_DIRECTION
                   : list == InpList::distances ? vesk_resources::IDS_DISTANCE
                                                : vesk_resources::IDS_HEIGHT;
  // Directions also get the height kind here but do not use it: their branches name both angle
  // kinds themselves.
  const int kind = list == InpList::distances ? Measurement::kindDistance
                                              : Measurement::kindHeightDifference;
  ParameterBlock& block = *GetParameterBlock(TargetDocument());
  StdDevAverages averages;
  BeginImportCount();
  int step = goOn;
  for (const InpRecord& record : records) {
    if ((step = PassProgress(record.line, lines.size())) != goOn) break;
    const PassLine& line = lines[record.line];
    // Marked 1 until the observation is in, then 0 below; a line that throws or is turned down
    // keeps its 1.
    MarkLine(line.listIndex, 1);
    // Read whole before the observation changes: a direction found by its
    // ends must not be half refilled.
    double values[4] = {};
    const auto readRest = [&](Observation& observation, LineFields& rest) {
      // The readings, then their standard deviations.
      const std::span<const int> names = direction ? std::span<const int>(directionValueNames)
                                                   : std::span<const int>(measurementValueNames);
      const std::size_t readings = names.size() / 2;
      // A direction has 4 names and so 2 readings: values 0 and 1 are the angles, 2 and 3 their
      // standard deviations, each two places after its angle. Other kinds have one of each.
      // ExpectStdDev also refuses negative numbers.
      for (std::size_t i = 0; i < names.size(); ++i)
        values[i] = i < readings ? rest.ExpectDouble(names[i]) : rest.ExpectStdDev(names[i]);
      if (direction) {
        SetImportedReading(*observation.GetComponent(Measurement::kindHorizontalAngle), values[0], values[2]);
        SetImportedReading(*observation.GetComponent(Measurement::kindVerticalAngle), values[1], values[3]);
      } else {
        SetImportedReading(*observation.GetComponent(kind), values[0], values[1]);
      }
    };
    try {
      LineFields fields{std::string(line.text)};
      if (!AddObservationFromLine(type, fields, direction ? directionFields : valueFields, readRest))
        continue;
      MarkLine(line.listIndex, 0);
      // Reached only once the observation was accepted, so refused lines do not shift the means.
      if (direction) {
        averages.Add(Measurement::kindHorizontalAngle, values[2]);
        averages.Add(Measurement::kindVerticalAngle, values[3]);
      } else {
        averages.Add(kind, values[1]);
      }
    } catch (const ImportTextError& error) {
      AddLineMessage(error.what(), line);
    } catch (const VeskException& error) {
      AddLineMessage(error.what(), line);
    } catch (const ConflictCancelled&) {
      return CancelPass();
    }
  }
  // After stopKeeping the means of the lines read so far are still applied and the count reported;
  // an aborted or cancelled pass leaves the default models alone.
  if (step == abortPass) return step;
  if (block.averageOnImport) averages.ApplyTo(block);
  ReportObservationCount(SectionIndex(type), ModelString(type));
  return step;
}

}  // namespace vesk
