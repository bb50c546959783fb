// The viewer: which pages it opens for what, and what it reports.
#include "CBrevicViewer.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ViewerTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "com/object.h"
#include "com/registry.h"
#include "data_util/BrevicList.h"
#include "data_util/BrevicObjects.h"
#include "data_util/MetaFields.h"
#include "data_util/XmlDocuments.h"
#include "ui/ScriptedUiService.h"

namespace brevic_viewer::testing {
namespace {

using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

// findChild matches by object name and searches the whole subtree, so the frame's tab widget must
// be named "pages"; without one the result is null, and the callers here use it unchecked.
QTabWidget* tabsOf(QDialog& frame) { return frame.findChild<QTabWidget*>("pages"); }

std::vector<std::string> tabTitles(QDialog& frame) {
  std::vector<std::string> titles;
  QTabWidget* tabs = tabsOf(frame);
  for (int i = 0; i < tabs->count(); ++i) titles.push_back(tabs->tabText(i).toStdString());
  return titles;
}

// Returns the first top-level row whose first column equals the key, or null. Nested rows are not
// searched, so a field inside a child record is not found here.
QTreeWidgetItem* topRow(QWidget* page, const char* key) {
  QTreeWidget* list = page->findChild<QTreeWidget*>("list");
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == key) return list->topLevelItem(i);
  return nullptr;
}

// Types `text` as the value of the top-level field `key` on the page.
void typeValue(QWidget* page, const char* key, const char* text) {
  QTreeWidgetItem* row = topRow(page, key);
  // The assertion ends this helper and not the calling test, so a missing row is reported and no
  // click is sent with a null item.
  ASSERT_NE(nullptr, row) << key;
  // Emitting the signal stands in for a mouse click on the value column and needs no screen
  // position. It precedes setText so that the text goes to this row's value.
  Q_EMIT page->findChild<QTreeWidget*>("list")->itemClicked(row, 1);
  page->findChild<QLineEdit*>("edit")->setText(text);
}

// Gives every record a title and an integer field "v" of 1, the known start value against which
// the tests compare their edits.
ComPtr<IBrevics> collectionOfTitledRecords(std::initializer_list<const char*> titles) {
  ComPtr<IBrevics> collection = CreateBrevics();
  for (const char* title : titles) {
    ComPtr<IBrevic> record = AppendNewItem(collection.get());
    SetTitle(record.get(), title);
    setField(record.get(), "v", ComVariant(int32_t{1}));
  }
  return collection;
}

// Registers the modules once for the suite and creates a new viewer for each test. Members are
// destroyed in reverse order, so the viewer goes first, then the scope, and last the scripted
// service that the scope refers to.
class ViewerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { registerModules(); }

  void SetUp() override {
    com::check(com::createInstance<CBrevicViewer>(nullptr, IBrevicViewer::iid, viewer.putVoid()));
  }

  LONG displayItems(IUnknown* object, HRESULT expected = S_OK) {
    ComVariant data = VariantFromObject(object);
    // The count starts at -1, a value no successful call reports, so a call that leaves it
    // unwritten can be told from one that applied 0 edits.
    LONG applied = -1;
    EXPECT_EQ(expected, viewer->DisplayItems(ComBSTR("Items"), &data, &applied));
    return applied;
  }

  QApplication& app = application();
  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
  ComPtr<IBrevicViewer> viewer;
};

TEST_F(ViewerTest, DisplayItemsOpensOnePageTitledByEachRecord) {
  ComPtr<IBrevics> collection = collectionOfTitledRecords({"first", "second", "third"});
  // The checks are handed over before the call that opens the frame, since they run while the
  // frame is up and their button click closes it.
  whenFrameShown([](QDialog& frame) {
    EXPECT_EQ("Items", frame.windowTitle().toStdString());
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), tabTitles(frame));
    EXPECT_FALSE(frameButtonEnabled(frame, "Apply"));
    clickFrameButton(frame, "Cancel");
  });
  EXPECT_EQ(0, displayItems(collection.get()));
}

// An empty collection is still a valid one: the frame opens with 0 tabs and OK reports 0 applied
// edits.
TEST_F(ViewerTest, DisplayItemsOfAnEmptyCollectionShowsNoPage) {
  ComPtr<IBrevics> collection = CreateBrevics();
  whenFrameShown([](QDialog& frame) {
    EXPECT_EQ(0, tabsOf(frame)->count());
    clickFrameButton(frame, "OK");
  });
  EXPECT_EQ(0, displayItems(collection.get()));
}

