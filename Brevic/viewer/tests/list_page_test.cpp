// The list page: rows, cell paths, commands and marks.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ViewerTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "com/safearray.h"
#include "data_util/BrevicObjects.h"
#include "data_util/ImageItem.h"
#include "data_util/MetaFields.h"
#include "data_util/TypeMarks.h"
#include "ui/ScriptedUiService.h"

namespace brevic_viewer::testing {
namespace {

using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

// Reads the key column of the rows directly under `parent`, or of the top level when it is null.
std::vector<std::string> rowTexts(QTreeWidgetItem* parent, QTreeWidget* list) {
  std::vector<std::string> texts;
  const int count = parent ? parent->childCount() : list->topLevelItemCount();
  for (int i = 0; i < count; ++i)
    texts.push_back((parent ? parent->child(i) : list->topLevelItem(i))->text(0).toStdString());
  return texts;
}

// Flattens submenus by putting their text in front: an enabled "Item" inside a submenu "Insert"
// reads "Insert Item". A submenu with nothing enabled adds nothing.
std::vector<std::string> enabledMenuEntries(QMenu* menu) {
  std::vector<std::string> entries;
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      for (const auto& inner : enabledMenuEntries(action->menu()))
        entries.push_back(action->text().remove('&').toStdString() + " " + inner);
    } else if (action->isEnabled() && !action->isSeparator()) {
      entries.push_back(action->text().remove('&').toStdString());
    }
  }
  return entries;
}

// Three points sharing the keys name and X1, in the collection "pts".
ComPtr<IBrevic> recordWithPoints() {
  ComPtr<IBrevic> record = CreateBrevic();
  ComPtr<IBrevics> points = NewSubCollection(record.get(), "pts");
  for (int i = 0; i < 3; ++i) {
    ComPtr<IBrevic> point = AppendNewItem(points.get());
    setField(point.get(), "name", ComVariant("P" + std::to_string(i)));
    setField(point.get(), "X1", ComVariant(double(i)));
  }
  return record;
}

// Message boxes and file dialogs are answered by the scripted `ui`, so a test queues each answer
// before the step that asks. `scope` is declared after `ui` and is therefore destroyed before it.
class ListPageTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { registerModules(); }

  QApplication& app = application();
  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
};

// A nested record starts as one collapsed row. A double click on its key adds the children under
// that row, a second one takes them away, and a child's path joins the keys with '|'. The title
// must not show up as a row.
TEST_F(ListPageTest, ShowsVisibleKeysAndOpensNestedRecordsInPlace) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "a", ComVariant(int32_t{3}));
  ComPtr<IBrevic> sub = NewChildItem(record.get(), "sub");
  setField(sub.get(), "x", ComVariant("ex"));
  setField(sub.get(), "y", ComVariant("why"));
  SetTitle(record.get(), "Station");
  ListPageFixture shown(record.get());
  ListPage& page = shown.page();

  EXPECT_EQ((std::vector<std::string>{"a", "sub"}), rowTexts(nullptr, page.list()));
  QTreeWidgetItem* subRow = shown.row("sub");
  EXPECT_EQ(ListPage::CollapsedIcon, ListPage::rowIcon(subRow));
  EXPECT_EQ("3", shown.row("a")->text(1).toStdString());

  page.doubleClickCell(subRow, 0);
  EXPECT_EQ((std::vector<std::string>{"x", "y"}), rowTexts(subRow, page.list()));
  EXPECT_EQ(ListPage::ExpandedIcon, ListPage::rowIcon(subRow));
  EXPECT_EQ("sub|y", page.rowPath(subRow->child(1)));
  EXPECT_EQ("why", subRow->child(1)->text(1).toStdString());

  page.doubleClickCell(subRow, 0);
  EXPECT_EQ(0, subRow->childCount());
  EXPECT_EQ(ListPage::CollapsedIcon, ListPage::rowIcon(subRow));
}

