/*
 * Puts a table of file writers through the same series of faults, and a table of file readers in
 * front of a named pipe. Each table entry boils its outcome down to one string, empty for success,
 * whether the failure arrives as a message box, as COM error information or as an exception, so
 * one loop can check them all. The message boxes go to a UI service that the fixture installs for
 * its whole life. A writer first saves version 1 of its contents, which is then the reference for
 * what has to survive each failed save of version 2.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

#include "AppTesting.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "corvane/IDataConnection.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DocumentProcessor.h"
#include "data_util/VariantHelpers.h"
#include "data_util/XmlDocuments.h"
#include "files/replacing_file.h"
#include "files/file_faults.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Answers every message box with OK and keeps what it said.
class AnsweringUi : public ui::ScriptedUiService {
public:
  // Needs no queued answer, unlike the file dialogs, so an unexpected box does not go unnoticed:
  // its text turns up in the next Said() and breaks a check for an empty string.
  int messageBox(std::string_view text, std::string_view, unsigned) override {
    said.emplace_back(text);
    return IDOK;
  }
  // What the message boxes shown since the last call said.
  std::string Said() {
    // Joins the texts without a separator and empties the list, so what one save reported cannot
    // be mistaken for the outcome of the next.
    std::string text;
    for (const std::string& box : said) text += box;
    said.clear();
    return text;
  }
  std::vector<std::string> said;
};

// What the error information of a failed call says; empty for a success.
std::string ErrorText(HRESULT hr) {
  // GetErrorInfo hands over the thread's error object and clears it, so it is asked only after a
  // failure. A failure that left no such object still yields a text, because an empty string would
  // read as success.
  if (SUCCEEDED(hr)) return {};
  com::ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return "failed without a word";
  com::ComBSTR text;
  info->GetDescription(text.put());
  return text.str();
}

// What a thrown failure says; empty when nothing was thrown.
std::string ThrownText(const std::function<void()>& write) {
  // Only exceptions derived from std::exception become text; anything else passes through and
  // fails the test by itself.
  try {
    write();
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

// The mask drops the file type bits, so a regular file with mode 0100600 gives 0600. stat follows
// a symbolic link, so the mode is that of the file behind it.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// The version is the record's one field, which makes the files of version 1 and version 2 differ,
// as the comparison of their bytes needs.
com::ComPtr<IBrevic> RecordOfVersion(int version) {
  com::ComPtr<IBrevic> record = CreateBrevic();
  com::check(record->put_Field(com::ComBSTR("version"), com::ComVariant(int32_t{version})));
  return record;
}

// The name carries the version, P1 or P2, and is the only difference between two documents built
// this way. The network takes over the point.
void AddPoint(CVeskDoc& document, int version) {
  auto point = std::make_unique<Point>();
  point->SetName("P" + std::to_string(version), VeskItem::nameLong | VeskItem::nameShort);
  document.GetNetwork().AddObject(std::move(point), 0);
}

// The version ends up as the last number of the object point: version 2 gives the line "P1 1 2 2".
std::string InputFileOfVersion(int version) {
  return "TOVR   V O R N   -   TEST\n\nTheodolite Stations\nS1 0 0 0 0 0 0\n\nEND\nObject Points\nP1 1 2 " +
         std::to_string(version) + "\n\nEND\n";
}

// Everything the system writes, each through the path a user or a caller
// takes: what is written, and what the user or caller is told.
struct Target {
  const char* name;
  // More than a suffix for the two record targets: they make the same SaveAs call, and only the
  // path's extension tells them apart.
  const char* extension;
  // Writes version `version` of the contents to `path`; what the user or the
  // caller was told of a failure, empty when the file was written.
  std::function<std::string(const std::string& path, int version)> save;
  // An export makes the folders its file goes into.
  bool makesFolders = false;
};

class FileFaultsTest : public RunningAppTest {
protected:
  // The returned functions capture the fixture and report through its answers, so they must not be
  // called after the fixture is gone.
  std::vector<Target> Targets() {
    // Every call makes a fresh connection, so no save sees the state of an earlier one. The
    // entries capture this lambda by value because they outlive the function that builds them.
    const auto dataConnection = [] {
      com::ComPtr<IDataConnection> connection = CreateDataConnection().as<IDataConnection>();
      com::check(connection->put_Property(com::ComBSTR("ShowProgress"), com::ComVariant(false)));
      return connection;
    };
    return {
        {"document", "vsk",
         [this](const std::string& path, int version) {
           CVeskDoc document;
           AddPoint(document, version);
           SaveDocumentFile(document, path);
           return answers.Said();
         }},
        {"parameter file", "syp",
         [this](const std::string& path, int version) {
           GetParameterBlock(GetCurrentDocument())->lengthUnit = version;
           StoreParameterFile(path);
           return answers.Said();
         }},
        {"input file export", "inp",
         [this](const std::string& path, int version) {
           CVeskDoc document;
           AddPoint(document, version);
           SetCurrentDocument(&document);
           // Queued before the export starts, since the export asks for its file name while it
           // runs.
           answers.expectFileDialog(path);
           // The writer's dialog shows what it wrote; Esc closes it.
           QTimer::singleShot(0, [] {
             // The timer has to be set before the export, which does not return while its dialog
             // is open; the dialog's own event loop then fires it. When the export fails and no
             // such dialog is up, the cast gives null and no key is sent.
             if (auto* window = dynamic_cast<ImportDialogWindow*>(QApplication::activeModalWidget()))
               QTest::keyClick(window, Qt::Key_Escape);
           });
           ExportInputFile(document);
           // The document is local to this function, so it stops being the current one before it
           // is destroyed.
           SetCurrentDocument(nullptr);
           return answers.Said();
         }},
        {"engine file of the data connection", "inp",
         [this, dataConnection](const std::string& path, int version) {
           const std::string source = File("source.inp");
           std::ofstream(source) << InputFileOfVersion(version);
           const com::ComPtr<IDataConnection> connection = dataConnection();
           LONG count = 0;
           // Checked on its own, so a failed import of the source is not reported as the outcome
           // of the export under test.
           com::check(connection->Import(com::ComVariant(source), com::ComVariant("Vorn Input"), &count));
           AgreeToReplace(path);
           // Joins both channels, so success requires that the call returned no error and that no
           // box was shown.
           return ErrorText(connection->Export(com::ComVariant(path), com::ComVariant("Vorn Input"), &count)) +
                  answers.Said();
         },
         true},
        {"settings of the data connection", "xml",
         [dataConnection](const std::string& path, int version) {
           const com::ComPtr<IDataConnection> connection = dataConnection();
           com::check(connection->put_fileName(com::ComBSTR(path)));
           // There is no separate save step: setting a value on a connection that has a file name
           // is what writes the file, so the write failure comes back from this call.
           return ErrorText(connection->put_Setting(com::ComBSTR("run"), com::ComBSTR("limit"),
                                                    com::ComVariant(), com::ComVariant(int32_t{version})));
         }},
        {"record as XML", "xml",
         [this](const std::string& path, int version) {
           AgreeToReplace(path);
           return ErrorText(RecordOfVersion(version)->SaveAs(com::ComBSTR(path)));
         }},
        {"record as compound file", "tsl",
         [this](const std::string& path, int version) {
           AgreeToReplace(path);
           return ErrorText(RecordOfVersion(version)->SaveAs(com::ComBSTR(path)));
         }},
        {"object of the XML layer", "xml",
         [](const std::string& path, int version) {
           return ThrownText([&] { SaveObjectToFile(VariantFromObject(RecordOfVersion(version).get()), path, true); });
         }},
        {"XML document", "xml",
         [](const std::string& path, int version) {
           const com::ComPtr<IXMLDOMDocument> document = NewXMLDocument();
           LoadXML(document.get(), "<settings><version>" + std::to_string(version) + "</version></settings>");
           return ErrorText(document->save(com::ComBSTR(path)));
         }},
    };
  }

  // A save onto a file that exists asks for the name again, and the user
  // confirms it.
  void AgreeToReplace(const std::string& path) {
    // The first save finds no file and queues nothing; a later save onto net.xml, or through a
    // link to it, queues one answer. An answer queued without a question would be left over for a
    // later dialog.
    if (fs::exists(path)) answers.expectFileDialog(path);
  }

  // Declared before the scope that refers to it, so the scope ends first when the fixture is
  // destroyed.
  AnsweringUi answers;
  ui::ServiceScope answersScope{answers};
};

// Every writer, whatever fails, leaves the old file whole and says which file
// and why; keeps a private file private and a link a link; and leaves no
// temporary file behind, nor one an earlier crash left.
TEST_F(FileFaultsTest, EveryWriterKeepsTheOldFileAndSaysWhyWhenItCannotWrite) {
  fs::permissions(folder.path().toStdString(), fs::perms::all);
  const std::vector<Target> targets = Targets();
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const Target& target = targets[t];
    SCOPED_TRACE(target.name);
    // Several targets share an extension, so net.xml or net.inp of one would overwrite that of
    // another in a common folder.
    const fs::path place = File("target" + std::to_string(t));
    fs::create_directory(place);
    const std::string file = (place / (std::string("net.") + target.extension)).string();
    ASSERT_EQ(target.save(file, 1), "");
    const std::string first = ReadWhole(file);

    // Declared outside the block so that the checks run, and the file is read back, after the full
    // disk has been lifted.
    std::string told;
    {
      const files::testing::FullDisk disk;
      told = target.save(file, 2);
    }
    EXPECT_THAT(told, AllOf(HasSubstr(file), HasSubstr("the file is too large"))) << "a full disk";
    EXPECT_EQ(ReadWhole(file), first) << "a full disk";

    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the old file, so a writer has to look at the file's own permissions to refuse here.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_THAT(target.save(file, 2), AllOf(HasSubstr(file), HasSubstr("the file is write-protected")));
    EXPECT_EQ(ReadWhole(file), first) << "a write-protected file";

    // Mode 0600 is narrower than what a newly created file usually gets, so the check below fails
    // if the replacement does not take over the old mode.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // The next save must succeed in spite of this leftover, and the scan at the end must no longer
    // find it.
    std::ofstream(files::TemporaryNameOf(file)) << "left by a save that was killed";
    EXPECT_EQ(target.save(file, 2), "");
    EXPECT_EQ(ModeOf(file), 0600u) << "a private file";
    const std::string second = ReadWhole(file);
    EXPECT_NE(second, first);

    const fs::path link = place / (std::string("link.") + target.extension);
    // The link holds a bare file name, which resolves within its own folder. Saving version 1
    // through it must change the file behind it, which holds version 2, and not put a regular file
    // in the link's place.
    fs::create_symlink(fs::path(file).filename(), link);
    EXPECT_EQ(target.save(link.string(), 1), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadWhole(file), second) << "the file the link leads to";

    const std::string gone = (place / "gone" / (std::string("net.") + target.extension)).string();
    if (target.makesFolders) {
      EXPECT_EQ(target.save(gone, 1), "");
    } else {
      // Refusing is not enough: the missing folder must not have been created on the way either.
      EXPECT_THAT(target.save(gone, 1), AllOf(HasSubstr(gone), HasSubstr("the folder does not exist")));
      EXPECT_FALSE(fs::exists(place / "gone"));
    }

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place))
      EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
  }
}

// Every reader of a file the user names refuses a named pipe at once, and
// says which file and why.
TEST_F(FileFaultsTest, EveryReaderRefusesANamedPipeAtOnce) {
  // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
  // here, so a reader that opens the file before looking at its type would hang the test.
  const std::string xml = File("pipe.xml"), compound = File("pipe.tsl"), document = File("pipe.vsk");
  const files::testing::NamedPipe xmlPipe(xml), compoundPipe(compound), documentPipe(document);
  const struct {
    const char* name;
    std::string path;
    std::function<std::string(const std::string& path)> read;
  } readers[] = {
      {"document", document,
       [this](const std::string& path) {
         CVeskDoc read;
         OpenDocumentFile(read, path);
         return answers.Said();
       }},
      {"record from XML", xml,
       [](const std::string& path) { return ErrorText(CreateBrevic()->LoadFrom(com::ComBSTR(path), nullptr)); }},
      {"record from a compound file", compound,
       [](const std::string& path) { return ErrorText(CreateBrevic()->LoadFrom(com::ComBSTR(path), nullptr)); }},
      {"XML document", xml,
       [](const std::string& path) {
         VARIANT_BOOL loaded = VARIANT_TRUE;
         return ErrorText(NewXMLDocument()->load(com::ComBSTR(path), &loaded));
       }},
      {"object of the XML layer", xml,
       [](const std::string& path) { return ThrownText([&] { LoadObjectFromFile(path, true); }); }},
      {"engine file of the data connection", document,
       [this](const std::string& path) {
         // Takes the pipe with the document extension; the format is named in the call.
         const com::ComPtr<IDataConnection> connection = CreateDataConnection().as<IDataConnection>();
         LONG count = 0;
         return ErrorText(connection->Import(com::ComVariant(path), com::ComVariant("Vorn Input"), &count)) +
                answers.Said();
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    EXPECT_THAT(reader.read(reader.path),
                AllOf(HasSubstr(reader.path), HasSubstr("it is a named pipe, not a regular file")));
  }
}

}  // namespace
}  // namespace vesk::test
