/*
 * Runs text imports into a real document, with a list view in place of the dialog's window, and
 * compares the network, the messages and the lines they name. Open joins document, importer and
 * view in a fixed order: snapshot, opening snapshot, view, Initialise, FirstShow. After that a
 * test either sends commands to the importer or, for a direct import, finds the work already done.
 * The last tests wire up a view of their own that presses keys in the middle of a pass.
 */
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "ui/ScriptedUiService.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/import/ListImportView.h"
#include "vesk/import/ParFileImporter.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using Command = DataImportDialog;

// The text importer with the readers of the sections open to the test.
class OpenImporter : public TextFileImporter {
public:
  using TextFileImporter::TextFileImporter;

  // A record "from to value" of `kind`, its value read before anything is added.
  bool AddObservation(int kind, const std::string& line) {
    LineFields fields(line);
    // The 3 is the number of fields in the record: two names and a value.
    return AddObservationFromLine(kind, fields, 3, [](Observation&, LineFields& rest) {
      // The value is read only to see whether it is well formed; it is not stored in the
      // observation.
      rest.ExpectDouble(-1);
    });
  }
  void CountPointsBy(std::string keyword) { SetCountKeyword(sectionPoints, std::move(keyword)); }
  int PointsInFile() const { return CountInFile(sectionPoints); }
  // Has to be called before Open, because a direct import runs there.
  void Direct() { directMode = true; }
};

class TextImportTest : public ::testing::Test {
protected:
  // The member service is declared before services_, so it exists before the scope takes it and
  // outlives it.
  TextImportTest() : services_(service) { SetCurrentDocument(&document); }
  ~TextImportTest() override {
    // Open leaves its snapshot open so that a test can look at the document; it is closed here
    // while the document is still the current one.
    if (bracketOpen_) document.EndSnapshot(true);
    SetCurrentDocument(nullptr);
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
    // closed before an importer opens the file. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Opens the importer's dialog on the document as RunImportDialog does,
  // without a window: the lines load, or a direct import runs.
  void Open(DataImportDialog& importer) {
    document.BeginSnapshot();
    bracketOpen_ = true;
    // The id is taken from the head of the undo stack, so BeginSnapshot has to come before it.
    importer.SetOpeningSnapshot(&document, document.GetUndoStack().GetHead()->holderId);
    importer.AttachView(&view);
    importer.Initialise();
    importer.FirstShow();
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : view.messages) texts.push_back(message.text);
    return texts;
  }
  // Lines count from 0, and an entry belongs to the message at the same index in Messages().
  std::vector<int> MessageLines() const {
    std::vector<int> lines;
    for (const auto& message : view.messages) lines.push_back(message.line);
    return lines;
  }
  std::vector<std::string> Names(const ItemList& items, int mode = VeskItem::nameShort) const {
    std::vector<std::string> names;
    for (const VeskItem* item : items) names.push_back(item->GetName(mode));
    return names;
  }
  Object& ObjectNamed(const std::string& name) const {
    auto* object = dynamic_cast<Object*>(document.GetNetwork().FindByName("", name, 2));
    // The function returns a reference, so a missing name throws and fails the test instead of
    // dereferencing null.
    if (!object) throw std::runtime_error("no object " + name);
    return *object;
  }

  ui::ScriptedUiService service;
  CVeskDoc document;
  test::ListImportView view;

private:
  ui::ServiceScope services_;
  QTemporaryDir folder_;
  bool bracketOpen_ = false;
};

// Stations, then points; in each run a record that fails between two that
// fit is reported on its line, and the lines after a run's end are not
// records of it.
constexpr const char* networkFile =
    "Final results\n"                   // 0
    "S1\n"                              // 1
    "RxRyRz : 0 0 1.5707963267948966\n" // 2
    "xyz : 1 2 3\n"                     // 3
    "S2\n"                              // 4
    "Rotations : 0 0 0\n"               // 5
    "xyz : 4 5 6\n"                     // 6
    "S3\n"                              // 7
    "RxRyRz : 0 3.141592653589793 0\n"  // 8
    "xyz : 7 8 9\n"                     // 9
    "Points\n"                          // 10
    "P1 10 20 30\n"                     // 11
    "12 3 1.0 2.0 3.0\n"                // 12
    "P5 1 2 abc\n"                      // 13
    "P6 4 5 6\n"                        // 14
    "LongPointName7 7 8 9\n"            // 15
    "Number of points 10\n"             // 16
    "A B 4.5\n";                        // 17