// Follows one edit from a collection element's cell to the caller's record. The points share the
// keys X1 and name, which become columns 1 and 2, so column 2 of element 0 has the path
// pts[0]name.
TEST_F(ListPageTest, CollectionElementsGetColumnsAndTheirEditsReachTheElement) {
  ComPtr<IBrevic> record = recordWithPoints();
  ListPageFixture shown(record.get());
  ListPage& page = shown.page();
  QTreeWidgetItem* points = shown.row("pts");
  page.doubleClickCell(points, 0);
  ASSERT_EQ(3, points->childCount());

  QTreeWidgetItem* first = points->child(0);
  // Columns follow the records' key order, in which capitals come first.
  page.clickCell(first, 2);
  QTreeWidgetItem* header = page.list()->headerItem();
  EXPECT_EQ("X1", header->text(1).toStdString());
  EXPECT_EQ("name", header->text(2).toStdString());
  EXPECT_EQ("pts[0]name", page.rowPath(first, 2));
  EXPECT_EQ("P0", page.editBox()->text().toStdString());

  // Setting the text is enough to record the edit; nothing has to confirm it before Apply.
  page.editBox()->setText("Q0");
  EXPECT_EQ(S_OK, page.Apply());
  ComPtr<IBrevics> applied;
  com::check(record->get_subCollection(ComBSTR("pts"), applied.put()));
  ComPtr<IDispatch> element;
  com::check(applied->Item(0, element.put()));
  EXPECT_EQ("Q0", field(element.as<IBrevic>().get(), "name").toString());
  EXPECT_EQ("Q0", first->text(2).toStdString());
}

// A record typed "Point" takes one plain row with its members side by side instead of a row that
// opens: X is column 1, Y is column 2, and the path of the second is pt|Y.
TEST_F(ListPageTest, CompoundValuesShowTheirMembersAsColumns) {
  ComPtr<IBrevic> record = CreateBrevic();
  ComPtr<IBrevic> point = NewChildItem(record.get(), "pt");
  SetTypeOf(point.get(), ComVariant("Point"));
  setField(point.get(), "X", ComVariant(1.5));
  setField(point.get(), "Y", ComVariant(2.5));
  ListPageFixture shown(record.get());
  ListPage& page = shown.page();
  QTreeWidgetItem* row = shown.row("pt");
  EXPECT_EQ(ListPage::PlainIcon, ListPage::rowIcon(row));
  EXPECT_EQ("2.5", row->text(2).toStdString());

  page.clickCell(row, 2);
  QTreeWidgetItem* header = page.list()->headerItem();
  EXPECT_EQ((std::vector<std::string>{"Key", "X", "Y"}),
            (std::vector<std::string>{header->text(0).toStdString(), header->text(1).toStdString(),
                                      header->text(2).toStdString()}));
  EXPECT_EQ("pt|Y", page.rowPath(row, 2));
  // The text "4" arrives as the double 4.0, because the field held a double before.
  page.editBox()->setText("4");
  EXPECT_EQ(S_OK, page.Apply());
  const auto applied = ObjectFromVariant<IUnknown>(field(record.get(), "pt")).as<IBrevic>();
  EXPECT_EQ(4.0, field(applied.get(), "Y").dblVal);
}

// With no row under the cursor, commands that need one, such as Delete or Duplicate, must be
// missing from the enabled entries. Order is compared too, so moving a menu entry means changing
// this list.
TEST_F(ListPageTest, ContextMenuOnEmptySpaceOffersTheCommandsThatNeedNoRow) {
  ComPtr<IBrevic> record = CreateBrevic();
  ListPageFixture shown(record.get());
  shown.page().prepareContextMenu(nullptr);
  EXPECT_EQ((std::vector<std::string>{"Insert Item", "Insert Subitem", "Insert Subcollection",
                                      "Delete All", "Load From...", "Save As..."}),
            enabledMenuEntries(shown.page().contextMenu()));
}

// Each insert takes the next free name: the first finds nothing and uses "_", the second finds
// that taken and uses "__". Both fields exist only in the working copy, so the caller's record
// stays empty without an Apply.
TEST_F(ListPageTest, InsertItemOnEmptySpaceNamesNewFieldsWithUnderscores) {
  ComPtr<IBrevic> record = CreateBrevic();
  ListPageFixture shown(record.get());
  for (int i = 0; i < 2; ++i) {
    // The command takes no row itself; the row given here, or null for empty space, decides what
    // it acts on.
    shown.page().prepareContextMenu(nullptr);
    EXPECT_TRUE(shown.page().runCommand(ListPage::InsertItem));
  }
  EXPECT_EQ((std::vector<std::string>{"_", "__"}), keysOf(shown.working().get()));
  EXPECT_EQ(S_OK, shown.page().IsPageDirty());
  EXPECT_TRUE(keysOf(record.get()).empty());
}

