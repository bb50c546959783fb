/*
 * Writes objects to files and reads them back, covering the leading schema number, the need for a
 * document, failed writes and damaged input. The file tests work in the fixture's folder and count
 * its files to catch leftovers. The last two tests cover path and filter helpers, and messages
 * answered by a scripted service in place of a user.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "DocumentTesting.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/VeskException.h"
#include "vesk_resources_strings.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// An object whose record fails halfway.
class FailingItem : public TestItem {
public:
  void Serialize(Archive& ar) override {
    // Something is written before the exception, so the failure strikes when output has already
    // begun.
    ar.WriteInt(1);
    throw std::runtime_error("disk full");
  }
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// not as an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ObjectFilesTest : public FileTest {};

TEST_F(ObjectFilesTest, AFrameWithoutDocumentIsWrittenAfterTheSchemaAndReadBack) {
  const fs::path file = folder / "default.syp";
  PlayGround frame;
  ASSERT_TRUE(SerializeObjectToFile(&frame, file.string()));
  const std::string bytes = ReadAll(file);
  ASSERT_GE(bytes.size(), 4u);
  // The schema is a four-byte number with the low byte first, here 14. The explicit length is
  // needed because the literal contains zero bytes, at which a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x0e\0\0\0", 4));
  EXPECT_EQ(FileCount(), 1u);

  PlayGround read;
  EXPECT_TRUE(DeserializeObjectFromFile(&read, file.string(), TestCatalog()));

  // Replacing keeps the file's permissions.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(SerializeObjectToFile(&frame, file.string()));
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ObjectFilesTest, OtherObjectsNeedADocument) {
  const fs::path file = folder / "item.obj";
  TestItem item(5);
  ASSERT_TRUE(SerializeObjectToFile(&item, file.string()));
  // Without a document the write succeeds but stores just the four schema bytes, so true does not
  // mean that the item's record was written.
  EXPECT_EQ(ReadAll(file).size(), 4u);

  // From here on a document exists, and the same call stores the record as well.
  DocumentInMode document(CVeskDoc::modeNormal);
  ASSERT_TRUE(SerializeObjectToFile(&item, file.string()));
  TestItem read;
  ASSERT_TRUE(DeserializeObjectFromFile(&read, file.string(), TestCatalog()));
  EXPECT_EQ(read.value, 5);
}

TEST_F(ObjectFilesTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path file = folder / "snapshot.tmp";
  const std::string old = "previous contents";
  // The unnamed stream closes at the end of this statement, so the old contents are on disk before
  // the write is tried.
  std::ofstream(file, std::ios::binary) << old;

  // Needed for the failure to happen: without a document the record would be skipped and Serialize
  // not reached.
  DocumentInMode document(CVeskDoc::modeNormal);
  FailingItem failing;
  EXPECT_FALSE(SerializeObjectToFile(&failing, file.string()));
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_NE(TraceText().find("problem in SerializeObjectToFile"), std::string::npos);

  // A folder that does not exist.
  TestItem item;
  EXPECT_FALSE(SerializeObjectToFile(&item, (folder / "missing" / "x.obj").string()));
}

TEST_F(ObjectFilesTest, BadFilesAreRefused) {
  const fs::path file = folder / "bad.syp";
  PlayGround frame;
  // A schema cut off after two bytes, then the numbers 15 and 0 where 14 is accepted. The lengths
  // are given because of the zero bytes.
  for (const std::string& contents : {std::string("\x0e\0", 2), std::string("\x0f\0\0\0", 4),
                                      std::string("\0\0\0\0", 4)}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
    EXPECT_FALSE(DeserializeObjectFromFile(&frame, file.string(), TestCatalog()));
  }
  EXPECT_FALSE(DeserializeObjectFromFile(&frame, (folder / "none").string(), TestCatalog()));
  EXPECT_NE(TraceText().find("problem in DeserializeObjectFromFile"), std::string::npos);

  // A parameter file cut short changes nothing of the frame it is read into.
  PlayGround written;
  written.project = "Written";
  written.ellipseScale = 5.0;
  ASSERT_TRUE(SerializeObjectToFile(&written, file.string()));
  const std::string whole = ReadAll(file);
  // Half the file keeps the schema intact, so reading gets past that check and fails inside the
  // record.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  const std::unique_ptr<PlayGround> before = frame.Clone();
  EXPECT_FALSE(DeserializeObjectFromFile(&frame, file.string(), TestCatalog()));
  // The cast compares the two as parameter blocks. A reader that filled the frame field by field
  // would leave it half changed and fail here.
  EXPECT_TRUE(static_cast<const ParameterBlock&>(frame) == *before);
}

TEST_F(ObjectFilesTest, TemporaryFilesAreMadeAndRemoved) {
  const std::string name = TempFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(fs::path(name).filename().string().rfind("VSK", 0), 0u);
  // The call creates the file and does not just invent a name, which keeps the second call from
  // returning the same one.
  EXPECT_TRUE(fs::exists(name));
  EXPECT_NE(TempFileName(), name);
  RemoveFile(name);
  EXPECT_FALSE(fs::exists(name));
  // Removing a file that is gone must not throw; it leaves a line in the trace.
  RemoveFile(name);
  EXPECT_NE(TraceText().find("File cannot be removed: " + name), std::string::npos);
}

TEST(FileNames, FilterExtensionsAndProgramBasePath) {
  // The extension comes from the pattern between the bars, not from the description; a text
  // without a pattern gives an empty result.
  EXPECT_EQ(FilterExtension("Vesk Files (*.vsk)|*.vsk|"), "vsk");
  EXPECT_EQ(FilterExtension("All Files (*.*)|*.*||"), "*");
  EXPECT_EQ(FilterExtension("no pattern"), "");
  // The dot in the folder a.b must not be taken for the start of an extension: only the last part
  // of the path is cut, as vesk.bin to vesk.
  EXPECT_EQ(BasePathOf("/opt/a.b/bin/vesk"), "/opt/a.b/bin/vesk");
  EXPECT_EQ(BasePathOf("/opt/a.b/bin/vesk.bin"), "/opt/a.b/bin/vesk");
  EXPECT_EQ(BasePathOf("vesk"), "vesk");
  const std::string base = ProgramBasePath();
  EXPECT_EQ(fs::path(base).filename(), "vesk_model_tests");
  EXPECT_TRUE(fs::path(base).is_absolute());
}

TEST(UserMessages, ExceptionsAndDeleteQuestionsGoThroughTheUiService) {
  ui::ScriptedUiService service;
  // Declared after the service, so it is destroyed first and the service outlives its use.
  ui::ServiceScope scope(service);
  // The answer has to be queued before the call that opens the box.
  service.expectMessageBox(IDOK);
  ReportException(VeskException(158, ": refused"), vesk_resources::IDS_LIST_VIEW);
  service.expectMessageBox(IDOK);
  ReportException(std::runtime_error("plain"), 0);
  service.expectMessageBox(IDOK);
  EXPECT_TRUE(ConfirmDelete("P1, P2"));
  service.expectMessageBox(IDCANCEL);
  EXPECT_FALSE(ConfirmDelete(""));

  const auto& boxes = service.messageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  // The resource string comes first and the exception's text follows directly, so the text brings
  // its own colon. With id 0 the second box shows the exception's text alone.
  EXPECT_EQ(boxes[0].text, "list view: refused");
  EXPECT_EQ(boxes[0].caption, "Vesk");
  // Buttons and icon share one number; the mask picks out the icon bits.
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(boxes[1].text, "plain");
  EXPECT_EQ(boxes[2].text,
            "P1, P2\n\nDelete selected observations or objects and related observations");
  EXPECT_EQ(boxes[2].type & MB_TYPEMASK, MB_OKCANCEL);
  EXPECT_EQ(boxes[3].text, "Delete selected observations or objects and related observations");
}

}  // namespace
}  // namespace vesk::test
