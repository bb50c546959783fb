/*
 * Tests the import of a text input file through the import dialog. Each test writes a file, builds
 * an importer on its path and runs the modal dialog with a script acting as the user, then checks
 * what the dialog showed or what the document holds. Three tests share one input text, which mixes
 * good lines with lines that must be refused, so the expected messages, counts and averages all
 * hang on its exact lines.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "ImportTesting.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk {
namespace {

using test::PlaneView;
using test::Texts;
using test::WhenModal;

constexpr const char* inputFile =
    "TOVR   V O R N   -   NETWORK\n"
    "\n"
    "  PROJECT = test\n"
    "\n"
    "Theodolite Stations\n"
    "S1 1.0f 2.0 3.0w 0 0 1.5707963267948966f\n"
    "\n"
    "END\n"
    "Object Points\n"
    "P1 10 0 0\n"
    "\n"
    "P2 0 10 0\n"
    "P3 1 1 1\n"  // written without the empty line after P2
    "\n"
    "end\n"
    "Observations\n"
    "S1 P1 100 90 0.001 0.002\n"
    "S1 P2 50 95 0.003 0.004\n"
    "S1 P1 101 91 0.001 0.002\n"  // fills the direction of its ends
    "S1 P2 52 96 0.003 -0.004\n"  // refused: it leaves the direction as it was
    "END\n"
    "Distances\n"
    "S1 P1 10.0 0.002\n"
    "S1 P2 11.0 0.004\n"
    "s1 P1 9.0 0.008\n"  // a duplicate
    "S1 P1 7 -1e-3\n"     // refused
    "S1 X9 1 0.1\n"      // to no object
    "Q R 5 0.1\n"        // between objects that were there before
    "END\n"
    "Fixed Coordinates\n"
    "P1 10 0 0 f f f\n"
    "END\n"
    "Height differences\n"
    "P1 P2 0.5 0.001\n"
    "END\n";

// The document becomes current once it is built and is withdrawn in the destructor's body, which
// runs before the members are destroyed, so the current document is never one already gone.
class InpImportTest : public test::ImportTest {
protected:
  InpImportTest() { SetCurrentDocument(&document); }
  ~InpImportTest() override { SetCurrentDocument(nullptr); }

  void AddPoint(const std::string& name) {
    auto point = std::make_unique<Point>();
    point->SetShortName(name);
    document.GetNetwork().AddObject(std::move(point), 1);
  }
  // Runs the importer's dialog on the document, `script` acting on it.
  void Run(DataImportDialog& importer, std::function<void(ImportDialogWindow&)> script) {
    // RunImportDialog() comes back only when the dialog has closed, so the script must be set up
    // before it. The messages are copied while the window still exists, and Escape closes it where
    // Done is disabled.
    WhenModal([&, script](ImportDialogWindow& window) {
      script(window);
      messages = Texts(*window.Messages());
      if (window.DoneButton()->isEnabled())
        QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
      else
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    RunImportDialog(document, importer);
  }
  // The name must belong to an Object in the network, as the result is cast and dereferenced
  // directly.
  Object& ObjectNamed(CVeskDoc& in, const std::string& name) {
    return *static_cast<Object*>(in.GetNetwork().FindByName("", name, VeskItem::nameShort));
  }

  CVeskDoc document;
  PlaneView planView{document};
  std::vector<std::string> messages;
};

TEST_F(InpImportTest, AnInputFileImportsItsListsWithStatesAveragesAndTriplets) {
  AddPoint("Q");
  AddPoint("R");
  const std::string path = WriteFile("net.inp", inputFile);
  InpFileImporter importer(path, false);
  Run(importer, [](ImportDialogWindow& window) {
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  });

  EXPECT_EQ(messages, (std::vector<std::string>{
                          "1 Station(s) imported",
                          "Line 13: 'P3 1 1 1...' The line after a station or point is not read: it must be empty",
                          "2 Point(s) imported",
                          "Line 25: An observation of type 'Distance' from 'S1' to 'P1' already exists",
                          "Line 26: 'S1 P1 7 -1e-3...' The standard deviation -1e-3 is negative: "
                          "it must be 0 or more",
                          "Line 27: 'S1 X9 1 0.1...' No object named 'X9'",
                          "Line 28: 'Q R 5 0.1...' Neither 'Q' nor 'R' is a station or point imported from '" +
                              path + "': an observation is imported only with an end from the same file",
                          "2 Distance(s) imported",
                          "Line 20: 'S1 P2 52 96 0.003 -0...' The standard deviation -0.004 is "
                          "negative: it must be 0 or more",
                          "3 Direction(s) imported", "1 Height Difference(s) imported",
                          "2 triplets built"}));
  const Network& network = document.GetNetwork();
  EXPECT_EQ(network.GetPoints().size(), 4u) << "P3 is not read";
  const Object& station = ObjectNamed(document, "S1");
  EXPECT_EQ(station.position.x, 1.0);
  EXPECT_EQ(station.position.state[0], Location::stateFixed);
  EXPECT_EQ(station.position.state[1], Location::stateUnknown);
  EXPECT_EQ(station.position.state[2], Location::stateWeighted);
  EXPECT_EQ(station.rotation.x, 0.0);
  // The file gives rotations in radians and the model holds gon, so pi / 2 becomes 100.
  EXPECT_NEAR(station.rotation.z, 100.0, 1e-12);
  EXPECT_EQ(station.rotation.state[2], Location::stateFixed);

  ASSERT_EQ(network.GetTriplets().size(), 2u);
  // A direction and a distance with the same ends merge into one triplet and no longer stand in
  // their own lists.
  EXPECT_TRUE(network.GetDirections().empty());
  EXPECT_TRUE(network.GetDistances().empty());
  const auto& triplet = *static_cast<const Observation*>(network.GetTriplets()[0]);
  const auto value = [&](int kind) { return triplet.GetComponent(kind)->GetValue(); };
  EXPECT_EQ(triplet.to, &ObjectNamed(document, "P1"));
  EXPECT_EQ(value(Measurement::kindHorizontalAngle), 101.0) << "the second line filled it";
  EXPECT_EQ(value(Measurement::kindVerticalAngle), 91.0);
  EXPECT_EQ(value(Measurement::kindDistance), 10.0);
  EXPECT_EQ(triplet.GetComponent(Measurement::kindDistance)->GetStdDevSource(&document), "import");
  const auto& refused = *static_cast<const Observation*>(network.GetTriplets()[1]);
  ASSERT_EQ(refused.to, &ObjectNamed(document, "P2"));
  EXPECT_EQ(refused.GetComponent(Measurement::kindHorizontalAngle)->GetValue(), 50.0)
      << "the refused line changed nothing";
  ASSERT_EQ(network.GetHeightDifferences().size(), 1u);

  const ParameterBlock& block = *GetParameterBlock(&document);
  // The default becomes the mean of the accepted lines: (0.002 + 0.004) / 2 = 0.003. With the
  // duplicate's 0.008 it would be about 0.0047.
  EXPECT_NEAR(block.stdDevDistance.value, 0.003, 1e-15) << "the duplicate does not count";
  EXPECT_NEAR(block.stdDevHorzAngle.value, 0.005 / 3, 1e-15);
  EXPECT_NEAR(block.stdDevHeightDiff.value, 0.001, 1e-15);
}

TEST_F(InpImportTest, WithoutAveragingOrWithoutObservationsTheDefaultsStay) {
  const ParameterBlock& block = *GetParameterBlock(&document);
  const StdDevModel distances = block.stdDevDistance;
  const StdDevModel heights = block.stdDevHeightDiff;
  InpFileImporter importer(
      WriteFile("net.inp", "Object Points\nP1 0 0 0\n\nP2 1 0 0\n\nEND\nHeight differences\nEND\n"),
      false);
  Run(importer, [](ImportDialogWindow& window) {
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  });
  EXPECT_EQ(messages,
            (std::vector<std::string>{"2 Point(s) imported", "0 Height Difference(s) imported"}));
  EXPECT_EQ(block.stdDevHeightDiff, heights);

  GetParameterBlock(&document)->averageOnImport = 0;
  // P1 comes from the first import and P3 from this file, which is enough for the distance to be
  // taken. With no direction between them it stays a plain distance, and its 0.5 must not reach
  // the default while averaging is off.
  InpFileImporter again(WriteFile("more.inp", "Object Points\nP3 0 0 0\n\nEND\nDistances\nP1 P3 1 0.5\nEND\n"),
                        false);
  Run(again, [](ImportDialogWindow& window) {
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  });
  EXPECT_EQ(document.GetNetwork().GetDistances().size(), 1u);
  EXPECT_EQ(block.stdDevDistance, distances);
}

// The input-file importer in direct mode.
class DirectInpImporter : public InpFileImporter {
public:
  explicit DirectInpImporter(const std::string& path) : InpFileImporter(path, false) {
    directMode = true;
  }
};

TEST_F(InpImportTest, TheDirectModeReadsTheListsAsTheLinesListDoes) {
  AddPoint("Q");
  AddPoint("R");
  DirectInpImporter importer(WriteFile("net.inp", inputFile));
  // The script is empty: direct mode imports without a press on Import, and gives the twelve
  // messages spelled out in the first test.
  Run(importer, [](ImportDialogWindow&) {});

  EXPECT_EQ(messages.size(), 12u);
  EXPECT_EQ(messages.back(), "2 triplets built");
  EXPECT_EQ(document.GetNetwork().GetStations().size(), 1u);
  EXPECT_EQ(document.GetNetwork().GetTriplets().size(), 2u);
  EXPECT_EQ(document.GetNetwork().GetHeightDifferences().size(), 1u);
}

TEST_F(InpImportTest, SelectAllSelectsTheStationAndPointLines) {
  InpFileImporter importer(WriteFile("net.inp", inputFile), false);
  std::vector<int> selected;
  Run(importer, [&](ImportDialogWindow& window) {
    QTest::mouseClick(window.SelectAllButton(), Qt::LeftButton);
    // The TOVR, PROJECT and station heading lines take rows 0 to 2, and the first END and the next
    // heading rows 4 and 5. P3 would be row 8 and stays unselected, since it stands where the line
    // after P2 must be empty.
    selected = test::SelectedRows(*window.Lines());
  });
  // Rows of S1, P1 and P2 in the list, which holds no blank lines.
  EXPECT_EQ(selected, (std::vector<int>{3, 6, 7}));
}

// A line of megabytes is listed as much as a row shows, with its length
// said, and read whole by the import; in UTF-8 (its characters counted, a
// character never split) or in the engine's single-byte code page.
TEST_F(InpImportTest, ALineLongerThanARowShowsIsShownCutWithItsLengthAndReadWhole) {
  std::string tail;
  for (int i = 0; i < 500000; ++i) tail += " ignored";
  const std::string longLine = "P2 0 10 0" + tail;
  // Nine bytes and 4086 spaces make 4095 characters, so the first two-byte character is number
  // 4096 and a cut after 4096 bytes would split it.
  const std::string utf8Line = "P3 0 20 0" + std::string(4086, ' ') + "\xc3\xa9\xc3\xa9" + tail;
  // The byte e9 followed by a space is not valid UTF-8, so this line has to be read as single-byte
  // text.
  const std::string singleByteLine = "P4 0 30 0 caf\xe9" + tail;
  const std::string path = WriteFile("long.inp", "Object Points\nP1 10 0 0\n\n" + longLine + "\n\n" + utf8Line +
                                                     "\n\n" + singleByteLine + "\n\nEND\n");
  InpFileImporter importer(path, false);
  std::vector<std::string> rows;
  Run(importer, [&rows](ImportDialogWindow& window) {
    window.Lines()->scrollToBottom();
    window.Lines()->viewport()->repaint();
    rows = Texts(*window.Lines());
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  });

  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1], "P1 10 0 0");
  const auto inPart = [](std::size_t characters, const std::string& shown) {
    return "[a line of " + std::to_string(characters) + " characters, shown in part] " + shown;
  };
  EXPECT_EQ(rows[2], inPart(longLine.size(), longLine.substr(0, 4096)));
  // 4096 characters end after the first of the two: 4097 bytes.
  EXPECT_EQ(rows[3], inPart(utf8Line.size() - 2, utf8Line.substr(0, 4097)));
  // The first 14 bytes end with e9, which is shown as two bytes of UTF-8 but counts as one
  // character, so 4096 - 14 more complete the row.
  EXPECT_EQ(rows[4], inPart(singleByteLine.size(), "P4 0 30 0 caf\xc3\xa9" + singleByteLine.substr(14, 4096 - 14)));
  EXPECT_EQ(messages, (std::vector<std::string>{"4 Point(s) imported"}));
  EXPECT_EQ(ObjectNamed(document, "P2").position.y, 10.0);
}

}  // namespace
}  // namespace vesk
