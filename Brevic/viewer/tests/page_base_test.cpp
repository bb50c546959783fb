// What both pages share: taking their object, and writing edits back on Apply.
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "TreePage.h"
#include "ViewerTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "com/object.h"
#include "data_util/BrevicObjects.h"
#include "ui/ScriptedUiService.h"

namespace brevic_viewer::testing {
namespace {

using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

class PageBaseTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { registerModules(); }

  // Types `text` into the edit box for the value of the top-level field.
  static void typeValue(ListPageFixture& shown, const char* key, const char* text) {
    QTreeWidgetItem* row = shown.row(key);
    ASSERT_NE(nullptr, row) << key;
    // The click ties the edit box to this cell, so it has to come before the text is set.
    shown.page().clickCell(row, 1);
    shown.page().editBox()->setText(text);
  }

  QApplication& app = application();
  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
};

// One null among the objects refuses the whole list, including the valid record before it, so the
// later Activate finds no object and gives no widget.
TEST_F(PageBaseTest, NullObjectIsRefusedAndNothingIsStored) {
  ComPtr<TreePage> page;
  com::check(com::createInstance<TreePage>(nullptr, IPropertyPage::iid, page.putVoid()));
  ComPtr<IBrevic> record = CreateBrevic();
  IUnknown* objects[] = {record.get(), nullptr};
  EXPECT_EQ(E_INVALIDARG, page->SetObjects(2, objects));
  QWidget host;
  QWidget* widget = nullptr;
  EXPECT_EQ(E_UNEXPECTED, page->Activate(&host, &widget));
  EXPECT_EQ(nullptr, widget);
}

// The edit waits in the page until Apply: the record still reads 5 while the page is already
// dirty. The text "7" is then stored as a VT_I4, because the field held an integer, and no
// question is asked.
TEST_F(PageBaseTest, EditsReachTheObjectOnlyOnApplyConvertedToTheFieldsType) {
  ComPtr<IBrevic> record = CreateBrevic();
  setField(record.get(), "a", ComVariant(int32_t{5}));
  ListPageFixture shown(record.get());
  typeValue(shown, "a", "7");
  EXPECT_EQ(S_OK, shown.page().IsPageDirty());
  EXPECT_EQ(5, field(record.get(), "a").lVal);

  EXPECT_EQ(S_OK, shown.page().Apply());
  const ComVariant applied = field(record.get(), "a");
  EXPECT_EQ(VT_I4, applied.vt);
  EXPECT_EQ(7, applied.lVal);
  EXPECT_EQ(S_FALSE, shown.page().IsPageDirty());
  EXPECT_EQ("7", shown.row("a")->text(1).toStdString());
  EXPECT_TRUE(ui.messageBoxes().empty());
}

// The text "abc" cannot become the integer the field holds, so Apply asks. Yes stores the text
// itself and so changes the type to VT_BSTR; No keeps 5 as VT_I4 and drops the edit. Apply returns
// S_OK for both answers.
TEST_F(PageBaseTest, TextThatDoesNotConvertAsksWhetherToKeepIt) {
  struct Case {
    int answer;
    VARTYPE type;
    const char* text;
    bool editKept;
  };
  for (const Case& c : {Case{IDYES, VT_BSTR, "abc", true}, Case{IDNO, VT_I4, "5", false}}) {
    // Each case has its own service, record and page, so exactly one message box is expected each
    // time.
    ui::ScriptedUiService caseUi;
    ui::ServiceScope caseScope(caseUi);
    ComPtr<IBrevic> record = CreateBrevic();
    setField(record.get(), "a", ComVariant(int32_t{5}));
    ListPageFixture shown(record.get());
    typeValue(shown, "a", "abc");
    caseUi.expectMessageBox(c.answer);
    EXPECT_EQ(S_OK, shown.page().Apply());

    ASSERT_EQ(1u, caseUi.messageBoxes().size());
    EXPECT_EQ("Invalid value 'abc' for key 'a'.\nAccept or Skip Change", caseUi.messageBoxes()[0].text);
    EXPECT_EQ("Brevic", caseUi.messageBoxes()[0].caption);
    EXPECT_EQ(MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, caseUi.messageBoxes()[0].type);
    const ComVariant value = field(record.get(), "a");
    EXPECT_EQ(c.type, value.vt);
    EXPECT_EQ(c.text, value.toString());
    // After Yes the edit stays in the pending list under its key, although its text has been
    // written.
    EXPECT_EQ(c.editKept, shown.page().pendingEdits().count("a") == 1);
  }
}

// Two holders refer to one nested record. Changing "a" through Apply must reach `record` itself,
// yet leave `shared` with its field x, or the other holder would lose data it never offered for
// editing.
TEST_F(PageBaseTest, ApplyKeepsTheObjectAndLeavesSharedNestedRecordsWhole) {
  ComPtr<IBrevic> record = CreateBrevic();
  ComPtr<IBrevic> shared = CreateBrevic();
  setField(shared.get(), "x", ComVariant(int32_t{1}));
  setField(record.get(), "sub", VariantFromObject(shared.get()));
  setField(record.get(), "a", ComVariant(int32_t{5}));
  ComPtr<IBrevic> otherHolder = CreateBrevic();
  setField(otherHolder.get(), "sub", VariantFromObject(shared.get()));

  ListPageFixture shown(record.get());
  typeValue(shown, "a", "6");
  EXPECT_EQ(S_OK, shown.page().Apply());

  EXPECT_EQ(6, field(record.get(), "a").lVal);
  EXPECT_EQ((std::vector<std::string>{"x"}), keysOf(shared.get()));
  EXPECT_EQ(1, field(shared.get(), "x").lVal);
  const auto copied = ObjectFromVariant<IUnknown>(field(record.get(), "sub")).as<IBrevic>();
  ASSERT_TRUE(copied);
  EXPECT_EQ(1, field(copied.get(), "x").lVal);
  // The page's own copy stays apart from what the caller now holds.
  EXPECT_FALSE(copied.isSameObject(ObjectFromVariant<IUnknown>(field(shown.working().get(), "sub"))));
}

}  // namespace
}  // namespace brevic_viewer::testing
