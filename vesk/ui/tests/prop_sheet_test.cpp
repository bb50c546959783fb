/*
 * Checks how property sheets create, apply and remember their pages, and how a frame hosts one
 * modelessly. Typed text marks a small test page as changed, and applying moves it through the
 * page's buffer into a string owned by the test. The test sheet keeps its last page in a static
 * that outlives it, so each test using that sheet sets the static first. The frame is global too,
 * and its test has to close it before the local objects go.
 */
#include <memory>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/ScriptedUiService.h"
#include "vesk/ui/PropPage.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/PropSheetFrame.h"

namespace vesk {
namespace {

// A page with one edit that writes its text into `target` when it applies.
class TextPage : public PropPage {
public:
  TextPage(const QString& title, std::string& target) : PropPage(title), target_(target) {
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    layout->addWidget(edit);
    // textEdited fires for user input only, so the setText in DoDataExchange does not mark the
    // page as changed.
    connect(edit, &QLineEdit::textEdited, this, &PropPage::OnChange);
  }
  bool OnApply() override {
    // The base goes first: it refuses a page that was never shown, and otherwise the controls have
    // been read into text_ before it is copied on.
    if (!PropPage::OnApply()) return false;
    target_ = text_;
    return EndApply(0);
  }
  QLineEdit* edit;

protected:
  void DoDataExchange(Exchange direction) override {
    if (direction == Exchange::toControls)
      edit->setText(QString::fromStdString(text_));
    else
      text_ = edit->text().toStdString();
  }

private:
  // Held by reference, so the string must outlive the page.
  std::string& target_;
  std::string text_;
};

// A sheet class that remembers its page and counts its refreshes.
class RememberingSheet : public PropSheet {
public:
  RememberingSheet(int pageCount, std::string& target, QWidget* parent = nullptr)
      : PropSheet(parent) {
    for (int i = 0; i < pageCount; ++i) {
      pages.push_back(new TextPage(QString("Page %1").arg(i + 1), target));
      AddPage(pages.back());
    }
  }
  // Handing out the address lets the base class both read the page to open and store the one last
  // shown.
  int* LastPageIndex() override { return &lastPage; }
  void Refresh(void*) override { ++refreshes; }