TEST_F(ViewerTest, DisplayItemsOpensNoFrameForWhatIsNoRecord) {
  const ComPtr<IXMLDOMDocument> document = NewXMLDocument();
  // An object that is no record gives S_FALSE, a success code, and the count keeps its -1.
  EXPECT_EQ(-1, displayItems(document.get(), S_FALSE));

  // A plain number holds no object at all, so here a failure code is expected instead of S_FALSE.
  ComVariant number(int32_t{4});
  LONG applied = -1;
  EXPECT_TRUE(FAILED(viewer->DisplayItems(ComBSTR("Items"), &number, &applied)));
  EXPECT_EQ(-1, applied);
  EXPECT_TRUE(FAILED(viewer->ShowPage(ComBSTR("Item"), ComVariant())));
}

// Changes "v" from 1 to 2 and applies it, which disables Apply again. Cancel then closes the frame
// without undoing the change, so the count is 1 and the collection's own record holds 2.
TEST_F(ViewerTest, AnAppliedEditIsReportedAndCancelAfterwardsKeepsIt) {
  ComPtr<IBrevics> collection = collectionOfTitledRecords({"only"});
  whenFrameShown([](QDialog& frame) {
    typeValue(tabsOf(frame)->widget(0), "v", "2");
    EXPECT_TRUE(frameButtonEnabled(frame, "Apply"));
    clickFrameButton(frame, "Apply");
    EXPECT_FALSE(frameButtonEnabled(frame, "Apply"));
    clickFrameButton(frame, "Cancel");
  });
  EXPECT_EQ(1, displayItems(collection.get()));
  ComPtr<IDispatch> record;
  com::check(collection->Item(0, record.put()));
  EXPECT_EQ(2, field(record.as<IBrevic>().get(), "v").lVal);
}

TEST_F(ViewerTest, ShowPageShowsTheTreeAndNeverEnablesApply) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(NewChildItem(record.get(), "sub").get(), "x", ComVariant("ex"));
  // The second round reuses the same viewer and record, so it also checks that a closed frame
  // leaves both fit for another call.
  for (const char* caption : {"One", "Two"}) {
    whenFrameShown([caption](QDialog& frame) {
      EXPECT_EQ(caption, frame.windowTitle().toStdString());
      ASSERT_EQ(1, tabsOf(frame)->count());
      QTreeWidget* tree = tabsOf(frame)->widget(0)->findChild<QTreeWidget*>("tree");
      // findChild looks at descendants and not at the page itself, so a page that is the tree has
      // to be recognised by a cast.
      if (!tree) tree = qobject_cast<QTreeWidget*>(tabsOf(frame)->widget(0));
      ASSERT_NE(nullptr, tree);
      ASSERT_EQ(1, tree->topLevelItemCount());
      EXPECT_EQ("sub", tree->topLevelItem(0)->text(0).toStdString());
      ASSERT_EQ(1, tree->topLevelItem(0)->childCount());
      EXPECT_EQ("ex", tree->topLevelItem(0)->child(0)->text(1).toStdString());
      EXPECT_FALSE(frameButtonEnabled(frame, "Apply"));
      clickFrameButton(frame, "OK");
    });
    EXPECT_EQ(S_OK, viewer->ShowPage(ComBSTR(caption), VariantFromObject(record.get())));
  }
}

// Looks up the class by its ProgID and edits through ShowBrevicList. Typing "42" on the second
// page must leave the first record at 1 and change the second from 1 to 42, still as VT_I4 and not
// as text.
TEST_F(ViewerTest, ViewerCreatedByProgIdAppliesAnEditOnTheSecondPage) {
  CLSID viewerClass{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"BrevicLib.BrevicViewer", &viewerClass));
  EXPECT_EQ(data_util::CLSID_BrevicViewer, viewerClass);
  ComPtr<IBrevics> collection = collectionOfTitledRecords({"one", "two"});
  whenFrameShown([](QDialog& frame) {
    ASSERT_EQ(2, tabsOf(frame)->count());
    tabsOf(frame)->setCurrentIndex(1);
    typeValue(tabsOf(frame)->widget(1), "v", "42");
    clickFrameButton(frame, "OK");
  });
  EXPECT_EQ(1, ShowBrevicList("Points", collection.get()));

  ComPtr<IDispatch> first, second;
  com::check(collection->Item(0, first.put()));
  com::check(collection->Item(1, second.put()));
  const ComVariant changed = field(second.as<IBrevic>().get(), "v");
  EXPECT_EQ(VT_I4, changed.vt);
  EXPECT_EQ(42, changed.lVal);
  EXPECT_EQ(1, field(first.as<IBrevic>().get(), "v").lVal);
  EXPECT_EQ("two", GetTitle(second.as<IBrevic>().get()));
}

}  // namespace
}  // namespace brevic_viewer::testing
