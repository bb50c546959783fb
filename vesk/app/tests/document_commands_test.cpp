/*
 * Runs menu commands that change, copy, draw or import into a document and checks the document,
 * its undo stack and its file afterwards. The fixture writes a two-point file and opens it through
 * the document template, so each test starts with an unmodified document that has a path. Answers
 * to message boxes and file dialogs are queued before the command that asks for them. After a
 * change, the tests look a command up again before reading whether it is enabled.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentCommands.h"
#include "vesk/app/DocumentPicture.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/FontColourDialogs.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/VeskDataHelper.h"

namespace vesk::test {
namespace {

using namespace command;
using Names = std::vector<std::string>;

// Names come in the network's order, so comparing them also shows that an undo puts the points
// back in their old places.
Names PointNames(const CVeskDoc& document) {
  Names names;
  for (const VeskItem* point : document.GetNetwork().GetPoints()) names.push_back(point->GetShortName());
  return names;
}

// Picks a font of 14 points in green.
class PickingDialogs : public FontColourDialogs {
public:
  // The choice goes back through both references, and true stands for a dialog closed with OK.
  bool PickFont(LogFont& font, Colour& colour) override {
    font.height = -14;
    colour = Rgb(0, 128, 0);
    return true;
  }
};

// The application with one document of the points P1 (1, 2, 3) and P2
// (40, 5, 90), opened from its file.
class DocumentCommandsTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    app = Start({});
    // This document only serves to write the file and is gone after SetUp. The tests work on the
    // one opened from it.
    CVeskDoc source;
    for (const auto& [name, x, y, z] : {std::tuple{"P1", 1.0, 2.0, 3.0}, std::tuple{"P2", 40.0, 5.0, 90.0}}) {
      auto point = std::make_unique<Point>();
      // PointNames reads the short name, so it has to be set along with the long one.
      point->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
      point->GetLocation().SetXYZ(x, y, z);
      source.GetNetwork().AddObject(std::move(point), 1);
    }
    source.GetExtent(1, false);
    ASSERT_TRUE(SaveDocumentFile(source, File("net.vsk")));
    document = app->GetDocTemplate().OpenDocumentFile(File("net.vsk"));
    ASSERT_NE(document, nullptr);
  }
  void TearDown() override {
    // Closing a modified document asks whether to save it. Clearing the flag keeps Quit from
    // meeting a question no test has queued an answer for.
    document->SetModifiedFlag(false);
    Quit(app);
    AppTest::TearDown();
  }
  QAction* Menu(const QString& title, unsigned id) { return MenuCommand(*app->GetMainFrame(), title, id); }
  // Valid only while a plan view is the active view of the active frame, since the result of the
  // cast is dereferenced at once.
  CVeskView& PlanView() {
    return *dynamic_cast<CVeskView*>(app->GetMainFrame()->ActiveFrame()->ActiveView());
  }

  std::unique_ptr<CVeskApp> app;
  CVeskDoc* document = nullptr;
};

TEST_F(DocumentCommandsTest, ClearAllAsksErasesAsOneUndoStepAndIsOffForAnEmptyNetwork) {
  QAction* clear = Menu("&Edit", clearAll);
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(clear->isEnabled());
  // Cancel first: the points and the modified flag must be untouched.
  ui.expectMessageBox(IDCANCEL);
  clear->trigger();
  EXPECT_EQ(PointNames(*document), (Names{"P1", "P2"}));
  EXPECT_FALSE(document->IsModified());

  // Selects a point that is about to be erased, so that the check below shows the view does not
  // hold on to it.
  PlanView().SetSelection({document->GetNetwork().GetPoints()[0]});
  ui.expectMessageBox(IDOK);
  clear->trigger();
  // The list of boxes keeps the cancelled one too, so the box just answered has index 1.
  ASSERT_EQ(ui.messageBoxes().size(), 2u);
  EXPECT_EQ(ui.messageBoxes()[1].text, "Erase everything");
  EXPECT_TRUE(document->IsModelEmpty());
  EXPECT_TRUE(PlanView().GetSelection().empty());
  EXPECT_EQ(PlanView().GetMouseMode(), CVeskView::modeSelect);
  EXPECT_TRUE(document->IsModified());
  EXPECT_FALSE(Menu("&Edit", clearAll)->isEnabled());

  QAction* undo = Menu("&Edit", editUndo);
  ASSERT_TRUE(undo->isEnabled());
  // A single undo has to bring back both points, coordinates included; one step per point would
  // restore only one of them.
  undo->trigger();
  EXPECT_EQ(PointNames(*document), (Names{"P1", "P2"}));
  EXPECT_DOUBLE_EQ(document->GetNetwork().GetPoints()[1]->GetLocation().z, 90.0);
  EXPECT_TRUE(Menu("&Edit", clearAll)->isEnabled());
}

TEST_F(DocumentCommandsTest, ChangeFontStoresTheChoiceAndClosingAsksToSaveIt) {
  PickingDialogs dialogs;
  // Puts the picking dialogs in place until the end of the test. They are declared first so that
  // they outlive the scope that refers to them.
  const FontColourDialogsScope scope(dialogs);
  QAction* font = Menu("&View", changeFont);
  ASSERT_NE(font, nullptr);
  font->trigger();
  EXPECT_EQ(document->textFont.height, -14);
  EXPECT_EQ(document->textColour, Rgb(0, 128, 0));
  EXPECT_TRUE(document->GetUndoStack().IsEmpty()) << "no undo step records it";

  ui.expectMessageBox(IDCANCEL);
  // True means that the command was carried out, not that the document closed: Cancel leaves it
  // open.
  ASSERT_TRUE(app->GetMainFrame()->Router().Execute(fileClose));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "Save changes to " + File("net.vsk") + "?");
  EXPECT_EQ(app->GetDocTemplate().Documents().size(), 1u) << "Cancel keeps it open";
}

TEST_F(DocumentCommandsTest, CopyDocumentPutsTheFileBytesAndThePictureOnTheClipboard) {
  QAction* copy = Menu("&Edit", copyDocument);
  ASSERT_NE(copy, nullptr);
  copy->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(documentFileMimeType));
  EXPECT_FALSE(data->hasFormat(documentMimeType)) << "not the drag header";
  const QByteArray bytes = data->data(documentFileMimeType);
  const std::string copied = File("copied.vsk");
  // The bytes go through a file because the reader takes a path. Binary mode keeps them unaltered,
  // and the temporary stream is closed at the end of this statement, before the file is opened
  // again.
  std::ofstream(copied, std::ios::binary).write(bytes.constData(), bytes.size());
  CVeskDoc readBack;
  ASSERT_TRUE(OpenDocumentFile(readBack, copied));
  EXPECT_EQ(PointNames(readBack), (Names{"P1", "P2"}));
  EXPECT_DOUBLE_EQ(readBack.GetNetwork().GetPoints()[1]->GetLocation().x, 40.0);

  ASSERT_TRUE(data->hasImage());
  const QImage picture = qvariant_cast<QImage>(data->imageData());
  // Plane 0 is the one the plan view shows here, and the picture has one pixel for each unit of
  // its extent.
  const DevicePoint size = document->GetPlayGround()->GetLogicalExtent(0);
  EXPECT_EQ(picture.size(), QSize(size.x, size.y));
  EXPECT_FALSE(document->IsModified());
}

// The picture is the drawing of the plane the first 2-D view shows, sized
// in hundredths of an inch, and drawn with the document as the current one.
TEST_F(DocumentCommandsTest, ThePictureOfASideViewHasTheSideViewsExtentAndInk) {
  PlayGround& frame = *document->GetPlayGround();
  PlanView().SetPlane(1);
  // The two resolutions differ so that a mix-up of the axes would show. An extent of 480 across
  // gives 480 * 100 / 96 = 500, the same 480 down gives 480 * 100 / 120 = 400.
  const QSize extent = DocumentPictureExtent(*document, 96.0, 120.0);
  const DevicePoint side = frame.GetLogicalExtent(1);
  EXPECT_EQ(extent, QSize(static_cast<int>(std::lround(side.x * 100.0 / 96.0)),
                          static_cast<int>(std::lround(side.y * 100.0 / 120.0))));
  const DevicePoint plan = frame.GetLogicalExtent(0);
  // Were both heights equal, the check above could not tell which plane had been measured.
  EXPECT_NE(side.y, plan.y) << "Z spans 87 m, Y only 3 m";

  const QImage picture = DrawDocumentPicture(*document, 96.0, 96.0);
  ASSERT_EQ(picture.size(), QSize(side.x, side.y));
  // Counts the pixels that are not pure white; a picture left blank would give 0.
  int ink = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ink += picture.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 0);
  EXPECT_EQ(GetApp()->GetDrawingDocument(), nullptr) << "no longer drawn";

  // Back on plane 0 the height has to follow the plan's extent, so the plane is read at each call
  // and not remembered.
  PlanView().SetPlane(0);
  EXPECT_EQ(DocumentPictureExtent(*document, 96.0, 96.0).height(),
            static_cast<int>(std::lround(plan.y * 100.0 / 96.0)));
}

// A target file naming ABCDEFGH twice: the second can be given no number.
// The refusal is shown, the document stays as it was, byte for byte, and
// the program goes on.
TEST_F(DocumentCommandsTest, ATargetImportOfANameThatCannotBeNumberedChangesNothing) {
  // Q1 comes first and is valid by itself, so the import has already read good data when it fails,
  // and that must not stay either. ABCDEFGH fills all 8 characters, so any number added to it
  // would be too long.
  const std::string targets = File("full.trg");
  std::ofstream(targets) << "POINT\tQ1\t1 FIX\t2 FIX\t3 FIX\n"
                            "POINT\tABCDEFGH\t4 FIX\t5 FIX\t6 FIX\n"
                            "POINT\tABCDEFGH\t7 FIX\t8 FIX\t9 FIX\n";
  // Saves once before the import so that the bytes compared at the end were both written from this
  // opened document by the same command.
  Menu("&File", fileSave)->trigger();
  const std::string saved = ReadWhole(File("net.vsk"));
  ASSERT_FALSE(saved.empty());

  ui.expectFileDialog(targets);
  ui.expectMessageBox(IDOK);
  AppendANumberWhenAConflictShows();
  QAction* import = Menu("&File", importTrgFile);
  ASSERT_NE(import, nullptr);
  import->trigger();
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "No free name with the prefix 'ABCDEFGH' fits into 8 characters");
  EXPECT_EQ(PointNames(*document), (Names{"P1", "P2"}));
  EXPECT_TRUE(document->GetUndoStack().IsEmpty());
  // An import that stops halfway must also leave the action mode as it was, not only the points
  // and the undo stack.
  EXPECT_EQ(document->GetActionMode(), CVeskDoc::modeNormal);
  Menu("&File", fileSave)->trigger();
  EXPECT_EQ(ReadWhole(File("net.vsk")), saved);
}

TEST_F(DocumentCommandsTest, DeleteIsOfferedForThePlanViewsSelectionAndReachesIt) {
  QAction* remove = Menu("&Edit", editDelete);
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(remove->isEnabled()) << "nothing selected";

  PlanView().SetSelection({document->GetNetwork().GetPoints()[0]});
  // Looked up again because the selection has changed since the command was found disabled.
  remove = Menu("&Edit", editDelete);
  ASSERT_TRUE(remove->isEnabled());
  ui.expectMessageBox(IDOK);
  remove->trigger();
  EXPECT_EQ(PointNames(*document), Names{"P2"});
  // The deletion is recorded as one undo step.
  EXPECT_EQ(document->GetUndoStack().GetCount(), 1u);

  // A new document has nothing to delete.
  Menu("&File", fileNew)->trigger();
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 2u);
  // The new document is now the active one, and the state of the command follows it, although the
  // first document still holds P2.
  EXPECT_FALSE(Menu("&Edit", editDelete)->isEnabled());
}

}  // namespace
}  // namespace vesk::test
