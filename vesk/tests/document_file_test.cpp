#include <string>

#include "DocumentTesting.h"
#include "vesk/model/DocumentFile.h"
#include "vesk/model/Drawing.h"
#include "vesk/model/Network.h"
#include "vesk/model/ObjectIdRegistry.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk/model/PlayGround.h"
#include "vesk/model/ScaleBar.h"
#include "vesk/model/Station.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t headerSize = 38;
constexpr std::size_t blockSize = 645;
constexpr std::size_t frameEnd = headerSize + 16 + blockSize;  // reference, class record, block
constexpr std::size_t pointStart = frameEnd + 13 + 2 + 11;     // network class, count, point class
constexpr std::size_t pointSize = 359;

Bytes NewClass(const std::string& name) { return Concat({{0xFF, 0xFF}, ClassRecord(name)}); }

// A new document whose network holds one default point named Point1, block
// date 0.
class OnePointTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    document.GetPlayGround()->date = 0;
    point = AddPoint(document, "Point1");
  }

  CVeskDoc document;
  Point* point = nullptr;
};

TEST_F(OnePointTest, TheDocumentFileHoldsHeaderFrameNetworkAndDrawingInStoredOrder) {
  const Bytes bytes = DocumentBytes(document);
  ASSERT_EQ(bytes.size(), 1119u);

  EXPECT_EQ(Slice(bytes, 0, 4), (Bytes{0xF8, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(bytes, 28, 10), Concat({{5}, TextBytes("Arial"), {9, 0, 0, 0}}));
  EXPECT_EQ(Slice(bytes, headerSize, 16), NewClass("PlayGround"));
  Archive block;
  static_cast<ParameterBlock&>(*document.GetPlayGround()).Serialize(block);
  EXPECT_EQ(Slice(bytes, headerSize + 16, blockSize), block.Bytes());
  EXPECT_EQ(Slice(bytes, frameEnd, pointStart - frameEnd),
            Concat({NewClass("Network"), {1, 0}, NewClass("Point")}));
  EXPECT_EQ(Slice(bytes, pointStart + 348, 11), Concat({{3, 0, 0, 0, 6}, TextBytes("Point1")}));
  EXPECT_EQ(Slice(bytes, pointStart + pointSize, bytes.size()),
            Concat({{0, 0, 1, 0, 6, 0}, Bytes(14, 0), NewClass("Drawing"), {0, 0}}));

  // Read back, every record sees version 14: writing again gives the same bytes.
  CVeskDoc read;
  ReadDocument(read, bytes);
  ASSERT_EQ(read.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(read.GetNetwork().GetPoints()[0]->GetName(VeskItem::nameLong), "Point1");
  EXPECT_EQ(read.GetNetwork().GetAllObjects(), read.GetNetwork().GetPoints());
  EXPECT_EQ(read.textFont, document.textFont);
  EXPECT_EQ(DocumentBytes(read), bytes);
}

TEST_F(OnePointTest, TheSnapshotCarriesObjectIdsAndRegistersThemWhenRead) {
  const std::uint32_t pointId = point->GetObjectId();
  const fs::path file = File("snapshot");
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  const Bytes snapshot = ReadFile(file);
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
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  AddPoint(document, "Later");
  const PlayGround* oldFrame = document.GetPlayGround();
  ASSERT_TRUE(ReadSnapshotFile(document, file.string()));
  ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 1u);
  VeskItem* readPoint = document.GetNetwork().GetAllObjects()[0];
  EXPECT_NE(readPoint, point);
  EXPECT_EQ(readPoint->CurrentObjectId(), pointId);
  // The old objects were deleted without dropping the new ones' ids.
  EXPECT_EQ(ObjectIdRegistry::Lookup(pointId), readPoint);
  EXPECT_EQ(ObjectIdRegistry::Lookup(frameId), document.GetPlayGround());
  EXPECT_NE(document.GetPlayGround(), oldFrame);
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
}

TEST_F(OnePointTest, AFailedSnapshotReadLeavesModelAndIdsAsTheyWere) {
  const std::uint32_t pointId = point->GetObjectId();
  const fs::path file = File("snapshot");
  ASSERT_TRUE(WriteSnapshotFile(document, file.string()));
  // The point and its id are read, the lists after it are cut off.
  const Bytes whole = ReadFile(file);
  WriteFile(file, Slice(whole, 0, whole.size() - 10));

  Network* network = &document.GetNetwork();
  PlayGround* frame = document.GetPlayGround();
  EXPECT_FALSE(ReadSnapshotFile(document, file.string()));
  EXPECT_NE(TraceText().find("problem in DeserializeObjectFromFile"), std::string::npos);
  EXPECT_EQ(&document.GetNetwork(), network);
  EXPECT_EQ(document.GetPlayGround(), frame);
  EXPECT_EQ(network->GetAllObjects(), ItemList{point});
  EXPECT_EQ(ObjectIdRegistry::Lookup(pointId), point);
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);
}

TEST_F(OnePointTest, AFailedSnapshotWriteKeepsTheOldFile) {
  const fs::path file = File("snapshot");
  WriteFile(file, {1, 2, 3});
  EXPECT_FALSE(WriteSnapshotFile(document, (folder / "missing" / "snapshot").string()));
  EXPECT_NE(TraceText().find("problem in SerializeObjectToFile"), std::string::npos);

  // A model that cannot be written: a position owned by a frame.
  point->position.SetOwner(document.GetPlayGround());
  EXPECT_FALSE(WriteSnapshotFile(document, file.string()));
  EXPECT_EQ(ReadFile(file), (Bytes{1, 2, 3}));
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace vesk::test