  // Static, so that the value passes from one sheet to the next of the same class.
  static inline int lastPage = -1;
  std::vector<TextPage*> pages;
  int refreshes = 0;
};

TEST(PropSheet, RemembersItsClassesLastPageAndForgetsOneTheNextSheetLacks) {
  std::string target;
  RememberingSheet::lastPage = -1;
  {
    RememberingSheet sheet(4, target);
    sheet.show();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    sheet.SetActivePage(2);
    sheet.reject();
    EXPECT_EQ(RememberingSheet::lastPage, 2);
  }
  {
    RememberingSheet sheet(4, target);
    sheet.show();
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_TRUE(sheet.pages[2]->IsCreated());
    // Pages are created when first shown: opening on the remembered page leaves the first one
    // uncreated.
    EXPECT_FALSE(sheet.pages[0]->IsCreated());
    sheet.reject();
  }
  RememberingSheet shorter(2, target);
  shorter.show();
  // Index 2 does not exist among two pages, so the sheet falls back to the first and resets the
  // memory to -1.
  EXPECT_EQ(shorter.GetActiveIndex(), 0);
  EXPECT_EQ(RememberingSheet::lastPage, -1);
  shorter.reject();

  // The base class remembers nothing.
  PropSheet plain;
  plain.AddPage(new TextPage("one", target));
  plain.AddPage(new TextPage("two", target));
  plain.show();
  plain.SetActivePage(1);
  plain.reject();
  PropSheet again;
  again.AddPage(new TextPage("one", target));
  again.AddPage(new TextPage("two", target));
  again.show();
  EXPECT_EQ(again.GetActiveIndex(), 0);
}

TEST(PropSheet, ApplyWritesShownChangedPagesGreysApplyAndTurnsCancelIntoClose) {
  std::string target = "before";
  // Drops whatever another test left in the static. The typing below needs the first page to be
  // the one shown.
  RememberingSheet::lastPage = -2;
  RememberingSheet sheet(2, target);
  sheet.show();
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  const QString cancelText = sheet.CancelButton()->text();

  // The second page was never shown: it has nothing to apply.
  EXPECT_FALSE(sheet.pages[1]->OnApply());
  EXPECT_EQ(target, "before");

  // Real key events are needed here, since setText would not count as an edit.
  QTest::keyClicks(sheet.pages[0]->edit, "typed");
  EXPECT_TRUE(sheet.pages[0]->IsModified());
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(target, "typed");
  EXPECT_FALSE(sheet.pages[0]->IsModified());
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  EXPECT_EQ(sheet.CancelButton()->text(), "Close");
  EXPECT_NE(cancelText, "Close");
  EXPECT_TRUE(sheet.AppliedAny());
  EXPECT_TRUE(sheet.isVisible());

  // Cancel forgets the unapplied edit; what was applied stays.
  QTest::keyClicks(sheet.pages[0]->edit, "more");
  // The result is Rejected even though an earlier Apply already wrote "typed", so a caller has to
  // ask AppliedAny to learn of it.
  sheet.reject();
  EXPECT_FALSE(sheet.pages[0]->IsModified());
  EXPECT_EQ(target, "typed");
  EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST(PropSheet, OpensWithItsCornerOnItsParentsCornerAndRefreshesOnce) {
  QWidget parent;
  parent.setGeometry(60, 40, 700, 520);
  parent.show();
  std::string target;
  RememberingSheet::lastPage = -2;
  RememberingSheet sheet(2, target, &parent);
  sheet.show();
  // It is the bottom right corners that meet, measured with the window frames.
  EXPECT_EQ(sheet.frameGeometry().bottomRight(), parent.frameGeometry().bottomRight());
  EXPECT_EQ(sheet.refreshes, 1);
  // Only the first show refreshes the sheet. Hiding and showing it again must not.
  sheet.hide();
  sheet.show();
  EXPECT_EQ(sheet.refreshes, 1);
}

TEST(PropSheetFrame, ShowsOneFrameRefreshedAndItsCloseBoxOnlyHidesIt) {
  std::string target;
  RememberingSheet::lastPage = -2;
  QWidget mainWindow;
  mainWindow.setGeometry(30, 20, 740, 560);
  mainWindow.show();

  auto first = std::make_unique<RememberingSheet>(2, target);
  // Kept because the frame takes the sheet over in the next call. The pointer stays good until
  // ClosePropertySheet.
  RememberingSheet* hosted = first.get();
  ShowModelessSheet(std::move(first), 1, &mainWindow);
  PropSheetFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(GetOpenSheet(), hosted);
  EXPECT_FALSE(hosted->OkButton()->isVisible());
  EXPECT_EQ(frame->windowTitle(), "3D - Properties");
  EXPECT_EQ(hosted->refreshes, 1);
  EXPECT_EQ(frame->frameGeometry().bottomRight(), mainWindow.frameGeometry().bottomRight());

  QTest::keyClicks(hosted->pages[0]->edit, "kept");
  // Closing by the user only hides the frame, so the sheet and its unapplied text live on.
  frame->close();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(GetSheetFrame(), frame);

  auto second = std::make_unique<RememberingSheet>(2, target);
  QPointer<RememberingSheet> dropped = second.get();
  ShowModelessSheet(std::move(second), 2, &mainWindow);
  // A sheet is already hosted, so the new one is destroyed and the old one is shown again.
  // QPointer turns null when its object dies, which makes this visible.
  EXPECT_TRUE(dropped.isNull());
  EXPECT_EQ(GetSheetFrame(), frame);
  EXPECT_EQ(GetOpenSheet(), hosted);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->pos(), QPoint(0, 0));
  // Unlike a sheet shown on its own, the hosted one is refreshed each time it is brought up, and
  // the typed text survives that.
  EXPECT_EQ(hosted->refreshes, 2);
  EXPECT_EQ(hosted->pages[0]->edit->text(), "kept");

  // This really destroys frame and sheet. It has to happen here, because the hosted pages refer to
  // the local target.
  ClosePropertySheet();
  EXPECT_EQ(GetSheetFrame(), nullptr);
  EXPECT_EQ(GetOpenSheet(), nullptr);
}

}  // namespace
}  // namespace vesk
