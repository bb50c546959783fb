#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "ui/ScriptedUiService.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"

namespace vesk {
namespace {

// Directions and distances that pair (one direction turned to start at its
// station, one filled twice), that do not, a duplicate, a height difference
// sharing a triplet's ends, and a direction refused.
constexpr const char* inputFile =
    "Theodolite Stations\n"
    "S1 0 0 0 0 0 0\n\n"
    "S2 5 0 0 0 0 0\n\n"
    "END\n"
    "Object Points\n"
    "P1 10 0 0\n\n"
    "P2 0 10 0\n\n"
    "P3 1 1 1\n\n"
    "P4 2 2 2\n\n"
    "END\n"
    "Distances\n"
    "S1 P1 10.0 0.002\n"
    "S1 P4 11.0 0.004\n"
    "S1 P3 12.0 0.004\n"
    "S1 P1 9.0 0.008\n"
    "S2 P1 13.0 0.001\n"
    "P2 S2 14.0 0.001\n"
    "END\n"
    "Observations\n"
    "S1 P1 100 90 0.001 0.002\n"
    "P3 S1 50 95 0.003 0.004\n"
    "S2 P2 60 96 0.003 0.004\n"
    "S1 P1 101 91 0.001 0.002\n"
    "S2 P1 70 97 0.003 -0.004\n"
    "S2 P4 71 97 0.003 0.004\n"
    "END\n"
    "Height differences\n"
    "S1 P1 0.5 0.001\n"
    "P1 P2 0.25 0.001\n"
    "END\n";

class DirectInpImporter : public InpFileImporter {
public:
  explicit DirectInpImporter(const std::string& path) : InpFileImporter(path, false) { directMode = true; }
  using TextFileImporter::AddedObservations;
};

// What a comparison of two networks needs of an observation.
std::string Described(const VeskItem* item) {
  const auto& observation = *static_cast<const Observation*>(item);
  std::string text = item->GetTypeName() + " " + observation.from->GetName(VeskItem::nameShort) + " " +
                     observation.to->GetName(VeskItem::nameShort) + " #" +
                     std::to_string(observation.parallelNumber);
  for (const auto& component : observation.GetComponentList())
    text += " " + std::to_string(component->kind) + "=" + std::to_string(component->GetValue());
  return text;
}

struct Imported {
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> added;
};

class InpImporterTest : public ::testing::Test {
protected:
  InpImporterTest() : services_(service) {}

  // Imports the file directly into a document holding points Q and R, with
  // a height difference between them when `withObservation`; what the
  // network and the pass hold after, that height difference left out.
  Imported Import(bool withObservation) {
    CVeskDoc document;
    SetCurrentDocument(&document);
    Network& network = document.GetNetwork();
    for (const char* name : {"Q", "R"}) {
      auto point = std::make_unique<Point>();
      point->SetShortName(name);
      network.AddObject(std::move(point), 1);
    }
    const VeskItem* before = nullptr;
    if (withObservation)
      before = network.CreateObservation(vesk_resources::IDS_HEIGHT, network.GetPoints()[0], network.GetPoints()[1]);
    const std::string path = folder_.filePath("net.inp").toStdString();
    std::ofstream(path, std::ios::binary) << inputFile;
    DirectInpImporter importer(path);
    test::ListImportView view;
    document.BeginSnapshot();
    importer.SetOpeningSnapshot(&document, document.GetUndoStack().GetHead()->holderId);
    importer.AttachView(&view);
    importer.Initialise();
    importer.FirstShow();
    document.EndSnapshot(false);

    Imported imported;
    for (const auto& message : view.messages) imported.messages.push_back(message.text);
    for (const ItemList* list : {&network.GetAllObservations(), &network.GetDistances(), &network.GetDirections(),
                                 &network.GetHeightDifferences(), &network.GetTriplets()}) {
      std::vector<std::string>& described = imported.lists.emplace_back();
      for (const VeskItem* item : *list)
        if (item != before) described.push_back(Described(item));
    }
    for (const VeskItem* item : importer.AddedObservations()) imported.added.push_back(Described(item));
    SetCurrentDocument(nullptr);
    return imported;
  }

  ui::ScriptedUiService service;

private:
  ui::ServiceScope services_;
  QTemporaryDir folder_;
};

TEST_F(InpImporterTest, PairsJoinedAsReadLeaveTheNetworkAsTripletsBuiltAfter) {
  // Into a network with an observation the pairs are added and joined after.
  const Imported joinedAfter = Import(true);
  const Imported joinedAsRead = Import(false);
  EXPECT_EQ(joinedAsRead.messages, joinedAfter.messages);
  EXPECT_EQ(joinedAsRead.lists, joinedAfter.lists);
  EXPECT_EQ(joinedAsRead.added, joinedAfter.added);
  // The file's own outcome: S1 P1 and S1 P3 joined; S2 P1 lost its
  // direction, refused; P2 S2 and S2 P2 run opposite ways.
  EXPECT_EQ(joinedAsRead.lists[4].size(), 2u);
  EXPECT_EQ(joinedAsRead.lists[1].size(), 3u);
  EXPECT_EQ(joinedAsRead.lists[2].size(), 2u);
  EXPECT_EQ(joinedAsRead.messages.back(), "2 triplets built");
}

}  // namespace
}  // namespace vesk
