/*
 * Checks that opening a document file either replaces the open document's model or, on bad input,
 * leaves it as it was and shows a message, and that a failed save keeps the earlier file. The
 * fixture holds one open document and remembers pointers into its model, so a refused open can be
 * told from a reload of equal content. Damaged files come from forged records written through the
 * archive, or from good bytes patched at offsets counted from marker values, which ties those
 * builders to the record layout. Every call expected to fail has its message box answer queued
 * first and its box counted afterwards.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "DocumentTesting.h"
#include "FakeAppHost.h"
#include "UndoTesting.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

using Objects = std::vector<VeskObject*>;

// Starts the message for a missing file and for failed saves. Files that can be read but hold bad
// content get a different message, which names the file.
constexpr std::string_view dataError = "Error while reading/storing data: ";

// A point whose record fails after half of it was written.
class BrokenPoint : public Point {
public:
  // The half record is in the archive before the throw, so a save that wrote straight to its
  // target would have spoiled the file by then.
  void Serialize(Archive& ar) override {
    Point::Serialize(ar);
    throw std::runtime_error("disk full");
  }
};

// An open document of one point, its frame named "Mine", current.
class OpenSaveTest : public FileTest {
protected:
  void SetUp() override {
    // The base set-up runs first; the pointers are taken last, once the document has its point and
    // frame name.
    FileTest::SetUp();
    SetCurrentDocument(&document);
    document.GetPlayGround()->project = "Mine";
    point = AddPoint(document, "Keep");
    network = &document.GetNetwork();
    frame = document.GetPlayGround();
  }

  void ExpectModelUnchanged() {
    // Compares addresses as well as content: a model rebuilt from a file with the same values
    // would still fail here. The text colour 9 is not assigned in SetUp, so it is the value the
    // document starts with.
    EXPECT_EQ(&document.GetNetwork(), network);
    EXPECT_EQ(network->GetAllObjects(), ItemList{point});
    EXPECT_EQ(network->GetPoints(), ItemList{point});
    EXPECT_EQ(document.GetPlayGround(), frame);
    EXPECT_EQ(frame->project, "Mine");
    EXPECT_EQ(document.textColour, 9u);
    EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
    EXPECT_EQ(GetCurrentDocumentOverride(), &document);
  }

  // One more message box was shown: message 2006 and the reason.
  void ExpectDataErrorShown() {
    // The count goes up as part of the check, so this must run once per expected box. A failed
    // ASSERT leaves only this helper, before back() is called on a list that may be empty.
    ASSERT_EQ(ui.messageBoxes().size(), ++shown);
    const std::string& text = ui.messageBoxes().back().text;
    EXPECT_EQ(text.substr(0, dataError.size()), dataError);
    EXPECT_GT(text.size(), dataError.size());
  }

  CVeskDoc document;
  // These three point into the document's model and do not own it. After a successful open or any
  // other replacement, ask the document again instead of using them.
  Point* point = nullptr;
  Network* network = nullptr;
  PlayGround* frame = nullptr;
  // Boxes accounted for so far in the test; each check of a failure raises it by one.
  std::size_t shown = 0;
};

// A document file whose network record holds the lists given.
Bytes DocumentWithLists(const std::vector<Objects>& lists) {
  // Frame, network and drawing are written in that order after the header. The forged network
  // stands in for a real one so that the lists can contradict each other. In the cases below, list
  // 0 holds all objects, 1 the stations, 2 the points, 4 the observations and 5 the distances.
  PlayGround playGround;
  Drawing drawing;
  Forged forgedNetwork("Network", 14, [&](Archive& ar) { WriteLists(ar, lists); });
  Archive ar;
  WriteDocumentHeader(ar);
  for (VeskObject* part : Objects{&playGround, &forgedNetwork, &drawing}) ar.WriteObject(part);
  return ar.Bytes();
}

// Where the value's bytes first stand in the file.
template <class T>
std::size_t OffsetOf(const Bytes& bytes, const T& value) {
  // Searches for the value's bytes as they lie in memory and takes the first match, so a marker
  // must not occur earlier in the file by chance. A marker that is absent throws, so that no
  // unrelated bytes get patched.
  const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
  const auto found = std::search(bytes.begin(), bytes.end(), first, first + sizeof(T));
  if (found == bytes.end()) throw std::logic_error("a marker not in the file");
  return static_cast<std::size_t>(found - bytes.begin());
}

// Overwrites in place, so the file keeps its length and later fields stay where they were. The
// type of the value decides how many bytes change and must be as wide as the field: a vertex count
// needs std::int32_t, a drawing coordinate float. The caller must pass a position with that much
// room behind it.
template <class T>
void Put(Bytes& bytes, std::size_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Values that mark the fields to forge in MarkedDocument's bytes.
constexpr double stationX = 1234.5625;
constexpr Colour stationColour = 0xABCDEF;
constexpr double distanceValue = 42.125;
// Set only on the distance back, so finding it leads to that record and not to the distance there.
constexpr std::int32_t backEpoch = 0x1234567;

// A station ZQ1, a point P1, a distance from each to the other and a
// direction, the fields to forge carrying the markers.
Bytes MarkedDocument() {
  CVeskDoc source;
  Point* point = AddPoint(source, "P1");
  auto newStation = std::make_unique<Station>();
  newStation->SetName("ZQ1", VeskItem::nameShort);
  newStation->position.x = stationX;
  newStation->labelColour = stationColour;
  // The network takes ownership; the returned pointer serves as an end for the observations that
  // follow.
  Object* station = source.GetNetwork().AddObject(std::move(newStation), 1);
  auto there = std::make_unique<Distance>(station, point);
  there->GetComponent(Measurement::kindDistance)->SetValue(distanceValue);
  source.GetNetwork().AddObservation(std::move(there), 0);
  // Runs the opposite way to the first distance, so the two are different observations until
  // WithTwoEqualDistances swaps these ends.
  auto back = std::make_unique<Distance>(point, station);
  back->epochIndex = backEpoch;
  source.GetNetwork().AddObservation(std::move(back), 0);
  source.GetNetwork().AddObservation(std::make_unique<Direction>(station, point), 0);
  return DocumentBytes(source);
}

// The state of X1 among the six that follow the position and the rotation
// (three doubles, a reference, three states each), the two names, the
// symbol style and the four ellipse blocks with their int.
Bytes WithStationState(std::int32_t state) {
  Bytes bytes = MarkedDocument();
  // One location takes 24 + 2 + 12 = 38 bytes.
  constexpr std::size_t location = 3 * sizeof(double) + 2 + 3 * sizeof(std::int32_t);
  // 76 for two locations, 18 for the names, 1 for the style, 96 for the ellipse blocks and 4 for
  // their int: the state lies 195 bytes after the start of the X coordinate.
  constexpr std::size_t statesAfterX = 2 * location + 2 * 9 + 1 + 4 * 3 * sizeof(double) + sizeof(std::int32_t);
  Put(bytes, OffsetOf(bytes, stationX) + statesAfterX, state);
  return bytes;
}

Bytes WithPresentFlag(std::int32_t flag) {
  Bytes bytes = MarkedDocument();
  // The flag is the int directly behind the label colour.
  Put(bytes, OffsetOf(bytes, stationColour) + sizeof(Colour), flag);
  return bytes;
}

// A document of one LINE whose vertex count, or first X, is `value`.
template <class T>
Bytes WithLineField(std::size_t afterName, const T& value) {
  CVeskDoc source;
  auto line = std::make_unique<DxfElement>(dxfLine);
  line->StoreVertex(1);
  source.GetDrawing().AddElement(std::move(line), true);
  Bytes bytes = DocumentBytes(source);
  const std::string text(bytes.begin(), bytes.end());
  // The name field takes shortNameWidth + 1 bytes from its first letter. Behind it, afterName 0
  // reaches the four-byte vertex count and 4 reaches the first X.
  Put(bytes, text.find("LINE_0") + DxfElement::shortNameWidth + 1 + afterName, value);
  return bytes;
}

Bytes WithEmptyStationName() {
  Bytes bytes = MarkedDocument();
  const std::string text(bytes.begin(), bytes.end());
  // A zero in place of the Z ends the name before its first character, while the field keeps its
  // width.
  bytes[text.find("ZQ1")] = 0;
  return bytes;
}

// The distance's one component: kind, "no own model", then the value.
Bytes WithDistanceKind(std::int32_t kind) {
  Bytes bytes = MarkedDocument();
  // The kind stands 8 bytes before the value, with the four-byte model mark between them.
  Put(bytes, OffsetOf(bytes, distanceValue) - 2 * sizeof(std::int32_t), kind);
  return bytes;
}

// The distance back turned into a second distance from the station: its
// ends' two back references swapped (they stand before the parallel number
// and the two marks).
Bytes WithTwoEqualDistances() {
  Bytes bytes = MarkedDocument();
  // Three ints and two references of two bytes each make 16 bytes back from the epoch, which is
  // where the first end's reference starts.
  const std::size_t from = OffsetOf(bytes, backEpoch) - 3 * sizeof(std::int32_t) - 2 * sizeof(std::uint16_t);
  // Exchanges the two bytes of one reference with the two of the next, so point to station becomes
  // station to point and nothing else in the record changes.
  std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(from + 2),
                   bytes.begin() + static_cast<std::ptrdiff_t>(from + 2));
  return bytes;
}

// The frame's class record: schema word, name length, "PlayGround".
Bytes WithFrameSchema(std::uint16_t schema) {
  Bytes bytes = MarkedDocument();
  const std::string text(bytes.begin(), bytes.end());
  // Two words of two bytes precede the name, so the schema is 4 bytes before its first letter.
  Put(bytes, text.find("PlayGround") - 2 * sizeof(std::uint16_t), schema);
  return bytes;
}

TEST_F(OpenSaveTest, TheOpenDocumentIsReplacedByAGoodFile) {
  CVeskDoc other;
  AddPoint(other, "Other");
  other.GetPlayGround()->project = "Theirs";
  const fs::path file = File("other.vsk");
  ASSERT_TRUE(SaveDocumentFile(other, file.string()));
  // Makes the fixture's document current again after the other one was built and saved, so the
  // last check compares with a known start.
  SetCurrentDocument(&document);

  ASSERT_TRUE(OpenDocumentFile(document, file.string()));
  EXPECT_TRUE(ui.messageBoxes().empty());
  EXPECT_EQ(document.GetPlayGround()->project, "Theirs");
  ASSERT_EQ(document.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(document.GetNetwork().GetPoints()[0]->name, "Other");
  EXPECT_EQ(GetCurrentDocumentOverride(), &document);
}

// Repainting the bar for each of a large file's items would slow the open down.
TEST_F(OpenSaveTest, ReadingAFileMovesTheProgressBarOncePerPercent) {
  CVeskDoc other;
  for (int i = 0; i < 400; ++i) AddPoint(other, "P" + std::to_string(i));
  const fs::path file = File("many.vsk");
  // Created after the points are added, so that what it records comes from the save and the open
  // alone.
  FakeAppHost host;
  ASSERT_TRUE(SaveDocumentFile(other, file.string()));
  EXPECT_TRUE(host.progress.empty());

  ASSERT_TRUE(OpenDocumentFile(document, file.string()));
  // Whole percents from 0 to 100 allow at most 101 moves. With 400 points there are about four per
  // percent, so a move for each item would break the upper bound.
  ASSERT_GT(host.progress.size(), 50u);
  EXPECT_LE(host.progress.size(), 101u);
  for (std::size_t i = 1; i < host.progress.size(); ++i)
    EXPECT_GT(host.progress[i], host.progress[i - 1]) << i;
  EXPECT_GE(host.progress.front(), 0.0);
  EXPECT_LE(host.progress.back(), 100.0);
  EXPECT_GE(host.progress.back(), 95.0);
}

// The history of the model that was replaced names items that are gone, and
// calculations here need the document's own calculation object.
TEST_F(OpenSaveTest, AnOpenedFileStartsWithoutHistoryAndCalculates) {
  CalculationDouble calculations;
  const fs::path file = File("saved.vsk");
  ASSERT_TRUE(SaveDocumentFile(document, file.string()));
  // After these two edits the model holds "Later" and no longer "Keep", the reverse of the file,
  // so the content after the open shows which of the two is there.
  AddPoint(document, "Later");
  network->RemoveObject(point);
  ASSERT_TRUE(document.CanUndo());
  document.SetModifiedFlag(true);

  ASSERT_TRUE(OpenDocumentFile(document, file.string()));
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.CanRedo());
  EXPECT_FALSE(document.IsModified());
  // With the history gone this must do nothing; the single point "Keep" below shows that no old
  // edit was played back.
  document.OnEditUndo();
  ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 1u);
  EXPECT_EQ(document.GetNetwork().GetAllObjects()[0]->name, "Keep");

  *CVeskDoc::GetThreadedCalculation() = 0;
  // The test makes no PrepareCalculation call, so the open itself must have left the document able
  // to calculate. The flag around this call is shared, hence its return to 1 before the results
  // are checked.
  const int calculated = document.CalculateDocument(false);
  *CVeskDoc::GetThreadedCalculation() = 1;
  EXPECT_EQ(calculated, 1);
  EXPECT_EQ(calculations.script.runs, 1);
}

TEST_F(OpenSaveTest, BadFilesAreRefusedAsNoDocumentByNameAndChangeNothing) {
  Station station;
  Point listed;
  Point outside;
  // Its second end is in none of the lists written below, while the loop has the same point at
  // both ends.
  Distance distance(&station, &outside);
  Distance loop(&listed, &listed);
  CVeskDoc good;
  AddPoint(good, "Good");
  const Bytes goodBytes = DocumentBytes(good);
  Bytes unknownClass = goodBytes;
  const std::string text(goodBytes.begin(), goodBytes.end());
  // Turns "Network" into "Netxork": the length stays right and only the class name is unknown.
  unknownClass[text.find("Network") + 3] = 'x';
  // A direction-distance without the parts it binds.
  Forged unbound("DirectionDistance", 14, [&](Archive& ar) {
    // The two ends, then the parallel number, two marks and the epoch: the same order
    // WithTwoEqualDistances counts back through.
    ar.WriteObject(&station);
    ar.WriteObject(&listed);
    ar.WriteDword(0);
    for (const std::int32_t value : {-1, -1, 0}) ar.WriteInt(value);
    ar.WriteDword(VeskItem::flagShown);
    ar.WriteString("");
    ar.WriteObject(nullptr);
    ar.WriteObject(nullptr);
  });

  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason = "";
  };
  // The font name case uses the archive's growing length prefix: 0xFF says a word follows, 0xFFFF
  // says a double word follows, and 00 00 00 80, low byte first, is 2^31. Schemas 0 and 15 lie
  // outside the accepted range on either side, and schema 1 is accepted as a number but makes the
  // reader take the current fields wrongly.
  const Case cases[] = {
      {"a point in the stations list",
       DocumentWithLists({{&listed}, {&listed}, {}, {}, {}, {}, {}, {}, {}, {}})},
      {"an object listed twice",
       DocumentWithLists({{&listed, &listed}, {}, {&listed}, {}, {}, {}, {}, {}, {}, {}})},
      {"a point missing from the points list",
       DocumentWithLists({{&listed}, {}, {}, {}, {}, {}, {}, {}, {}, {}})},
      {"an observation ending outside the network",
       DocumentWithLists({{&station}, {&station}, {}, {}, {&distance}, {&distance}, {}, {}, {}, {}})},
      {"an observation among the objects",
       DocumentWithLists({{&distance}, {}, {}, {}, {}, {}, {}, {}, {}, {}})},
      {"an observation from an object to itself",
       DocumentWithLists({{&listed}, {}, {&listed}, {}, {&loop}, {&loop}, {}, {}, {}, {}})},
      {"an unknown class", unknownClass},
      {"a cut file", Slice(goodBytes, 0, goodBytes.size() - 3)},
      {"an empty file", {}},
      {"a font name of 2^31 characters",
       Concat({Bytes(28, 0), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}}), "longer than a document holds"},
      {"data after the drawing", Concat({goodBytes, Bytes(4, 0)}), "after the end"},
      {"the document twice", Concat({goodBytes, goodBytes}), "after the end"},
      {"a frame of schema 0", WithFrameSchema(0), "of no version"},
      {"a current file under the frame schema 1", WithFrameSchema(1), "zoom factor is 0"},
      {"a frame of schema 15", WithFrameSchema(15), "newer version"},
      {"a state 7", WithStationState(7), "unknown state"},
      {"a state -3", WithStationState(-3), "unknown state"},
      {"a state 193", WithStationState(193), "unknown state"},
      {"a present flag 1234567", WithPresentFlag(1234567), "present flag"},
      {"an empty short name", WithEmptyStationName(), "without a short name"},
      {"a distance whose component is a horizontal angle", WithDistanceKind(2), "cannot hold"},
      {"two equal distances", WithTwoEqualDistances(), "already exists"},
      {"a drawing element with more vertices than stored", WithLineField(0, std::int32_t{1000}), "more vertices"},
      {"a drawing element with a negative vertex count", WithLineField(0, std::int32_t{-1}), "more vertices"},
      {"a drawing element at no number", WithLineField(4, std::numeric_limits<float>::infinity()),
       "not finite"},
      {"a direction-distance without its parts",
       DocumentWithLists({{&station, &listed}, {&station}, {&listed}, {}, {&unbound}, {}, {}, {}, {}, {}}),
       "cannot hold"},
  };
  // All cases share one document and one file name. That works because a refused open must change
  // nothing, which is checked after each case before the next begins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File("bad.vsk");
    WriteFile(file, c.bytes);
    ui.expectMessageBox(IDOK);
    EXPECT_FALSE(OpenDocumentFile(document, file.string()));
    ExpectModelUnchanged();
    ASSERT_EQ(ui.messageBoxes().size(), ++shown);
    // The start of the message must match exactly, path included; the reason may stand anywhere in
    // it.
    const std::string named = "'" + file.string() + "' is not a Vesk document or is damaged: ";
    EXPECT_EQ(ui.messageBoxes().back().text.substr(0, named.size()), named);
    EXPECT_NE(ui.messageBoxes().back().text.find(c.reason), std::string::npos) << ui.messageBoxes().back().text;
  }
  // A file that cannot be opened at all is no damaged document, so the other message is due.
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(OpenDocumentFile(document, File("missing.vsk").string()));
  ExpectDataErrorShown();
}

TEST_F(OpenSaveTest, AFailedSaveLeavesThePreviousFileAndTheModel) {
  const fs::path file = File("doc.vsk");
  ASSERT_TRUE(SaveDocumentFile(document, file.string()));
  const Bytes saved = ReadFile(file);

  // Added after the good save, so the file on disk holds a complete earlier state to compare with.
  auto broken = std::make_unique<BrokenPoint>();
  broken->SetName("Broken", VeskItem::nameShort);
  Object* added = network->AddObject(std::move(broken), 0);
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(SaveDocumentFile(document, file.string()));
  ExpectDataErrorShown();
  EXPECT_NE(ui.messageBoxes().back().text.find("disk full"), std::string::npos);
  EXPECT_EQ(ReadFile(file), saved);
  // Only the document itself may remain in the folder, with no partly written file beside it.
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_EQ(network->GetAllObjects(), (ItemList{point, added}));
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);

  // Without the broken point the model can be written again, so the next failure can come only
  // from the folder that does not exist.
  network->RemoveObject(added);
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(SaveDocumentFile(document, (folder / "missing" / "doc.vsk").string()));
  ExpectDataErrorShown();
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// What the reader would refuse is never written: the save fails as any
// failed save does.
TEST_F(OpenSaveTest, AModelTheReaderWouldRefuseIsNotSaved) {
  const fs::path file = File("doc.vsk");
  ASSERT_TRUE(SaveDocumentFile(document, file.string()));
  const Bytes saved = ReadFile(file);
  Object* station = network->AddObject(std::make_unique<Station>(), 0);
  Observation* distance = network->AddObservation(std::make_unique<Distance>(station, point), 0);
  Observation* direction = network->AddObservation(std::make_unique<Direction>(station, point), 0);
  // Mixes the components of two kinds of observation, leaving one with a component its type does
  // not allow. The expected reason is the wording the reader gives for such a record.
  distance->MoveComponents(*direction, 0);

  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(SaveDocumentFile(document, file.string()));
  ExpectDataErrorShown();
  EXPECT_NE(ui.messageBoxes().back().text.find("cannot hold"), std::string::npos);
  EXPECT_EQ(ReadFile(file), saved);
  EXPECT_EQ(FileCount(), 1u);
}

// The views of a document whose model is replaced select nothing of what
// went: the calculation after it holds their selection by ids.
TEST_F(OpenSaveTest, ReplacingTheModelForgetsWhatTheViewsSelected) {
  CalculationDouble calculations;
  FakePlanView view(document);
  // Done once, before the first replacement; the calculation must still return 1 after each of
  // them.
  document.PrepareCalculation();
  *CVeskDoc::GetThreadedCalculation() = 0;
  const fs::path file = File("other.vsk");
  ASSERT_TRUE(SaveDocumentFile(document, file.string()));
  struct Case {
    const char* name;
    std::function<void()> replace;
  };
  const Case cases[] = {
      {"opening a file", [&] { EXPECT_TRUE(OpenDocumentFile(document, file.string())); }},
      {"replacing the model",
       [&] {
         // The document takes ownership of all three parts, and the new network and drawing are
         // created for this same document.
         document.ReplaceModel(std::make_unique<PlayGround>(GlobalDefaultParameterBlock()),
                               std::make_unique<Network>(&document), std::make_unique<Drawing>(&document));
       }},
      {"deleting the contents", [&] { document.DeleteContents(); }},
      {"reading a network", [&] { document.ReadNetwork(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The point is added anew in each round, because the one from the round before went with its
    // model.
    view.selection = {AddPoint(document, "Sel")};
    c.replace();
    // Checked before calculating, so that the replacement itself must have cleared the selection.
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(document.CalculateDocument(false), 1);
  }
  *CVeskDoc::GetThreadedCalculation() = 1;
}

}  // namespace
}  // namespace vesk::test