TEST_F(TextImportTest, TheGenericPassReadsRunsOfStationsAndPoints) {
  OpenImporter importer(WriteFile("net.txt", networkFile), false);
  Open(importer);
  importer.Command(Command::commandImport);

  const Network& network = document.GetNetwork();
  // S2 is missing because its second line starts with 'Rotations' where RxRyRz is expected. The
  // run does not end there: S3 is still read.
  EXPECT_EQ(Names(network.GetStations()), (std::vector<std::string>{"S1", "S3"}));
  EXPECT_EQ(Names(network.GetPoints()), (std::vector<std::string>{"P1", "12_3", "P6", "LongPoin"}));
  // The short name is the first eight characters; the long name keeps all of them.
  EXPECT_EQ(Names(network.GetPoints(), VeskItem::nameLong)[3], "LongPointName7");
  const Object& s3 = ObjectNamed("S3");
  EXPECT_NEAR(s3.rotation.y, 200, 1e-10);
  EXPECT_EQ(s3.position.z, 9);
  EXPECT_NEAR(ObjectNamed("S1").rotation.z, 100, 1e-10);
  const Object& joined = ObjectNamed("12_3");
  EXPECT_EQ(joined.position.x, 1);
  EXPECT_EQ(joined.position.y, 2);
  EXPECT_EQ(joined.position.z, 3);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Expected text 'RxRyRz' not found.", "2 Station(s) imported",
                            "'P5 1 2 abc...' Expected 'z' value not found",
                            "'LongPointName7' is cut to the short name 'LongPoin'", "4 Point(s) imported"}));
  // A record's message names the line at fault, while the closing count of a run names the run's
  // first line: 1 for the stations, 11 for the points.
  EXPECT_EQ(MessageLines(), (std::vector<int>{5, 1, 13, 15, 11}));
  EXPECT_TRUE(view.doneEnabled);
}

TEST_F(TextImportTest, SelectAllSelectsTheLinesOfRecordsThatReadWhole) {
  OpenImporter importer(WriteFile("net.txt", networkFile), false);
  Open(importer);
  importer.Command(Command::commandSelectAll);
  EXPECT_EQ(view.SelectedLines(), (std::vector<int>{1, 2, 3, 7, 8, 9, 11, 12, 14, 15}));
  // Selecting reads the records but neither reports nor adds anything.
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(document.GetNetwork().GetAllObjects().empty());
}