// Duplicating "p" has to pass over "p_", which is taken, and end at "p__". Writing 2 into the
// copy's v must leave 1 in the original, which a copied reference would not.
TEST_F(ListPageTest, DuplicateMakesAnIndependentCopyUnderTheNextFreeName) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(NewChildItem(record.get(), "p").get(), "v", ComVariant(int32_t{1}));
  NewChildItem(record.get(), "p_");
  ListPageFixture shown(record.get());
  shown.page().prepareContextMenu(shown.row("p"));
  ASSERT_TRUE(shown.page().runCommand(ListPage::Duplicate));

  const ComPtr<IBrevic> working = shown.working();
  const auto original = ObjectFromVariant<IUnknown>(field(working.get(), "p")).as<IBrevic>();
  const auto copy = ObjectFromVariant<IUnknown>(field(working.get(), "p__")).as<IBrevic>();
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy.isSameObject(original));
  setField(copy.get(), "v", ComVariant(int32_t{2}));
  EXPECT_EQ(1, field(original.get(), "v").lVal);
}

// After Cancel the command returns false and the field stays; after OK both the field and its row
// are gone.
TEST_F(ListPageTest, DeleteRemovesTheFieldOnlyWhenConfirmed) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "a", ComVariant(int32_t{1}));
  ListPageFixture shown(record.get());
  ui.expectMessageBox(IDCANCEL);
  shown.page().prepareContextMenu(shown.row("a"));
  EXPECT_FALSE(shown.page().runCommand(ListPage::Delete));
  EXPECT_EQ((std::vector<std::string>{"a"}), keysOf(shown.working().get()));

  ui.expectMessageBox(IDOK);
  shown.page().prepareContextMenu(shown.row("a"));
  EXPECT_TRUE(shown.page().runCommand(ListPage::Delete));
  EXPECT_TRUE(keysOf(shown.working().get()).empty());
  EXPECT_EQ(0, shown.page().list()->topLevelItemCount());
  // The cancelled question is recorded as well, at index 0, so index 1 is the confirmed one.
  ASSERT_EQ(2u, ui.messageBoxes().size());
  EXPECT_EQ("Delete item 'a'", ui.messageBoxes()[1].text);
}

// The refusal is told through a message box, so an answer is queued although there is nothing to
// choose. Data and row stay as they were, and the same row can then be renamed to "b".
TEST_F(ListPageTest, RenamingToAnEmptyKeyIsRefusedAndTheOldKeyStays) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "a", ComVariant(int32_t{1}));
  ListPageFixture shown(record.get());
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(shown.page().renameRow(shown.row("a"), ""));
  ASSERT_EQ(1u, ui.messageBoxes().size());
  EXPECT_EQ("No empty key", ui.messageBoxes()[0].text);
  EXPECT_EQ((std::vector<std::string>{"a"}), keysOf(shown.working().get()));
  EXPECT_NE(nullptr, shown.row("a"));

  EXPECT_TRUE(shown.page().renameRow(shown.row("a"), "b"));
  EXPECT_EQ((std::vector<std::string>{"b"}), keysOf(shown.working().get()));
}

// Apply turns the selection into ~Status fields on nested records. The selected row gets
// "selected", an unselected one that had "selected" loses the field, and an unselected one with
// "deleted" keeps it, as that is not the selection's mark. The selected row "a" holds a number and
// cannot carry a mark.
TEST_F(ListPageTest, ApplyMarksSelectedRecordRowsAndClearsOnlyItsOwnMark) {
  ComPtr<IBrevic> record = CreateBrevic();
  ComPtr<IBrevic> chosen = NewChildItem(record.get(), "chosen");
  ComPtr<IBrevic> dropped = NewChildItem(record.get(), "dropped");
  ComPtr<IBrevic> deleted = NewChildItem(record.get(), "deleted");
  setField(dropped.get(), "~Status", ComVariant("selected"));
  setField(deleted.get(), "~Status", ComVariant("deleted"));
  setField(record.get(), "a", ComVariant(int32_t{1}));
  ListPageFixture shown(record.get());
  shown.row("chosen")->setSelected(true);
  shown.row("a")->setSelected(true);
  shown.page().prepareContextMenu(nullptr);
  shown.page().runCommand(ListPage::InsertColumn);  // makes the page dirty, changes no data
  EXPECT_EQ(S_OK, shown.page().Apply());

  const auto status = [&](const char* key) {
    const auto sub = ObjectFromVariant<IUnknown>(field(record.get(), key)).as<IBrevic>();
    return field(sub.get(), "~Status");
  };
  EXPECT_EQ("selected", status("chosen").toString());
  // A field that is absent reads as VT_ERROR, so the mark was removed and not just emptied.
  EXPECT_EQ(VT_ERROR, status("dropped").vt);
  EXPECT_EQ("deleted", status("deleted").toString());
  EXPECT_EQ(VT_I4, field(record.get(), "a").vt);
}

