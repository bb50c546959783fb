/*
 * Pins the layout of document, snapshot and parameter files and checks that what is read back
 * equals what was written. The fixtures build one document with a single point, whose bytes can be
 * counted by hand, and one with many classes and unusual values. Comparing the bytes of a document
 * that was read with the bytes it came from covers the round trip as a whole. Snapshots also carry
 * object ids, which must name the new objects once the read has succeeded and the old ones if it
 * failed. Current document and id registry are shared by the whole program, so several tests set
 * the first on purpose and check both.
 */
#include <functional>
#include <string>

#include "DocumentTesting.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The offsets below build on each other: a change in the size of one record moves every slice
// after it.
constexpr std::size_t headerSize = 38;
constexpr std::size_t blockSize = 645;
// The 16 bytes are the FF FF tag, two words for schema and name length, and the ten letters of
// PlayGround. The frame thus ends at 38 + 16 + 645 = 699.
constexpr std::size_t frameEnd = headerSize + 16 + blockSize;  // reference, class record, block
// By the same count Network takes 13 bytes and Point 11, with the object count of 2 between them,
// so the point's data starts at 725.
constexpr std::size_t pointStart = frameEnd + 13 + 2 + 11;     // network class, count, point class
// Includes the name Point1 at its end, so a longer name would change the size.
constexpr std::size_t pointSize = 359;

// What stands in front of an object whose class occurs for the first time in the archive; later
// objects of the class carry a short reference instead.
Bytes NewClass(const std::string& name) { return Concat({{0xFF, 0xFF}, ClassRecord(name)}); }

// A new document whose network holds one default point named Point1, block
// date 0.
class OnePointTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    // A constant date keeps the block's bytes the same from run to run.
    document.GetPlayGround()->date = 0;
    point = AddPoint(document, "Point1");
  }

  CVeskDoc document;
  // Owned by the document's network. It dangles once a read has replaced that network.
  Point* point = nullptr;
};