// Cut to eight characters, two long names meet one short name: the later
// one takes the next free number, its prefix giving way as a cut name's
// does; it keeps its long name, and its line names both. A name given whole
// that no number fits after refuses the whole import.
TEST_F(TextImportTest, ANameTakenAlreadyIsSettledByTheConflictHandling) {
  // This point is in the document before the import, so the file's own P1 meets a name already
  // taken.
  auto existing = std::make_unique<Point>();
  existing->SetShortName("P1");
  document.GetNetwork().AddObject(std::move(existing), 1);
  const std::string numbered = "P1 1 2 3\nPillarA1 4 5 6\nPillarA12 7 8 9\nPillarNo 1 1 1\n";
  {
    // The second PillarNo fills all eight characters and was not cut, so its prefix may not be
    // shortened to make room for a digit.
    OpenImporter importer(WriteFile("points.txt", numbered + "PillarNo 2 2 2\n"), false);
    Open(importer);
    importer.Command(Command::commandImport);
    EXPECT_EQ(Names(document.GetNetwork().GetPoints()), std::vector<std::string>{"P1"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No free name with the prefix 'PillarNo' fits into 8 characters",
                                                    "Import canceled"}));
    EXPECT_EQ(MessageLines()[0], 4);
  }
  // PillarNo12 is a cut name, so its prefix may shrink to PillarN. P2's prefix agrees with it and
  // PillarA3's does not, from the seventh letter on, so the next number is 2 + 1 = 3.
  OpenImporter importer(WriteFile("points.txt", numbered + "PillarNo12 2 2 2\n"), false);
  Open(importer);
  importer.Command(Command::commandImport);
  // PillarA3: the number after the greatest of every prefix that agrees over
  // the shorter length, P2's too.
  EXPECT_EQ(Names(document.GetNetwork().GetPoints()),
            (std::vector<std::string>{"P1", "P2", "PillarA1", "PillarA3", "PillarNo", "PillarN3"}));
  EXPECT_EQ(Names(document.GetNetwork().GetPoints(), VeskItem::nameLong),
            (std::vector<std::string>{"P1", "P2", "PillarA1", "PillarA12", "PillarNo", "PillarNo12"}));
  // The messages of the refused import are gone, although both imports share the view.
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "The name 'P1' is taken: added as 'P2'",
                "'PillarA12' is cut to the short name 'PillarA1', which 'PillarA1' has: added as 'PillarA3'",
                "'PillarNo12' is cut to the short name 'PillarNo', which 'PillarNo' has: added as 'PillarN3'",
                "5 Point(s) imported"}));
  EXPECT_EQ(MessageLines(), (std::vector<int>{0, 2, 4, 0}));
}

TEST_F(TextImportTest, AnImportThatAddsNothingKeepsTheEarlierPassAndSaysWhy) {
  OpenImporter importer(WriteFile("points.txt", "P1 1 2 3\nP2 4 5 6\nP3 7 8 x\nP4 1 1 1\n"),
                        false);
  Open(importer);
  importer.Command(Command::commandImport);
  // P3 fails on its z, and the other three records are added.
  ASSERT_EQ(document.GetNetwork().GetPoints().size(), 3u);
  // Only the line that failed is selected, so the second pass has one record to try and cannot add
  // anything. The importer has to be told of a selection made through the view.
  view.SelectLine(2, true);
  importer.LinesSelectionChanged();
  importer.Command(Command::commandImport);

  // Canceling takes back the second pass alone.
  EXPECT_EQ(document.GetNetwork().GetPoints().size(), 3u);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"'P3 7 8 x...' Expected 'z' value not found",
                                                  "0 Point(s) imported", "Import canceled"}));
  EXPECT_TRUE(view.SelectedLines().empty());
  EXPECT_TRUE(view.doneEnabled) << "the first pass still stands";
}