// Flags of 0 lack PAGE_EDITABLE. A disabled line edit still accepts setText from code, so the page
// itself has to ignore the change, which the empty edit list and the clean state show.
TEST_F(ListPageTest, APageThatIsNotEditableRecordsNothing) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "a", ComVariant(int32_t{1}));
  ListPageFixture shown(record.get(), 0);
  shown.page().clickCell(shown.row("a"), 1);
  EXPECT_FALSE(shown.page().editBox()->isEnabled());
  shown.page().editBox()->setText("2");
  EXPECT_TRUE(shown.page().pendingEdits().empty());
  EXPECT_EQ(S_FALSE, shown.page().IsPageDirty());
}

// Runs the same insert once per answer. Nothing is applied, so the first pass leaves `record`
// unchanged for the second. Yes puts "_" inside sub; No adds a sibling named after the clicked
// row, "sub_".
TEST_F(ListPageTest, InsertOnARecordRowAsksAndGoesOneLevelDeeperOnYes) {
  ComPtr<IBrevic> record = CreateBrevic();
  NewChildItem(record.get(), "sub");
  for (const int answer : {IDYES, IDNO}) {
    // A service for each pass keeps the count of one message box below free of the other pass.
    ui::ScriptedUiService caseUi;
    ui::ServiceScope caseScope(caseUi);
    ListPageFixture shown(record.get());
    QTreeWidgetItem* subRow = shown.row("sub");
    caseUi.expectMessageBox(answer);
    shown.page().prepareContextMenu(subRow);
    ASSERT_TRUE(shown.page().runCommand(ListPage::InsertItem));
    ASSERT_EQ(1u, caseUi.messageBoxes().size());
    EXPECT_EQ("Insert into the next level 'sub'", caseUi.messageBoxes()[0].text);

    const auto sub = ObjectFromVariant<IUnknown>(field(shown.working().get(), "sub")).as<IBrevic>();
    if (answer == IDYES) {
      EXPECT_EQ((std::vector<std::string>{"_"}), keysOf(sub.get()));
      EXPECT_EQ((std::vector<std::string>{"_"}), rowTexts(subRow, shown.page().list()));
      EXPECT_EQ("sub|_", shown.page().rowPath(subRow->child(0)));
    } else {
      EXPECT_TRUE(keysOf(sub.get()).empty());
      EXPECT_EQ((std::vector<std::string>{"sub", "sub_"}), keysOf(shown.working().get()));
    }
  }
}

// Uses one temporary file in both directions: a record saved there is loaded as a nested record,
// then the page is saved over the same file and read back.
TEST_F(ListPageTest, LoadFromAddsAFileAsASubRecordAndSaveAsWritesThePage) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("list-page-load-" + std::to_string(::getpid()) + ".xml");
  ComPtr<IBrevic> saved = CreateBrevic();
  setField(saved.get(), "height", ComVariant(2.5));
  com::check(saved->SaveAs(ComBSTR(file.string())));

  ComPtr<IBrevic> record = CreateBrevic();
  ListPageFixture shown(record.get());
  ui.expectFileDialog(file.string());
  shown.page().prepareContextMenu(nullptr);
  EXPECT_TRUE(shown.page().runCommand(ListPage::LoadFrom));

  ASSERT_EQ(1u, keysOf(shown.working().get()).size());
  // The key is read back, not assumed, so the test does not depend on how the page names a loaded
  // record.
  const std::string key = keysOf(shown.working().get())[0];
  const auto loaded =
      ObjectFromVariant<IUnknown>(field(shown.working().get(), key.c_str())).as<IBrevic>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(2.5, field(loaded.get(), "height").dblVal);
  EXPECT_NE(nullptr, shown.row(key.c_str()));

  // A cancelled choice leaves no empty record behind.
  ui.expectFileDialog(std::nullopt);
  shown.page().prepareContextMenu(nullptr);
  EXPECT_FALSE(shown.page().runCommand(ListPage::LoadFrom));
  EXPECT_EQ(1u, keysOf(shown.working().get()).size());

  // Save As on empty space writes what the page shows.
  ui.expectFileDialog(file.string());
  shown.page().prepareContextMenu(nullptr);
  EXPECT_TRUE(shown.page().runCommand(ListPage::SaveAs));
  // Starts empty, so the keys compared below can only come from the file.
  ComPtr<IBrevic> reread = CreateBrevic();
  com::check(reread->LoadFrom(ComBSTR(file.string()), nullptr));
  fs::remove(file);
  EXPECT_EQ(keysOf(shown.working().get()), keysOf(reread.get()));
}

