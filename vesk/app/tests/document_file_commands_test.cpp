/*
 * Exercises opening, saving, importing and exporting documents from the menu command down to the
 * bytes left on disk. FileChooserTest works Qt's real file dialogs: a script is armed first, then
 * the menu action is triggered, and the script runs while that trigger waits inside the modal
 * dialog. DocumentFileCommandsTest queues the answers to dialogs and message boxes on a scripted
 * service instead, and reads back what was asked. In both, the expected answers must be set up
 * before the command starts. The checks then compare the message shown, the folder's contents and
 * the document's name, undo count and modified state.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <memory>
#include <optional>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "files/file_faults.h"
#include "files/replacing_file.h"
#include "shared/ScopeExit.h"
#include "ui/QtUiService.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/RecentFileList.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/file_format/RuntimeClass.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk::test {
namespace {

// Binary mode keeps the newlines as they are given. The stream is a temporary, so it is flushed
// and closed when the statement ends, and a command started next finds the whole text. An existing
// file is truncated.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Cancels every name conflict it is asked about.
class CancellingChooser : public ConflictChooser {
public:
  // Returning false is what cancels. The count lets a test tell a conflict that was cancelled from
  // one that never came up.
  bool Choose(ConflictDialog&) override {
    ++asked;
    return false;
  }
  int asked = 0;
};

// A document with a 2-D view and the point P2, current as for a command.
struct Document {
  Document() {
    // The member is already built when this body runs and is destroyed after the destructor's
    // body, so the global pointer is set and cleared while the document exists.
    SetCurrentDocument(&document);
    auto point = std::make_unique<Point>();
    point->SetName("P2", VeskItem::nameLong | VeskItem::nameShort);
    document.GetNetwork().AddObject(std::move(point), 0);
    // Drops whatever adding P2 recorded, so a test counts undo steps from zero.
    document.ClearActionStacks();
  }
  ~Document() { SetCurrentDocument(nullptr); }
  // Names come in the network's own order, so comparisons with this list also check where an
  // object was added.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const VeskItem* item : document.GetNetwork().GetAllObjects()) names.push_back(item->GetName(0));
    return names;
  }
  CVeskDoc document;
};

using DocumentFileCommandsTest = AppTest;

// Runs the script on the next file dialog, Qt's own, once it is the modal window.
void WhenTheFileDialogShows(std::function<void(QFileDialog&)> script) { WhenShown<QFileDialog>(std::move(script)); }

// The names the dialog's list shows in its folder, once it has read it.
QStringList ListedNames(QFileDialog& dialog) {
  // The list is found by the object name Qt gives it in its own dialog; a native platform dialog
  // has no such child. Without it the result is empty, and the caller's comparison fails instead
  // of a null pointer being used.
  auto* list = dialog.findChild<QListView*>("listView");
  QStringList names;
  if (!list) return names;
  // Qt's file model reads the folder in the background, so the rows arrive through the event loop
  // after setDirectory. The root index is fetched anew on each check because it changes with the
  // folder.
  ProcessEventsUntil([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, std::chrono::seconds(5));
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
  return names;
}

// A user working the real file dialogs of the program.
class FileChooserTest : public RunningAppTest {
protected:
  QAction* FileMenu(unsigned id) { return MenuCommand(*app->GetMainFrame(), "&File", id); }

  // The scope is given a reference to this service, so the service is declared first: members are
  // destroyed in reverse order, and it outlives the scope.
  ui::QtUiService qtDialogs;
  ui::ServiceScope qtScope{qtDialogs};
};

TEST_F(FileChooserTest, SaveAsAddsTheExtensionToATypedNameAndOpenListsTheDocuments) {
  QStringList filters;
  // Capturing by reference works here because the script runs inside the trigger() below, while
  // these locals are still alive.
  WhenTheFileDialogShows([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.setDirectory(folder.path());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    // A failed ASSERT returns from the lambda alone; the test body goes on after trigger().
    ASSERT_NE(name, nullptr);
    // A name the dialog already proposes would otherwise be mixed with the typed one.
    name->clear();
    QTest::keyClicks(name, "net1");
    QTest::keyClick(name, Qt::Key_Return);
  });
  FileMenu(command::fileSaveAs)->trigger();
  EXPECT_EQ(filters.join('|').toStdString(), "Vesk Files (*.vsk)");
  // The typed name was "net1", so the extension came from the command. Joining the names into one
  // string checks their number and spelling in one comparison.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).join('|').toStdString(), "net1.vsk");
  EXPECT_EQ(app->GetMainFrame()->ActiveFrame()->windowTitle().toStdString(), "net1.vsk");

  // A second document and a file with another extension: the list must show the first and filter
  // out the second.
  std::filesystem::copy_file(File("net1.vsk"), File("net2.vsk"));
  std::ofstream(File("notes.txt")) << "not a document\n";
  QStringList listed;
  WhenTheFileDialogShows([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.setDirectory(folder.path());
    listed = ListedNames(dialog);
    // Closes the dialog without a choice, so trigger() returns and no file is opened.
    dialog.reject();
  });
  FileMenu(command::fileOpen)->trigger();
  EXPECT_EQ(filters.value(0).toStdString(), "Vesk Files (*.vsk)");
  listed.sort();
  EXPECT_EQ(listed.join('|').toStdString(), "net1.vsk|net2.vsk") << "the documents at once, and only they";
}

// In the next file dialog, Qt's own, goes to the folder, types the name
// there, puts away the names the dialog suggests and presses Return.
void TypeWhenTheFileDialogShows(const QString& folder, const std::string& name) {
  // The folder and name are captured by value because this helper returns before the dialog shows,
  // when its own parameters are gone.
  WhenTheFileDialogShows([folder, name](QFileDialog& dialog) {
    dialog.setDirectory(folder);
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(name));
    // An open suggestion popup would take the Return key itself, and the dialog would not get it.
    if (edit->completer() && edit->completer()->popup()) edit->completer()->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

// The newlines are dropped and a final one adds no empty entry: "a\nb\n" gives "a" and "b", and
// empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Clicks away each message box that shows while it lives, with Yes where it
// asks and OK where it tells, and keeps what they said.
class MessageBoxesSeen {
public:
  MessageBoxesSeen() {
    // A modal box runs its own event loop, in which this timer goes on firing, so the box can be
    // answered while the command that raised it is still waiting. The timer is declared after the
    // list of texts and so is destroyed first; no tick can reach a list that is gone.
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A file dialog is a modal window too. The cast gives null for it, which leaves it to the
      // script armed for it.
      if (!box || !box->isVisible()) return;
      // The text is taken before the click, since the click ends the box.
      said.push_back(box->text().toStdString());
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      QTest::mouseClick(yes ? yes : box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll_.start(10);
  }
  std::vector<std::string> said;

private:
  QTimer poll_;
};

// A Save As that cannot write says which file and why, replaces nothing and
// leaves the document open, modified and unnamed, with what it holds.
TEST_F(FileChooserTest, ASaveAsThatCannotWriteSaysWhyAndKeepsTheDocument) {
  CVeskDoc& document = app->GetMainFrame()->ActiveFrame()->Document();
  auto point = std::make_unique<Point>();
  point->SetName("P1", VeskItem::nameLong | VeskItem::nameShort);
  document.GetNetwork().AddObject(std::move(point), 0);
  document.SetModifiedFlag(true);
  // Taken before the first attempt, so that each failed save can be shown to have left the title
  // alone.
  const QString title = app->GetMainFrame()->ActiveFrame()->windowTitle();
  // An ordinary user must reach into the folder to meet the read-only one.
  std::filesystem::permissions(folder.path().toStdString(), std::filesystem::perms::all);
  const std::string shut = File("shut");
  std::filesystem::create_directory(shut);
  // This replaces the whole mode, so the folder can be listed and entered but nobody has the right
  // to create a file in it.
  std::filesystem::permissions(shut, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  const std::string locked = File("locked.vsk");
  Write(locked, "the old document\n");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  // Each case gives the typed name, the end of the expected message and whether the save must run
  // as an ordinary user. Permission bits do not bind the superuser, so "permission denied" needs
  // that switch to show even when the tests run as root.
  const struct {
    std::string name;
    const char* reason;
    bool ordinaryUser;
  } cases[] = {
      {"gone/net.vsk", "the folder does not exist", false},
      {"shut/net.vsk", "permission denied", true},
      {"locked.vsk", "the file is write-protected", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxesSeen boxes;
    TypeWhenTheFileDialogShows(folder.path(), c.name);
    {
      // The optional switches user for the cases that ask for it, and the inner block ends the
      // switch before the checks and the next case.
      std::optional<files::testing::OrdinaryUser> user;
      if (c.ordinaryUser) user.emplace();
      FileMenu(command::fileSaveAs)->trigger();
    }
    ASSERT_FALSE(boxes.said.empty());
    // The last box is the one compared, because a question about replacing a file that exists, as
    // locked.vsk does, may come before the error. The check above matters: back() on an empty
    // vector is undefined.
    EXPECT_EQ(boxes.said.back(),
              "Error while reading/storing data: '" + File(c.name) + "' cannot be written: " + c.reason);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.GetPathName(), "");
    EXPECT_EQ(app->GetMainFrame()->ActiveFrame()->windowTitle(), title);
    EXPECT_EQ(document.GetNetwork().GetAllObjects().size(), 1u);
  }
  EXPECT_EQ(ReadWhole(locked), "the old document\n");
  // Hidden entries are listed too, so a temporary file left by a failed save would show up here,
  // and so would a "gone" folder made on the way.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|'),
            "locked.vsk|shut");
  EXPECT_TRUE(std::filesystem::is_empty(shut));
  document.SetModifiedFlag(false);  // closing asks no more
}

// In a folder shared with others, a Save As onto a link another user made
// there writes nothing and says why, and nothing another user left beside a
// file stands in the way of saving it.
TEST_F(FileChooserTest, InASharedFolderNoLinkOrFileOfAnotherUserTakesTheSave) {
  // Handing files to another user takes rights that not every test run has; without them the case
  // is skipped, not failed.
  if (!files::testing::CanMakeFilesOfAnotherUser()) GTEST_SKIP() << files::testing::anotherUserMissing;
  CVeskDoc& document = app->GetMainFrame()->ActiveFrame()->Document();
  const std::string shared = File("shared");
  files::testing::MakeSharedFolder(shared, geteuid());
  const std::string secret = File("private.vsk");
  Write(secret, "the user's private file\n");
  const std::string planted = shared + "/out.vsk";
  // The link leads to the user's own private file. A save that followed it would replace that
  // file's text, which is read back below.
  std::filesystem::create_symlink(secret, planted);
  files::testing::MadeByAnotherUser(planted);
  // Two obstacles beside the target net.vsk: a folder under one hidden name, and a file under the
  // very name TemporaryNameOf gives for that target. The save has to succeed and leave both as
  // they were.
  const std::string left = shared + "/.net.vsk.saving", theirs = files::TemporaryNameOf(shared + "/net.vsk");
  std::filesystem::create_directory(left);
  Write(theirs, "left by a save of theirs\n");
  files::testing::MadeByAnotherUser(left);
  files::testing::MadeByAnotherUser(theirs);

  MessageBoxesSeen boxes;
  TypeWhenTheFileDialogShows(folder.path(), "shared/out.vsk");
  FileMenu(command::fileSaveAs)->trigger();
  ASSERT_FALSE(boxes.said.empty());
  EXPECT_EQ(boxes.said.back(), "Error while reading/storing data: '" + planted +
                                   "' cannot be written: it is a symbolic link another user made in a folder "
                                   "shared with others, and such a link is not followed");
  EXPECT_EQ(ReadWhole(secret), "the user's private file\n");
  EXPECT_EQ(document.GetPathName(), "");

  // Forgets the refusal of the first save, so the empty list expected below speaks for the second
  // one alone.
  boxes.said.clear();
  TypeWhenTheFileDialogShows(folder.path(), "shared/net.vsk");
  FileMenu(command::fileSaveAs)->trigger();
  EXPECT_EQ(boxes.said, std::vector<std::string>());
  EXPECT_EQ(document.GetPathName(), shared + "/net.vsk");
  EXPECT_TRUE(std::filesystem::is_directory(left));
  EXPECT_EQ(ReadWhole(theirs), "left by a save of theirs\n");
  // Reading the file into a fresh document shows that a loadable document was written, not merely
  // that a file of that name exists.
  CVeskDoc read;
  EXPECT_TRUE(OpenDocumentFile(read, shared + "/net.vsk"));
}

// The temporary file is no longer than a name the folder takes.
TEST_F(FileChooserTest, ANameAsLongAsTheFolderTakesIsSaved) {
  // The name has 250 + 4 = 254 characters, one below the 255 that common Linux file systems allow.
  // A temporary name made by putting a dot before it and ".saving" after it would need 262 and
  // could not be created.
  const std::string name = std::string(250, 'n') + ".vsk";
  MessageBoxesSeen boxes;
  TypeWhenTheFileDialogShows(folder.path(), name);
  FileMenu(command::fileSaveAs)->trigger();
  EXPECT_EQ(boxes.said, std::vector<std::string>());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join('|').toStdString(),
            name);
  EXPECT_EQ(app->GetMainFrame()->ActiveFrame()->windowTitle().toStdString(), name);
}

// Opening the document puts it on the recent list and closing it leaves the entry there. The file
// is removed only then, so choosing the entry meets a missing file. As it was the single entry,
// the list ends up empty.
TEST_F(FileChooserTest, ARecentFileThatWasDeletedSaysItNoLongerExists) {
  const std::string path = SavedDocument("gone.vsk", "P1");
  TypeWhenTheFileDialogShows(folder.path(), "gone.vsk");
  FileMenu(command::fileOpen)->trigger();
  FileMenu(command::fileClose)->trigger();
  std::filesystem::remove(path);
  MessageBoxesSeen boxes;
  QAction* recent = FileMenu(command::fileRecentFirst);
  ASSERT_NE(recent, nullptr);
  recent->trigger();
  EXPECT_EQ(boxes.said,
            std::vector<std::string>{"'" + path + "' no longer exists; it is taken off the list of recent files."});
  EXPECT_TRUE(app->GetRecentFiles().Entries().empty());
}

TEST_F(FileChooserTest, ANamedPipeIsRefusedAtOnce) {
  const std::string path = File("pipe.vsk");
  // Opening a pipe to read normally waits until someone opens it to write, and nobody does here.
  // The refusal therefore has to come before such a wait, or the test would hang.
  const files::testing::NamedPipe pipe(path);
  MessageBoxesSeen boxes;
  TypeWhenTheFileDialogShows(folder.path(), "pipe.vsk");
  FileMenu(command::fileOpen)->trigger();
  EXPECT_EQ(boxes.said, std::vector<std::string>{"Error while reading/storing data: '" + path +
                                                 "' cannot be read: it is a named pipe, not a regular file"});
  // The document that was open before the command is still the only one; the refused file added
  // none.
  EXPECT_EQ(app->GetDocTemplate().Documents().size(), 1u);
}

TEST_F(DocumentFileCommandsTest, ANamedPipeOnTheCommandLineIsRefusedAtOnce) {
  const std::string path = File("pipe.vsk");
  const files::testing::NamedPipe pipe(path);
  // Queued before Start, because the path is opened, and the message shown, while the program
  // starts.
  ui.expectMessageBox(IDOK);
  std::unique_ptr<CVeskApp> app = Start({path});
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "Error while reading/storing data: '" + path +
                                           "' cannot be read: it is a named pipe, not a regular file");
  // A refused path leaves no document at all, not even an empty one in its place.
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
  Quit(app);
}

// A target file laid out as the engine's target records are, every kind of
// record in it, imports whole; lines it cannot read are left out and named.
TEST_F(FileChooserTest, ATargetFileImportsAndItsUnreadableLinesAreNamed) {
  CVeskDoc& document = app->GetMainFrame()->ActiveFrame()->Document();
  // Closing asks no more, whatever the case met.
  const ScopeExit closes([&document] { document.SetModifiedFlag(false); });
  // A reference to the live network, so the lookups below see the results of both imports.
  const Network& network = document.GetNetwork();
  Write(File("net.trg"),
        "# stations, points and the observations planned between them\n"
        "THEO\tS1  TRK 1\t0 f\t0 f\t0 f\t0 f\t0 f\t1.5707963267948966 w\n"
        "THEO\tS2  THEO 2\t10 f\t0 w\t0 f\t0 f\t0 f\t0 UNK\n"
        "POINT\tP1\t5 FIX\t8 FLT\t1 UNK\n"
        "POINT\tP2\t6 0\t-2 1\t0.5 2\n"
        "SCALE\tB1  1  2  3 1.5 100 0\n"
        "PDIR\tS1  P1   0.0003   0.0004\n"
        "DIST\tS1  P1   0.0001\n"
        "SDIR\tS2  P2   0.0005   0.0006\n"
        "PTDST\tP1  P2   0.0002\n"
        "PTHDIF\tP1  P2   0.0007\n"
        "RELAT\tP1  P2\n");
  MessageBoxesSeen boxes;
  TypeWhenTheFileDialogShows(folder.path(), "net.trg");
  FileMenu(command::importTrgFile)->trigger();
  EXPECT_EQ(boxes.said, std::vector<std::string>());

  // The cast keeps a null result null, so the same lookup serves to show that an object is there
  // and, further down, that one was left out.
  const auto object = [&network](const char* name) {
    return static_cast<Object*>(network.FindByName("", name, VeskItem::nameShort));
  };
  // The states follow from the status words: f, FIX and 0 give 0; w, FLT and 1 give 1; UNK and 2
  // give 2. P1's "5 FIX, 8 FLT, 1 UNK" thus becomes 0, 1, 2. The SCALE record carries no status
  // words, and B1 is expected with 2 throughout.
  const struct {
    const char* name;
    const char* type;
    double x, y, z;
    int states[3];
  } objects[] = {{"S1", "Station", 0, 0, 0, {0, 0, 0}},
                 {"S2", "Station", 10, 0, 0, {0, 1, 0}},
                 {"P1", "Point", 5, 8, 1, {0, 1, 2}},
                 {"P2", "Point", 6, -2, 0.5, {0, 1, 2}},
                 {"B1", "Scale", 1, 2, 3, {2, 2, 2}}};
  for (const auto& o : objects) {
    Object* read = object(o.name);
    ASSERT_NE(read, nullptr) << o.name;
    EXPECT_EQ(read->GetTypeName(), o.type);
    const Location& at = read->GetLocation();
    EXPECT_EQ((std::vector<double>{at.x, at.y, at.z}), (std::vector<double>{o.x, o.y, o.z})) << o.name;
    EXPECT_EQ((std::vector<int>{at.state[0], at.state[1], at.state[2]}),
              (std::vector<int>(std::begin(o.states), std::end(o.states))))
        << o.name;
  }
  const Location& rotation = object("S1")->GetRotationBlock();
  // The file gives the angle in radians and the document holds gon: half of pi, a quarter turn, is
  // 100 gon. The conversion can round, hence the tolerance, while the coordinates above are
  // compared exactly.
  EXPECT_NEAR(rotation.z, 100.0, 1e-12);
  EXPECT_EQ(rotation.state[2], Location::stateWeighted);

  // Each observation with the standard deviations the file plans for it.
  std::map<std::string, std::vector<double>> deviations;
  for (VeskItem* item : network.GetAllObservations()) {
    auto* observation = static_cast<Observation*>(item);
    // Looking up the key creates its entry, so an observation without components still appears in
    // the map, with an empty list, as the Relation does.
    std::vector<double>& of = deviations[observation->GetDisplayName(VeskItem::nameShort) + " " +
                                         std::string(item->GetRuntimeClass().name)];
    for (const auto& component : observation->GetComponentList())
      of.push_back(component->GetStdDev(observation, &document));
  }
  // The PDIR and DIST records for S1 and P1 end up in one Triplet: the distance's 0.0001 comes
  // first, then the direction's 0.0003 and 0.0004. The other records each give one observation of
  // their own.
  EXPECT_EQ(deviations, (std::map<std::string, std::vector<double>>{
                            {"S1 -> P1 Triplet", {0.0001, 0.0003, 0.0004}},
                            {"S2 -> P2 Direction", {0.0005, 0.0006}},
                            {"P1 -> P2 Distance", {0.0002}},
                            {"P1 -> P2 HeightDifference", {0.0007}},
                            {"P1 -> P2 Relation", {}}}));
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);

  // Lines whose words do not fit: the rest is imported, they are named.
  Write(File("worn.trg"),
        "POINT\tP3\t1 f\t2 x\t3 f\n"
        "POINT\tP4\t4 f\t5 f\t6 f\n"
        "POINT\tP5\tabc f\t8 f\t9 f\n"
        "POINT\tP6\t1 f\t2 f\n");
  TypeWhenTheFileDialogShows(folder.path(), "worn.trg");
  FileMenu(command::importTrgFile)->trigger();
  const std::string at = "'" + File("worn.trg") + "' line ";
  // The first import left this list empty, as checked above, so the one box belongs to this
  // import: all unreadable records are reported together.
  ASSERT_EQ(boxes.said.size(), 1u);
  std::vector<std::string> said = SplitLines(boxes.said[0]);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], "These records of the file cannot be read whole and were left out of the import:");
  said.erase(said.begin());
  // Sorting makes the comparison independent of the order of the reports. The expected list has to
  // be in byte order as well, so 'X3' stands before 'statX3'.
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, (std::vector<std::string>{at + "1: the status 'x' of X2 is none of f, w, FIX, FLT, UNK, 0, 1 and 2",
                                            at + "3: Problem matching token 'X1'",
                                            at + "4: Problem matching token 'X3'",
                                            at + "4: Problem matching token 'statX3'"}));
  EXPECT_NE(object("P4"), nullptr);
  // A record is taken whole or not at all: P3 has a readable first coordinate and still does not
  // appear.
  for (const char* left : {"P3", "P5", "P6"}) EXPECT_EQ(object(left), nullptr) << left;
  // An import that leaves records out is still one undo step, added to the one of the first
  // import.
  EXPECT_EQ(document.GetUndoStack().GetCount(), 2u);
}

TEST_F(FileChooserTest, ImportAndExportChoosersSayWhatTheyAreFor) {
  const struct {
    unsigned command;
    const char* title;
  } choosers[] = {{command::importVornFile, "Import Vorn File"},
                  {command::importDxfFile, "Import DXF File"},
                  {command::importTrgFile, "Import Vorn Target File"},
                  {command::exportInpFile, "Export Vorn Input File"}};
  for (const auto& chooser : choosers) {
    // Declared anew for each command, so a dialog that did not show would leave it empty and not
    // pass with the title before it.
    QString title;
    WhenTheFileDialogShows([&](QFileDialog& dialog) {
      title = dialog.windowTitle();
      dialog.reject();
    });
    FileMenu(chooser.command)->trigger();
    EXPECT_EQ(title.toStdString(), chooser.title);
  }
}

// The first dot counts, not the last: "a.b.vsk" gives "a.inp". A title without a dot is kept
// whole, so "Vesk1" gives "Vesk1.inp".
TEST_F(DocumentFileCommandsTest, TheInputFileExportProposesTheTitleUpToItsFirstDot) {
  const struct {
    const char* title;
    const char* proposed;
  } cases[] = {{"net.vsk", "net.inp"}, {"Vesk1", "Vesk1.inp"}, {"a.b.vsk", "a.inp"}};
  for (const auto& c : cases) {
    CVeskDoc document;
    document.SetTitle(c.title);
    EXPECT_EQ(ProposedInputFileName(document), c.proposed) << c.title;
  }
}

TEST_F(DocumentFileCommandsTest, TheExportAsksForANewOrExistingFileAndReplacesItOnceAgreed) {
  Document source;
  source.document.SetTitle("net.vsk");
  const std::string path = File("old.inp");
  Write(path, "kept until replaced\n");
  ui.expectFileDialog(path);
  // The writer's dialog shows what it wrote; Esc closes it.
  QTimer::singleShot(0, [] {
    // The timer must fire while the export is waiting in its modal dialog, since that wait ends
    // when the dialog closes. The cast gives null for another window, or for none, and no key is
    // sent then.
    if (auto* window = dynamic_cast<ImportDialogWindow*>(QApplication::activeModalWidget()))
      QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_TRUE(ExportInputFile(source.document));
  ASSERT_EQ(ui.fileDialogs().size(), 1u);
  const ui::FileDialogRequest& request = ui.fileDialogs()[0];
  EXPECT_EQ(request.mode, ui::FileDialogMode::Save);
  EXPECT_EQ(request.initialName, "net.inp");
  // A name that does not exist yet is allowed, and one that does needs the user's consent; the two
  // flags together cover both cases.
  EXPECT_FALSE(request.fileMustExist);
  EXPECT_TRUE(request.confirmOverwrite);
  const std::string written = ReadWhole(path);
  EXPECT_NE(written.find("Object Points\nP2 "), std::string::npos) << written;
  // Exporting reads the document and leaves nothing to undo.
  EXPECT_EQ(source.document.GetUndoStack().GetCount(), 0u);

  // An empty answer stands for a cancelled dialog: the export returns false, and the file keeps
  // what the first export wrote.
  ui.expectFileDialog(std::nullopt);
  EXPECT_FALSE(ExportInputFile(source.document));
  EXPECT_EQ(ReadWhole(path), written);
}

TEST_F(DocumentFileCommandsTest, ATargetFileImportIsOneUndoStepAndAFailedOneLeavesNothing) {
  Document target;
  const std::string good = File("good.trg");
  Write(good, "POINT\tP1\t1 FIX\t2 FIX\t3 FIX\n");
  EXPECT_TRUE(ImportTargetFile(target.document, "Target", good));
  // P2 was there before, and the imported P1 is added after it.
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"P2", "P1"}));
  EXPECT_EQ(target.document.GetUndoStack().GetCount(), 1u);
  EXPECT_EQ(target.document.GetActionMode(), CVeskDoc::modeNormal);
  target.document.OnEditUndo();
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"P2"}));

  // P3 is added before P2's name conflict is cancelled: P3 goes again.
  const std::string conflicting = File("conflict.trg");
  Write(conflicting, "POINT\tP3\t1 FIX\t2 FIX\t3 FIX\nPOINT\tP2\t4 FIX\t5 FIX\t6 FIX\n");
  CancellingChooser chooser;
  // The chooser is registered by address and lives in this test, so it is taken back right after
  // the import. The check in between is an EXPECT, which does not return early and so cannot skip
  // that.
  SetConflictChooser(&chooser);
  // Taken after the undo above, so the checks below compare with the state just before the failing
  // import.
  const std::size_t undoSteps = target.document.GetUndoStack().GetCount();
  EXPECT_FALSE(ImportTargetFile(target.document, "Target", conflicting));
  SetConflictChooser(nullptr);
  EXPECT_EQ(chooser.asked, 1);
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"P2"}));
  // The cancelled import also leaves no step on the stack, so a later undo does not meet half an
  // import.
  EXPECT_EQ(target.document.GetUndoStack().GetCount(), undoSteps);
  EXPECT_EQ(target.document.GetActionMode(), CVeskDoc::modeNormal);

  // A file the connection cannot read is reported and changes nothing.
  const std::string unreadable = File("folder.trg");
  // A folder under the file's name exists but cannot be read as a file, whatever rights the user
  // running the tests has.
  std::filesystem::create_directory(unreadable);
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(ImportTargetFile(target.document, "Target", unreadable));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  // The test asks just that the message names the file; the rest of the wording is left open.
  EXPECT_NE(ui.messageBoxes()[0].text.find("folder.trg"), std::string::npos) << ui.messageBoxes()[0].text;
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"P2"}));
  EXPECT_EQ(target.document.GetUndoStack().GetCount(), undoSteps);
  EXPECT_EQ(target.document.GetActionMode(), CVeskDoc::modeNormal);
}

}  // namespace
}  // namespace vesk::test