TEST_F(TextImportTest, ObservationsJoinObjectsOfThePassOnly) {
  // Q and R are in the document before the pass, unlike S1, P1 and P2, which the pass adds.
  auto before = std::make_unique<Point>();
  before->SetShortName("Q");
  document.GetNetwork().AddObject(std::move(before), 1);
  auto other = std::make_unique<Point>();
  other->SetShortName("R");
  document.GetNetwork().AddObject(std::move(other), 1);
  OpenImporter importer(WriteFile("net.txt", "S1\nRxRyRz : 0 0 0\nxyz : 0 0 0\nP1 1 0 0\nP2 2 0 0\n"),
                        false);
  Open(importer);
  importer.Command(Command::commandImport);
  using namespace vesk_resources;

  EXPECT_TRUE(importer.AddObservation(IDS_DISTANCE, "P1 P2 1.0"));
  try {
    // Names are matched without regard to case, so p1 finds P1. The duplicate throws a
    // VeskException, not an ImportTextError, and its message gives the object's own spelling.
    importer.AddObservation(IDS_DISTANCE, "p1 P2 1.0");
    ADD_FAILURE() << "a duplicate is refused with its message";
  } catch (const VeskException& error) {
    EXPECT_STREQ(error.what(), "An observation of type 'Distance' from 'P1' to 'P2' already exists");
  }
  EXPECT_TRUE(importer.AddObservation(IDS_DISTANCE, "Q P1 1.0")) << "one end of the pass will do";
  // Both ends were there before the pass. That is no error: the result is false and nothing is
  // thrown.
  EXPECT_FALSE(importer.AddObservation(IDS_DISTANCE, "Q R 1.0"));
  try {
    importer.AddObservation(IDS_DISTANCE, "P1 X 1.0");
    ADD_FAILURE() << "an end of no object is reported";
  } catch (const ImportTextError& error) {
    EXPECT_STREQ(error.what(), "'P1 X 1.0...' No object named 'X'");
  }
  EXPECT_THROW(importer.AddObservation(IDS_DISTANCE, "P1 P2 abc"), ImportTextError);
  // The two are P1 P2 and Q P1; the duplicate, the unknown end and the malformed value left
  // nothing behind.
  EXPECT_EQ(document.GetNetwork().GetDistances().size(), 2u) << "a line that fails adds nothing";
  try {
    // p2 is the same object as P2, so the ends are compared after the names are looked up, while
    // the message quotes them as written.
    importer.AddObservation(IDS_HEIGHT, "P2 p2 1.0");
    ADD_FAILURE() << "an observation from an object to itself";
  } catch (const ImportTextError& error) {
    EXPECT_STREQ(error.what(), "observation 'P2' -> 'p2' makes no sense");
  }
  // A direction's second line fills the direction its ends have, also when
  // the line names them from the point.
  EXPECT_TRUE(importer.AddObservation(IDS_DIRECTION, "S1 P1 10"));
  // The ends are reversed here, yet the call succeeds and the number of directions stays 1.
  EXPECT_TRUE(importer.AddObservation(IDS_DIRECTION, "P1 S1 20"));
  EXPECT_EQ(document.GetNetwork().GetDirections().size(), 1u);
}