// Changes two values in different ways, one through a file dialog opened by double click and one
// by typing, and expects a single Apply to write both. The 300 characters make sure that a long
// text is not cut.
TEST_F(ListPageTest, LocationRowsTakeAChosenFileAndEditsKeepLongTexts) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "location", ComVariant("old.bmp"));
  setField(record.get(), "note", ComVariant("short"));
  ListPageFixture shown(record.get());
  EXPECT_EQ(ListPage::LocationIcon, ListPage::rowIcon(shown.row("location")));
  ui.expectFileDialog("/data/new.bmp");
  shown.page().doubleClickCell(shown.row("location"), 1);
  EXPECT_FALSE(shown.page().editBox()->isEnabled());

  const std::string longText(300, 'x');
  shown.page().clickCell(shown.row("note"), 1);
  shown.page().editBox()->setText(QString::fromStdString(longText));
  EXPECT_EQ(S_OK, shown.page().Apply());
  EXPECT_EQ("/data/new.bmp", field(record.get(), "location").toString());
  EXPECT_EQ(longText, field(record.get(), "note").toString());
}

// A double click on an image row asks how to view it; No chooses text, which goes to the file
// picked in the dialog.
TEST_F(ListPageTest, AnImageRowWritesItsPixelsAsAMatrixFileWhenAskedForText) {
  namespace fs = std::filesystem;
  // Each pair is an element count and a lower bound, so this is three columns by two rows. The
  // first dimension varies fastest in memory, so the bytes 0 to 5 give the lines "0 1 2" and "3 4
  // 5".
  const SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  ComVariant pixels;
  pixels.vt = VT_ARRAY | VT_UI1;
  pixels.parray = SafeArrayCreate(VT_UI1, 2, bounds);
  for (uint8_t i = 0; i < 6; ++i) static_cast<uint8_t*>(pixels.parray->pvData)[i] = i;
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "picture", VariantFromObject(CImageItem(pixels).ToRecord().get()));
  ListPageFixture shown(record.get());
  ASSERT_EQ(ListPage::ImageIcon, ListPage::rowIcon(shown.row("picture")));

  const fs::path file = fs::temp_directory_path() / ("list-page-" + std::to_string(::getpid()) + ".dat");
  ui.expectMessageBox(IDNO);
  ui.expectFileDialog(file.string());
  shown.page().doubleClickCell(shown.row("picture"), 0);
  ASSERT_EQ(1u, ui.messageBoxes().size());
  EXPECT_EQ("image(Y), ascii(N)", ui.messageBoxes()[0].text);
  EXPECT_EQ("view as ...", ui.messageBoxes()[0].caption);
  ASSERT_EQ(1u, ui.fileDialogs().size());
  // Joining an empty name leaves a trailing separator: the dialog is expected to start in the
  // temporary directory without a file name.
  EXPECT_EQ((fs::temp_directory_path() / "").string(), ui.fileDialogs()[0].initialName);
  std::ifstream written(file);
  const std::string text{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  fs::remove(file);
  EXPECT_EQ("0 1 2 \n3 4 5 \n", text);
  // Writing the pixels out changes no data, so the page stays clean.
  EXPECT_EQ(S_FALSE, shown.page().IsPageDirty());
}

}  // namespace
}  // namespace brevic_viewer::testing