TEST_F(OnePointTest, TheDocumentFileHoldsHeaderFrameNetworkAndDrawingInStoredOrder) {
  const Bytes bytes = DocumentBytes(document);
  // 38 header, 661 frame, 26 up to the point, 359 point and 35 for what follows it.
  ASSERT_EQ(bytes.size(), 1119u);

  EXPECT_EQ(Slice(bytes, 0, 4), (Bytes{0xF8, 0xFF, 0xFF, 0xFF}));
  // These ten bytes end the header: a length byte, the five letters and a dword make 10, and 28 +
  // 10 = 38.
  EXPECT_EQ(Slice(bytes, 28, 10), Concat({{5}, TextBytes("Arial"), {9, 0, 0, 0}}));
  EXPECT_EQ(Slice(bytes, headerSize, 16), NewClass("PlayGround"));
  Archive block;
  static_cast<ParameterBlock&>(*document.GetPlayGround()).Serialize(block);
  // The expected bytes come from the block serialized alone, so the check is about its place in
  // the file and not about its single fields.
  EXPECT_EQ(Slice(bytes, headerSize + 16, blockSize), block.Bytes());
  EXPECT_EQ(Slice(bytes, frameEnd, pointStart - frameEnd),
            Concat({NewClass("Network"), {1, 0}, NewClass("Point")}));
  EXPECT_EQ(Slice(bytes, pointStart + 348, 11), Concat({{3, 0, 0, 0, 6}, TextBytes("Point1")}));
  // After the point come a count of 0, a count of 1 and the reference 6, then seven zero words.
  // Index 6 is the point: the classes and objects of frame, network and point took 1 to 6 in turn.
  // The drawing follows with its class record and a count of 0.
  EXPECT_EQ(Slice(bytes, pointStart + pointSize, bytes.size()),
            Concat({{0, 0, 1, 0, 6, 0}, Bytes(14, 0), NewClass("Drawing"), {0, 0}}));

  // Read back, every record sees version 14: writing again gives the same bytes.
  CVeskDoc read;
  ReadDocument(read, bytes);
  ASSERT_EQ(read.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(read.GetNetwork().GetPoints()[0]->GetName(VeskItem::nameLong), "Point1");
  // Both lists hold the same pointer, because the second mention of the point in the file is a
  // back reference to the first.
  EXPECT_EQ(read.GetNetwork().GetAllObjects(), read.GetNetwork().GetPoints());
  EXPECT_EQ(read.textFont, document.textFont);
  EXPECT_EQ(DocumentBytes(read), bytes);
}

TEST_F(OnePointTest, TheSnapshotCarriesObjectIdsAndRegistersThemWhenRead) {
  // Asking gives the point its id. The frame has not been asked yet, which is why the first
  // snapshot below stores 0 for it.
  const std::uint32_t pointId = point->GetObjectId();
  const fs::path file = File("snapshot");
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  const Bytes snapshot = ReadFile(file);
  // The document's 1119 bytes without the 38 of the header, plus a version dword and one id of
  // four bytes each for frame and point: 1081 + 12 = 1093.
  ASSERT_EQ(snapshot.size(), 1093u);

  const Bytes documentBytes = DocumentBytes(document);
  const std::size_t frameRecord = 16 + blockSize;
  const std::size_t networkHead = pointStart - frameEnd;
  const Bytes id{static_cast<std::uint8_t>(pointId), static_cast<std::uint8_t>(pointId >> 8),
                 static_cast<std::uint8_t>(pointId >> 16), static_cast<std::uint8_t>(pointId >> 24)};
  EXPECT_EQ(snapshot, Concat({{14, 0, 0, 0},
                              Slice(documentBytes, headerSize, frameRecord),
                              {0, 0, 0, 0},  // the frame has no id
                              Slice(documentBytes, frameEnd, networkHead + pointSize),
                              id,
                              Slice(documentBytes, pointStart + pointSize, documentBytes.size())}));

  // A settings change recorded before the snapshot names the frame by id.
  const std::uint32_t frameId = document.GetPlayGround()->GetObjectId();
  // Written again because the first snapshot was taken before the frame had an id and so could not
  // restore one.
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  // The added point and the changed project exist only after the snapshot, so reading it has to
  // take both away.
  AddPoint(document, "Later");
  document.GetPlayGround()->project = "Changed";
  const PlayGround* oldFrame = document.GetPlayGround();
  ASSERT_TRUE(ReadSnapshotFile(document, file.string()));
  ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 1u);
  VeskItem* readPoint = document.GetNetwork().GetAllObjects()[0];
  // `point` has been deleted by now and is only compared, never followed. The addresses differ
  // because the new objects are read while the old ones still exist.
  EXPECT_NE(readPoint, point);
  EXPECT_EQ(readPoint->CurrentObjectId(), pointId);
  // The old objects were deleted without dropping the new ones' ids.
  EXPECT_EQ(ObjectIdRegistry::Lookup(pointId), readPoint);
  EXPECT_EQ(ObjectIdRegistry::Lookup(frameId), document.GetPlayGround());
  EXPECT_NE(document.GetPlayGround(), oldFrame);
  EXPECT_EQ(document.GetPlayGround()->project, "");
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
}

TEST_F(OnePointTest, AFailedSnapshotReadLeavesModelAndIdsAsTheyWere) {
  const std::uint32_t pointId = point->GetObjectId();
  const fs::path file = File("snapshot");
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  // The point and its id are read, the lists after it are cut off.
  const Bytes whole = ReadFile(file);
  // The file ends with the drawing, a class record of 13 bytes and a count of 2. Cutting 10 bytes
  // lets frame and network be read whole and breaks off inside that class record.
  WriteFile(file, Slice(whole, 0, whole.size() - 10));

  // The addresses are kept because the test is about identity: an equal copy of network or frame
  // would not do.
  Network* network = &document.GetNetwork();
  PlayGround* frame = document.GetPlayGround();
  EXPECT_FALSE(ReadSnapshotFile(document, file.string()));
  EXPECT_NE(TraceText().find("problem in DeserializeObjectFromFile"), std::string::npos);
  EXPECT_EQ(&document.GetNetwork(), network);
  EXPECT_EQ(document.GetPlayGround(), frame);
  EXPECT_EQ(network->GetAllObjects(), ItemList{point});
  // The copy of the point that was read before the error carried the same id. Once it is
  // discarded, the id has to name the old point again.
  EXPECT_EQ(ObjectIdRegistry::Lookup(pointId), point);
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
}