TEST_F(TextImportTest, TheDirectScanQueuesTheRecordsOfTheWholeFile) {
  const std::string path = WriteFile(
      "any.par",
      "Weighted Coordinates\n"
      "Foo\n"
      "P1 1 2 3\n"  // read ahead for the station Foo might have begun
      "S1\nRxRyRz : 0 0 0\nxyz : 1 2 3\n"
      "P1 X1 10\n"
      "S9\n"
      "P2 4 5 6\n");
  // No command is sent: for this importer, Open already runs the whole import.
  ParFileImporter importer(path, false);
  Open(importer);

  EXPECT_EQ(Names(document.GetNetwork().GetStations()), (std::vector<std::string>{"S1"}));
  // P1 is found although its line was first tried as the second row of a station Foo. P2 after S9
  // is the same case, so a line that does not continue a record must be tried again as the start
  // of another.
  EXPECT_EQ(Names(document.GetNetwork().GetPoints()), (std::vector<std::string>{"P1", "P2"}));
  // Foo, S9 and the line 'P1 X1 10' add nothing and are not reported either.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"1 Station(s) imported", "2 Point(s) imported"}));
  EXPECT_EQ(view.title, "Import: " + path);
  // A direct import does not load the file's lines into the view.
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(TextImportTest, CountLinesOnTheWayOfTheScanSetTheCountInFile) {
  OpenImporter importer(WriteFile("list.out", "number of points   12\nP1 1 2 3\n"
                                              "number of points ??\n"),
                        false);
  // The keyword and direct mode are set before Open, since the scan that uses them runs inside it.
  importer.CountPointsBy("points");
  importer.Direct();
  Open(importer);
  EXPECT_EQ(importer.PointsInFile(), 12) << "a count line without a count changes nothing";
  EXPECT_EQ(document.GetNetwork().GetPoints().size(), 1u);
}

TEST_F(TextImportTest, ReadHeaderTakesProjectTaskAndDate) {
  OpenImporter importer(WriteFile("net.out", "TOVR\n  PROJECT = Bridge North \n"
                                             "     TASK = epoch 2\n"
                                             "     DATE = Friday, March 14, 2003\n"),
                        false);
  Open(importer);
  ParameterBlock& block = *GetParameterBlock(&document);
  // A known value, so that the check below shows the header's date was really written.
  block.date = 1;
  importer.Command(Command::commandReadHeader);
  // The blanks around the value are dropped, the one before the line's end too.
  EXPECT_EQ(block.project, "Bridge North");
  EXPECT_EQ(block.task, "epoch 2");
  EXPECT_NE(block.date, 1u);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Header data read."}));

  OpenImporter undated(WriteFile("bad.out", "DATE = someday\n"), false);
  // Wired up by hand, without Open, so no second snapshot is begun on the document.
  undated.AttachView(&view);
  undated.Initialise();
  const std::uint32_t date = block.date;
  undated.Command(Command::commandReadHeader);
  // An unreadable date leaves the block's date alone, but a project the header does not give is
  // emptied.
  EXPECT_EQ(block.date, date);
  EXPECT_EQ(block.project, "");
  EXPECT_EQ(Messages().front(), "The date 'someday' of the header cannot be read; the date is unchanged.");
}

// A view that presses the abort keys when a pass reports its progress the
// third time after the view was armed with the importer.
class AbortingView : public test::ListImportView {
public:
  DataImportDialog* importer = nullptr;
  bool keep = false;

  bool ProcessPendingEvents() override {
    // While importer is null the && stops before the increment, so reports made before arming are
    // not counted. The count passes 3 only once, so the keys are pressed once.
    if (importer && ++reports_ == 3) {
      // Control, and Shift when keep is set, go down before the S, so that they are held when it
      // arrives.
      importer->KeyFilter({true, KeyMessage::control});
      if (keep) importer->KeyFilter({true, KeyMessage::shift});
      importer->KeyFilter({true, KeyMessage::upperS});
      // Shift is released in both cases, also when it was never pressed.
      importer->KeyFilter({false, KeyMessage::shift});
      importer->KeyFilter({false, KeyMessage::control});
    }
    return true;
  }

private:
  int reports_ = 0;
};

class AbortedImportTest : public TextImportTest, public ::testing::WithParamInterface<bool /* keep */> {};

TEST_P(AbortedImportTest, CtrlSTakesThePassBackAndCtrlShiftSKeepsWhatWasRead) {
  OpenImporter importer(WriteFile("points.txt", "S1\nRxRyRz : 0 0 0\nxyz : 0 0 0\n"
                                                "P1 1 2 3\nP2 4 5 6\nP3 7 8 9\nP4 1 1 1\n"),
                        false);
  AbortingView aborting;
  aborting.keep = GetParam();
  // Open is not used, because this view takes the place of the fixture's own.
  document.BeginSnapshot();
  importer.SetOpeningSnapshot(&document, document.GetUndoStack().GetHead()->holderId);
  importer.AttachView(&aborting);
  importer.Initialise();
  // Armed only after Initialise, so that the third report counted falls into the import pass.
  aborting.importer = &importer;
  importer.Command(Command::commandImport);
  std::vector<std::string> messages;
  for (const auto& message : aborting.messages) messages.push_back(message.text);

  if (GetParam()) {
    // The abort comes after P1 is read: what was complete by then stays, and P2 to P4 are not
    // added.
    EXPECT_EQ(Names(document.GetNetwork().GetAllObjects()), (std::vector<std::string>{"S1", "P1"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"1 Station(s) imported", "1 Point(s) imported"}));
  } else {
    EXPECT_TRUE(document.GetNetwork().GetAllObjects().empty());
    EXPECT_EQ(messages, (std::vector<std::string>{"Import canceled"}));
  }
  // Done is enabled only when the pass left something standing.
  EXPECT_EQ(aborting.doneEnabled, GetParam());
  // The fixture's flag was not set, so its destructor does not close this snapshot; the test has
  // to.
  document.EndSnapshot(true);
}

INSTANTIATE_TEST_SUITE_P(DiscardOrKeep, AbortedImportTest, ::testing::Bool());

}  // namespace
}  // namespace vesk
