/*
 * Runs the import dialog on adjustment listings and checks what reaches the document. Each test
 * hands a text to the fixture, which writes it to a file, presses the dialog's buttons and keeps
 * the messages shown. The results are then read from the network, for items and triplets, and from
 * the parameter block, for default standard deviations. Most variants are made by editing one
 * shared listing, so a change to its rows shifts the line numbers and counts expected in several
 * places.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "ImportTesting.h"
#include "vesk/import/OutFileImporter.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk {
namespace {

using test::PlaneView;
using test::Texts;
using test::WhenModal;

constexpr const char* listing =
    "Summary\n"
    "number of instruments                3\n"
    "number of points                     2\n"
    "number of distances                  2\n"
    "number of horizontal directions      3\n"
    "number of vertical directions        2\n"
    "number of height differences         1\n"
    "Final results after 3 iterations\n"
    "S1\n"
    "RxRyRz :   0.000000   0.000000   1.5707963268\n"
    " xyz   :   1.000000   2.000000   3.000000\n"
    "S2\n"
    " xyz   :   4.000000   5.000000   6.000000\n"  // without its rotations
    "S3\n"
    "RxRyRz :   0.000000   0.000000   0.000000\n"
    " xyz   :   7.000000   8.000000   9.000000\n"
    "P1      10.000000  20.000000  30.000000\n"
    "P2      11.000000  21.000000  31.000000\n"
    "distance residuals\n"
    "S1 P1   37.416574   0.000010   0.002000\n"
    "S3 P2   30.000000  -0.000010   0.004000\n"
    "histogram of distance residuals\n"
    "horizontal direction residuals\n"
    "S1 P1  100.000000   0.000100   0.000300\n"
    "S1 P2  110.000000   0.000100   0.000300\n"
    "S3 P2   50.000000   0.000100   0.000300\n"
    "Vertical angle residuals\n"
    "S1 P1   90.000000   0.000100   0.000500\n"
    "S1 P2   91.000000   0.000100   0.000500\n"
    "height differences residuals\n"
    "P1 P2    1.000000   0.000010   0.001000\n";

class OutImportTest : public test::ImportTest {
protected:
  // The document is made current for code that asks for the current one. The destructor's body
  // runs before the members are destroyed, so the global pointer never refers to a dead document.
  OutImportTest() { SetCurrentDocument(&document); }
  ~OutImportTest() override { SetCurrentDocument(nullptr); }

  void Import(const std::string& text) {
    OutFileImporter importer(WriteFile("run.out", text));
    // The handler is set up before the dialog runs, because RunImportDialog returns only once the
    // dialog is closed. The messages are copied before Done, while the window still exists.
    WhenModal([&](ImportDialogWindow& window) {
      QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
      messages = Texts(*window.Messages());
      QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
    });
    // A failed ASSERT leaves only this helper, and the calling test goes on with whatever was
    // imported.
    ASSERT_TRUE(RunImportDialog(document, importer));
  }
  // The name must exist in the network as a short name, since the result is dereferenced
  // unchecked.
  const Object& ObjectNamed(const std::string& name) const {
    return *static_cast<const Object*>(document.GetNetwork().FindByName("", name, VeskItem::nameShort));
  }

  // Declared before the view that is built on it, so it is also destroyed after that view.
  CVeskDoc document;
  PlaneView planView{document};
  std::vector<std::string> messages;
};

TEST_F(OutImportTest, AListingGivesItsStationsPointsTablesAndTriplets) {
  Import(listing);

  // The counts cover table rows as read. The third horizontal direction is therefore counted first
  // and dropped later, when directions are put together and no vertical angle is found for it.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Line 13: Expected text 'RxRyRz' not found.", "2 Station(s) imported",
                          "2 Point(s) imported", "2 distance(s) imported",
                          "3 horizontal direction(s) imported", "2 vertical direction(s) imported",
                          "1 height difference(s) imported",
                          "Line 26: The direction 'S3 -> P2' has no vertical angle and is not imported",
                          "1 triplets built"}));
  const Object& station = ObjectNamed("S1");
  EXPECT_EQ(station.rotation.x, 0.0);
  EXPECT_EQ(station.rotation.y, 0.0);
  // The listing gives radians and the model holds 400 to the full circle: 1.5707963268 * 200 / pi
  // is 100.
  EXPECT_NEAR(station.rotation.z, 100.0, 1e-8);
  EXPECT_EQ(ObjectNamed("S3").position.z, 9.0);
  EXPECT_EQ(ObjectNamed("P2").position.x, 11.0);

  const Network& network = document.GetNetwork();
  // S1 to P1 has a distance and both angles and becomes the triplet. S1 to P2 has no distance and
  // stays a direction, and S3 to P2 stays a plain distance.
  ASSERT_EQ(network.GetTriplets().size(), 1u);
  ASSERT_EQ(network.GetDirections().size(), 1u);
  const auto& direction = *static_cast<const Observation*>(network.GetDirections()[0]);
  EXPECT_EQ(direction.to, &ObjectNamed("P2"));
  EXPECT_EQ(direction.GetComponent(Measurement::kindHorizontalAngle)->GetValue(), 110.0);
  EXPECT_EQ(direction.GetComponent(Measurement::kindVerticalAngle)->GetValue(), 91.0);
  EXPECT_EQ(network.GetDistances().size(), 1u);
  EXPECT_EQ(network.GetHeightDifferences().size(), 1u);

  const ParameterBlock& block = *GetParameterBlock(&document);
  // The new default is the mean of the table's last column: (0.002 + 0.004) / 2 = 0.003. Both
  // vertical rows give 0.0005.
  EXPECT_NEAR(block.stdDevDistance.value, 0.003, 1e-15);
  EXPECT_NEAR(block.stdDevVertAngle.value, 0.0005, 1e-15);
}

TEST_F(OutImportTest, ANegativeStandardDeviationIsRefusedWithItsLineAndAveragesNothing) {
  std::string text = listing;
  const std::string height = "P1 P2    1.000000   0.000010   0.001000\n";
  // If the row in the listing is ever edited, find returns npos and replace throws, so the test
  // cannot pass on an unchanged text.
  text.replace(text.find(height), height.size(), "P1 P2    1.000000   0.000010  -0.001000\n");
  const StdDevModel before = GetParameterBlock(&document)->stdDevHeightDiff;
  Import(text);
  const std::vector<std::string> expected{
      "Line 31: 'P1 P2    1.000000   ...' The standard deviation -0.001000 is negative: it must be 0 "
      "or more",
      "0 height difference(s) imported"};
  // The two messages must stand next to each other in this order, while the rest of the list is
  // left open.
  EXPECT_NE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()),
            messages.end())
      << ::testing::PrintToString(messages);
  EXPECT_TRUE(document.GetNetwork().GetHeightDifferences().empty());
  // With its only row refused the table has nothing to average, so the old default stays.
  EXPECT_EQ(GetParameterBlock(&document)->stdDevHeightDiff, before);
}

TEST_F(OutImportTest, AfterASimpleTableNoDefaultChanges) {
  const ParameterBlock before = *GetParameterBlock(&document);
  const std::string text = listing;
  const std::size_t tables = text.find("distance residuals");
  // The heading goes in front of the first residual table, so every table of the listing comes
  // after it.
  Import(text.substr(0, tables) + "Simple residuals\n" + text.substr(tables));

  EXPECT_EQ(document.GetNetwork().GetHeightDifferences().size(), 1u) << "values still come";
  const ParameterBlock& block = *GetParameterBlock(&document);
  EXPECT_EQ(block.stdDevDistance, before.stdDevDistance);
  EXPECT_EQ(block.stdDevHorzAngle, before.stdDevHorzAngle);
  EXPECT_EQ(block.stdDevHeightDiff, before.stdDevHeightDiff);
}

TEST_F(OutImportTest, AListingOurEngineWroteImportsItsAdjustedNetwork) {
  Import(test::ReadTestData("engine_listing.out"));

  const Network& network = document.GetNetwork();
  EXPECT_EQ(network.GetStations().size(), 3u);
  EXPECT_EQ(network.GetPoints().size(), 8u);
  const Object& tracker = ObjectNamed("TRK2");
  EXPECT_EQ(tracker.position.x, 9.499977);
  EXPECT_EQ(tracker.position.y, 1.000009);
  EXPECT_EQ(tracker.position.z, 1.100013);
  // The listing's angle is in radians and is converted with 200 / pi. The result is computed,
  // hence the tolerance, while the coordinates are compared exactly as read.
  EXPECT_NEAR(tracker.rotation.z, -1.899999 * 200 / 3.14159265358979323846, 1e-12);
  EXPECT_EQ(ObjectNamed("P08").position.z, 0.600046);
  // Every distance joins a direction of the same ends.
  EXPECT_EQ(network.GetTriplets().size(), 16u);
  // A direction that joins a triplet leaves the list of plain directions, so 16 of the 24 are
  // gone.
  EXPECT_EQ(network.GetDirections().size(), 24u - 16u);
  EXPECT_EQ(messages.back(), "16 triplets built");
}

}  // namespace
}  // namespace vesk
