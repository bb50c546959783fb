#include <stdexcept>
#include <string>

#include "DocumentTesting.h"
#include "FakeAppHost.h"
#include "UndoTesting.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/model/ActionStack.h"
#include "vesk/model/DocumentFile.h"
#include "vesk/model/Drawing.h"
#include "vesk/model/Network.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk/model/PlayGround.h"
#include "vesk/model/Station.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

using Objects = std::vector<VeskObject*>;

constexpr std::string_view dataError = "Error while reading/storing data: ";

// A point whose record fails after half of it was written.
class BrokenPoint : public Point {
public:
  void Serialize(Archive& ar) override {
    Point::Serialize(ar);
    throw std::runtime_error("disk full");
  }
};

// An open document of one point, its frame named "Mine", current.
class OpenSaveTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    SetCurrentDocument(&document);
    document.GetPlayGround()->project = "Mine";
    point = AddPoint(document, "Keep");
    network = &document.GetNetwork();
    frame = document.GetPlayGround();
  }

  void ExpectModelUnchanged() {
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
    ASSERT_EQ(ui.messageBoxes().size(), ++shown);
    const std::string& text = ui.messageBoxes().back().text;
    EXPECT_EQ(text.substr(0, dataError.size()), dataError);
    EXPECT_GT(text.size(), dataError.size());
  }

  CVeskDoc document;
  Point* point = nullptr;
  Network* network = nullptr;
  PlayGround* frame = nullptr;
  std::size_t shown = 0;
};

// A document file whose network record holds the lists given.
Bytes DocumentWithLists(const std::vector<Objects>& lists) {
  PlayGround playGround;
  Drawing drawing;
  Forged forgedNetwork("Network", 14, [&](Archive& ar) { WriteLists(ar, lists); });
  Archive ar;
  WriteDocumentHeader(ar);
  for (VeskObject* part : Objects{&playGround, &forgedNetwork, &drawing}) ar.WriteObject(part);
  return ar.Bytes();
}

TEST_F(OpenSaveTest, TheOpenDocumentIsReplacedByAGoodFile) {
  CVeskDoc other;
  AddPoint(other, "Other");
  other.GetPlayGround()->project = "Theirs";
  const fs::path file = File("other.vsk");
  ASSERT_TRUE(SaveDocumentFile(other, file.string()));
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
  FakeAppHost host;
  ASSERT_TRUE(SaveDocumentFile(other, file.string()));
  EXPECT_TRUE(host.progress.empty());

  ASSERT_TRUE(OpenDocumentFile(document, file.string()));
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
  AddPoint(document, "Later");
  network->RemoveObject(point);
  ASSERT_TRUE(document.CanUndo());
  document.SetModifiedFlag(true);

  ASSERT_TRUE(OpenDocumentFile(document, file.string()));
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.CanRedo());
  EXPECT_FALSE(document.IsModified());
  document.OnEditUndo();
  ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 1u);
  EXPECT_EQ(document.GetNetwork().GetAllObjects()[0]->name, "Keep");

  *CVeskDoc::GetThreadedCalculation() = 0;
  const int calculated = document.CalculateDocument(false);
  *CVeskDoc::GetThreadedCalculation() = 1;
  EXPECT_EQ(calculated, 1);
  EXPECT_EQ(calculations.script.runs, 1);
}

TEST_F(OpenSaveTest, BadFilesAreRefusedWithMessage2006AndChangeNothing) {
  Station station;
  Point listed;
  Point outside;
  Distance distance(&station, &outside);
  Distance loop(&listed, &listed);
  CVeskDoc good;
  AddPoint(good, "Good");
  const Bytes goodBytes = DocumentBytes(good);
  Bytes unknownClass = goodBytes;
  const std::string text(goodBytes.begin(), goodBytes.end());
  unknownClass[text.find("Network") + 3] = 'x';

  struct Case {
    const char* name;
    Bytes bytes;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File("bad.vsk");
    WriteFile(file, c.bytes);
    ui.expectMessageBox(IDOK);
    EXPECT_FALSE(OpenDocumentFile(document, file.string()));
    ExpectModelUnchanged();
    ExpectDataErrorShown();
  }
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(OpenDocumentFile(document, File("missing.vsk").string()));
  ExpectDataErrorShown();
}

TEST_F(OpenSaveTest, AFailedSaveLeavesThePreviousFileAndTheModel) {
  const fs::path file = File("doc.vsk");
  ASSERT_TRUE(SaveDocumentFile(document, file.string()));
  const Bytes saved = ReadFile(file);

  auto broken = std::make_unique<BrokenPoint>();
  broken->SetName("Broken", VeskItem::nameShort);
  Object* added = network->AddObject(std::move(broken), 0);
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(SaveDocumentFile(document, file.string()));
  ExpectDataErrorShown();
  EXPECT_NE(ui.messageBoxes().back().text.find("disk full"), std::string::npos);
  EXPECT_EQ(ReadFile(file), saved);
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_EQ(network->GetAllObjects(), (ItemList{point, added}));
  EXPECT_EQ(document.GetActionMode(), CVeskDoc::modeNormal);

  network->RemoveObject(added);
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(SaveDocumentFile(document, (folder / "missing" / "doc.vsk").string()));
  ExpectDataErrorShown();
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace vesk::test