TEST_F(OnePointTest, TheNetworkAndTheDrawingAreReadAloneOrMadeEmpty) {
  Archive out;
  out.WriteObject(&document.GetNetwork());
  out.WriteObject(&document.GetDrawing());
  SetCurrentDocument(&document);
  // Null means an empty network. The old one goes with its objects, so `point` must not be used
  // from here on.
  document.ReadNetwork(nullptr);
  EXPECT_TRUE(document.GetNetwork().GetAllObjects().empty());
  Archive in(out.Bytes(), ModelClassCatalog());
  // Network and drawing share one archive and its index table, so they must be read in the order
  // in which they were written.
  document.ReadNetwork(&in);
  document.ReadDrawing(&in);
  ASSERT_EQ(document.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(document.GetNetwork().GetPoints()[0]->name, "Point1");
  EXPECT_EQ(document.GetNetwork().GetDocument(), &document);

  // A failed read keeps the present network.
  Network* present = &document.GetNetwork();
  // 13 bytes of class record and 2 of count leave 5 for the point's class record, so the read
  // fails after the network has been started.
  const Bytes cutBytes = Slice(out.Bytes(), 0, 20);
  Archive cut(cutBytes, ModelClassCatalog());
  EXPECT_THROW(document.ReadNetwork(&cut), ArchiveError);
  EXPECT_EQ(&document.GetNetwork(), present);
}

TEST_F(OnePointTest, AFailedSnapshotWriteKeepsTheOldFile) {
  const fs::path file = File("snapshot");
  WriteFile(file, {1, 2, 3});
  // The folder does not exist, so the file cannot even be opened.
  EXPECT_FALSE(WriteSnapshotFile(document, (folder / "missing" / "snapshot").string()));
  EXPECT_NE(TraceText().find("problem in SerializeObjectToFile"), std::string::npos);

  // A model that cannot be written: a position owned by a frame.
  point->position.SetOwner(document.GetPlayGround());
  EXPECT_FALSE(WriteSnapshotFile(document, file.string()));
  // The write failed on the model itself, yet the former content is whole: the target is replaced
  // only by a complete snapshot.
  EXPECT_EQ(ReadFile(file), (Bytes{1, 2, 3}));
  // No half-written helper file stays behind in the folder either.
  EXPECT_EQ(FileCount(), 1u);
}

// A network of every class with values off their defaults.
class RichDocumentTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    // Made current before anything is added, so that the model work below runs on this document.
    SetCurrentDocument(&document);
    Network& network = document.GetNetwork();
    auto newStation = std::make_unique<Station>();
    newStation->SetName("S1", VeskItem::nameShort | VeskItem::nameLong);
    newStation->rotation.SetXYZ(10, 20, 30);
    newStation->rotation.state[2] = Location::stateFixed;
    newStation->reserved[1] = 7.5;
    newStation->ellipses.sx[1] = 0.125;
    newStation->ellipses.reserved = 11;
    newStation->labelFont.faceName = "Courier New";
    // The network takes ownership; the fixture keeps a plain pointer to use as an end of the
    // observations below.
    station = static_cast<Station*>(network.AddObject(std::move(newStation), 0));
    point = AddPoint(document, "P1");
    point->position.SetXYZ(100, 200, 3);
    point->componentPresent[2] = 0;
    auto newBar = std::make_unique<ScaleBar>();
    newBar->length = 2.5;
    newBar->verticalAngle = 9;
    bar = static_cast<ScaleBar*>(network.AddObject(std::move(newBar), 0));
    auto direction = std::make_unique<Direction>(station, point);
    direction->GetComponent(Measurement::kindHorizontalAngle)->SetValue(123.5);
    network.AddObservation(std::move(direction), 0);
    auto distance = std::make_unique<Distance>(station, point);
    // A value set by hand with no import model beside it, the counterpart to the height difference
    // below.
    distance->GetComponent(Measurement::kindDistance)->SetStdDevValue(0.005, false);
    network.AddObservation(std::move(distance), 0);
    auto height = std::make_unique<HeightDifference>(point, station);
    height->GetComponent(Measurement::kindHeightDifference)
        ->SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.003)), false);
    // Puts the import model in force, so that the file has to keep both the model and the fact
    // that it is used.
    height->GetComponent(Measurement::kindHeightDifference)->RestoreImportModel();
    network.AddObservation(std::move(height), 0);
    network.AddObservation(std::make_unique<Triplet>(station, bar), 0);
    auto relation = std::make_unique<Relation>(station, point);
    relation->relativeEllipse.major[2] = 0.75;
    network.AddObservation(std::move(relation), 0);
    document.textColour = Rgb(1, 2, 3);
    auto line = std::make_unique<DxfElement>(dxfLine);
    line->position.SetXYZ(1.5, -2.25, 3);
    // Copies the current position into vertex 1 and leaves vertex 0 at the origin. The coordinates
    // are exact as floats, so they can be compared for equality after reading.
    line->StoreVertex(1);
    line->SetName("a line of the drawing", VeskItem::nameLong);
    document.GetDrawing().AddElement(std::move(line));
    // Left without a name, so that reading also covers an element that shows a generated one,
    // ARC_1.
    document.GetDrawing().AddElement(std::make_unique<DxfElement>(dxfArc));
  }

  CVeskDoc document;
  Station* station = nullptr;
  Point* point = nullptr;
  ScaleBar* bar = nullptr;
};

TEST_F(RichDocumentTest, EveryClassAndFieldSurvivesTheDocumentFile) {
  const Bytes bytes = DocumentBytes(document);
  CVeskDoc read;
  ReadDocument(read, bytes);
  // Equal bytes cover every stored field at once, but a field that is neither written nor read
  // would go unnoticed. The single checks below are there for that.
  EXPECT_EQ(DocumentBytes(read), bytes);

  const Network& network = read.GetNetwork();
  ASSERT_EQ(network.GetStations().size(), 1u);
  const auto& readStation = static_cast<const Station&>(*network.GetStations()[0]);
  EXPECT_EQ(readStation.rotation.z, 30);
  EXPECT_EQ(readStation.rotation.state[2], Location::stateFixed);
  EXPECT_EQ(readStation.reserved[1], 7.5);
  EXPECT_EQ(readStation.ellipses.sx[1], 0.125);
  EXPECT_EQ(readStation.ellipses.reserved, 11);
  EXPECT_EQ(readStation.labelFont.faceName, "Courier New");
  EXPECT_EQ(static_cast<const Object&>(*network.GetPoints()[0]).componentPresent[2], 0);
  EXPECT_EQ(static_cast<const ScaleBar&>(*network.GetScaleBars()[0]).length, 2.5);
  ASSERT_EQ(network.GetRelations().size(), 1u);
  EXPECT_EQ(static_cast<const Relation&>(*network.GetRelations()[0]).relativeEllipse.major[2], 0.75);
  ASSERT_EQ(network.GetDistances().size(), 1u);
  const auto* distance = static_cast<const Observation*>(network.GetDistances()[0]);
  // The ends must point into the network that was read, not to the station of the original
  // document.
  EXPECT_EQ(distance->GetSource(), &readStation);
  const auto* original = static_cast<const Observation*>(document.GetNetwork().GetDistances()[0]);
  // Were the number zero, the comparison after it would also pass for a field that is never
  // stored.
  EXPECT_NE(original->parallelNumber, 0u);
  EXPECT_EQ(distance->parallelNumber, original->parallelNumber);
  const Measurement* distanceComponent = distance->GetComponent(Measurement::kindDistance);
  EXPECT_TRUE(distanceComponent->IsManual());
  EXPECT_FALSE(distanceComponent->HasImportModel());
  EXPECT_EQ(distanceComponent->GetStdDev(nullptr, &read), 0.005);
  const Measurement* heightComponent =
      static_cast<const Observation*>(network.GetHeightDifferences()[0])
          ->GetComponent(Measurement::kindHeightDifference);
  EXPECT_TRUE(heightComponent->UsesImportModel());
  EXPECT_EQ(heightComponent->GetStdDev(nullptr, &read), 0.003);
  EXPECT_EQ(read.textColour, Rgb(1, 2, 3));
  const ItemList& elements = read.GetDrawing().GetElements();
  ASSERT_EQ(elements.size(), 2u);
  const auto& line = static_cast<const DxfElement&>(*elements[0]);
  EXPECT_EQ(line.GetVertices(), (std::vector<DxfVertex>{{0, 0, 0}, {1.5F, -2.25F, 3}}));
  EXPECT_EQ(line.GetName(VeskItem::nameLong), "a line of the drawing");
  EXPECT_EQ(elements[1]->GetShortName(), "ARC_1");
}

// Code 0 stands for no import model, 1 for one in force and 2 for one kept beside a manual value.
// Default and manual model share code 0, so the code alone does not tell them apart.
TEST(MeasurementRecord, TheImportCodeTellsWhichModelIsInForce) {
  struct Case {
    const char* name;
    std::function<void(Measurement&)> set;
    int importCode;
    bool manual;
    bool usesImport;
  };
  const auto importModel = [](Measurement& m) {
    m.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.007)), false);
    m.RestoreImportModel();
  };
  const Case cases[] = {
      {"default model", [](Measurement&) {}, 0, false, false},
      {"manual without import model", [](Measurement& m) { m.SetStdDevValue(0.005, false); }, 0,
       true, false},
      {"import model in force", importModel, 1, false, true},
      {"manual beside an import model",
       [&](Measurement& m) {
         // The order matters: the manual value set afterwards takes over, while the import model
         // stays stored and gives code 2 instead of 1.
         importModel(m);
         m.SetStdDevValue(0.009, false);
       },
       2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Measurement written(Measurement::kindDistance);
    written.SetValue(42.5);
    c.set(written);
    Archive out;
    written.Serialize(out);
    const Bytes bytes = out.Bytes();
    // A model of 52 bytes is stored only when the default is not used, so the code stands at 8 + 8
    // = 16 for the default and at 8 + 52 + 8 = 68 otherwise.
    const std::size_t codeOffset = 8 + (written.UsesDefaultModel() ? 0 : 52) + 8;
    EXPECT_EQ(Slice(bytes, codeOffset, 4), (Bytes{static_cast<std::uint8_t>(c.importCode), 0, 0, 0}));

    Archive in(bytes, ModelClassCatalog());
    // Starts with another kind on purpose: the right one can then only have come from the archive.
    Measurement read(Measurement::kindHeightDifference);
    read.Serialize(in);
    // A reader that misjudged whether the optional model is present would stop too early or run
    // past the end.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(read.kind, Measurement::kindDistance);
    EXPECT_EQ(read.GetValue(), 42.5);
    EXPECT_EQ(read.IsManual(), c.manual);
    EXPECT_EQ(read.UsesImportModel(), c.usesImport);
    EXPECT_EQ(read.HasImportModel(), written.HasImportModel());
    EXPECT_EQ(read.GetStdDev(nullptr, nullptr), written.GetStdDev(nullptr, nullptr));
  }
}

// A station S1 and a point P1 joined by a direction-distance, as files of
// old versions hold them; writing the network turns it into a triplet.
void AddDirectionDistance(CVeskDoc& document) {
  Point* target = AddPoint(document, "P1");
  auto newStation = std::make_unique<Station>();
  newStation->SetName("S1", VeskItem::nameShort);
  auto* from = static_cast<Station*>(document.GetNetwork().AddObject(std::move(newStation), 0));
  // Direction and distance are not added to the network themselves; they become parts owned by the
  // combined observation. Each gets one value, by which the triplet can later be recognised.
  auto direction = std::make_unique<Direction>(from, target);
  direction->GetComponent(Measurement::kindVerticalAngle)->SetValue(99.5);
  auto distance = std::make_unique<Distance>(from, target);
  distance->GetComponent(Measurement::kindDistance)->SetValue(12.25);
  document.GetNetwork().AddObservation(
      std::make_unique<DirectionDistance>(std::move(direction), std::move(distance)), 0);
}

TEST_F(FileTest, AStoredDirectionDistanceLoadsAsATriplet) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  AddDirectionDistance(document);
  const Bytes bytes = DocumentBytes(document);
  const std::string text(bytes.begin(), bytes.end());
  // The old class name is still in the bytes, so it is the reading that makes the triplet.
  ASSERT_NE(text.find("DirectionDistance"), std::string::npos);

  CVeskDoc read;
  ReadDocument(read, bytes);
  const Network& network = read.GetNetwork();
  // One observation in all: the two parts turn into components of the triplet and do not appear as
  // entries of their own.
  ASSERT_EQ(network.GetAllObservations().size(), 1u);
  ASSERT_EQ(network.GetTriplets(), network.GetAllObservations());
  EXPECT_TRUE(network.GetDirections().empty());
  EXPECT_TRUE(network.GetDistances().empty());
  const auto* triplet = static_cast<const Observation*>(network.GetTriplets()[0]);
  EXPECT_EQ(triplet->GetSource(), network.GetStations()[0]);
  EXPECT_EQ(triplet->GetComponent(Measurement::kindVerticalAngle)->GetValue(), 99.5);
  EXPECT_EQ(triplet->GetComponent(Measurement::kindDistance)->GetValue(), 12.25);
}

// Read while another document is current and editing, the network belongs
// to its reader, and turning its direction-distance into a triplet is no
// edit of either document.
TEST_F(FileTest, ANetworkReadAloneBelongsToItsDocumentAndRecordsNothing) {
  CVeskDoc source;
  SetCurrentDocument(&source);
  AddDirectionDistance(source);
  Archive out;
  out.WriteObject(&source.GetNetwork());
  // Building the network may have recorded steps already, so the count is taken as the reference
  // instead of zero.
  const std::size_t recorded = source.GetUndoStack().GetCount();

  CVeskDoc reader;
  // `source` is still the current document here, so a read that relied on the current document
  // would attach the network to the wrong one.
  Archive in(out.Bytes(), ModelClassCatalog());
  reader.ReadNetwork(&in);
  EXPECT_EQ(reader.GetNetwork().GetDocument(), &reader);
  EXPECT_EQ(reader.GetNetwork().GetTriplets().size(), 1u);
  EXPECT_TRUE(reader.GetUndoStack().IsEmpty());
  EXPECT_EQ(source.GetUndoStack().GetCount(), recorded);
  // The read may change the current document while it works, but has to put back the one that was
  // set.
  EXPECT_EQ(GetCurrentDocumentOverride(), &source);
}

TEST_F(FileTest, BothParameterFileFormsLoadWithAndWithoutADocument) {
  PlayGround frame;
  frame.project = "Hall";
  frame.date = 0;
  const fs::path bare = File("bare.syp");
  const fs::path reference = File("reference.syp");
  // Written before a document is made current, which gives the bare form. The same call after
  // SetCurrentDocument writes the frame as an object with its class record.
  ASSERT_TRUE(SerializeObjectToFile(&frame, bare.string()));
  CVeskDoc document;
  SetCurrentDocument(&document);
  ASSERT_TRUE(SerializeObjectToFile(&frame, reference.string()));
  // Behind the first dword stand the new-class tag FF FF, schema 14 and the name length 10 of
  // PlayGround.
  EXPECT_EQ(Slice(ReadFile(reference), 4, 6), (Bytes{0xFF, 0xFF, 14, 0, 10, 0}));
  EXPECT_NE(ReadFile(bare).size(), ReadFile(reference).size());

  // Covers both file forms with and without a document, four loads in all. The cast is needed
  // because the braced list must have a single element type.
  for (CVeskDoc* current : {&document, static_cast<CVeskDoc*>(nullptr)}) {
    SetCurrentDocument(current);
    for (const fs::path& file : {bare, reference}) {
      SCOPED_TRACE(file.filename().string() + (current ? " with a document" : " without"));
      PlayGround read;
      ASSERT_TRUE(DeserializeObjectFromFile(&read, file.string(), ModelClassCatalog()));
      // Compared as parameter blocks, so only that part of the frames is required to agree.
      EXPECT_TRUE(static_cast<const ParameterBlock&>(read) == static_cast<const ParameterBlock&>(frame));
    }
  }
}

}  // namespace
}  // namespace vesk::test
