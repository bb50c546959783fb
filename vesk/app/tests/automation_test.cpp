/*
 * Tests the application's automation objects as a client sees them: members are called by name
 * through IDispatch, and the effects are checked on the application's own documents and frames.
 * The fixture holds the application object and its document collection for each case. Failures
 * come back as ComError, or as a message box with a null result, depending on the method called.
 */
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/invoke.h"
#include "com/ptr.h"
#include "data_util/DataErrors.h"
#include "vesk/app/Automation.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

using com::ComPtr;
using com::ComVariant;

constexpr WORD get = DISPATCH_PROPERTYGET;
constexpr WORD call = DISPATCH_METHOD;

class AutomationTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    app = Start({});
    application = ComPtr<IDispatch>::attach(app->GetApplicationObject());
    const ComVariant collection = com::invoke(application.get(), "Documents", get);
    // The pointer needs a reference of its own, since the variant releases the one it holds when
    // this method ends.
    documents = collection.pdispVal;
  }
  void TearDown() override {
    // The automation references are given up before the application ends, so none outlives it.
    documents.reset();
    application.reset();
    Quit(app);
    AppTest::TearDown();
  }

  CVeskDoc& NewDocument(const std::string& title) {
    CVeskDoc& document = *app->GetDocTemplate().OpenDocumentFile("");
    document.SetTitle(title);
    return document;
  }
  std::string TitleOf(const ComVariant& document) {
    return com::toUtf8(com::invoke(document.pdispVal, "Title", get).bstrVal);
  }
  ComPtr<IEnumVARIANT> Enumerator() {
    // `_NewEnum` hands out an IUnknown, so the enumerator interface has to be queried from it; the
    // query's reference belongs to the returned pointer.
    const ComVariant unknown = com::invoke(documents.get(), "_NewEnum", get);
    ComPtr<IEnumVARIANT> enumerator;
    EXPECT_EQ(unknown.punkVal->QueryInterface(IEnumVARIANT::iid, enumerator.putVoid()), S_OK);
    return enumerator;
  }

  std::unique_ptr<CVeskApp> app;
  ComPtr<IDispatch> application;
  ComPtr<IDispatch> documents;
};

TEST_F(AutomationTest, ItemFindsADocumentByExactTitleOrPositionElseRaises10008) {
  NewDocument("Doc1");
  EXPECT_EQ(TitleOf(com::invoke(documents.get(), "Item", call, {ComVariant(1)})), "Doc1");
  EXPECT_EQ(TitleOf(com::invoke(documents.get(), "Item", call, {ComVariant("Doc1")})), "Doc1");
  // Titles are matched with their case, so "doc1" does not find "Doc1". Positions count from 1,
  // which leaves 0 and 5 unknown with one document open; the message for 0 quotes an empty text,
  // that for 5 the number.
  const struct {
    ComVariant index;
    std::string message;
  } unknown[] = {
      {ComVariant("doc1"), "collection item unknown: 'doc1'"},
      {ComVariant(0), "collection item unknown: ''"},
      {ComVariant(5), "collection item unknown: '5'"},
  };
  for (const auto& c : unknown) {
    try {
      com::invoke(documents.get(), "Item", call, {c.index});
      // Reached only when the call raised nothing, which is itself the failure.
      ADD_FAILURE() << c.message;
    } catch (const com::ComError& error) {
      EXPECT_EQ(DataErrorCode(error.hr()), 10008);
      EXPECT_EQ(error.description(), c.message);
    }
  }
}

TEST_F(AutomationTest, TheEnumeratorSkipsFetchesAndClonesOverTheDocuments) {
  for (const char* title : {"A", "B", "C"}) NewDocument(title);
  EXPECT_EQ(com::invoke(documents.get(), "Count", get).lVal, 3);

  ComPtr<IEnumVARIANT> enumerator = Enumerator();
  EXPECT_EQ(enumerator->Skip(2), S_OK);
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(enumerator->Clone(clone.put()), S_OK);
  VARIANT fetched[2];
  ULONG count = 0;
  // The clone starts where its source stood, after A and B. Only C is left, so asking for two
  // fetches one and returns S_FALSE.
  EXPECT_EQ(clone->Next(2, fetched, &count), S_FALSE);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(TitleOf(ComVariant(fetched[0])), "C");
  // A plain VARIANT has no destructor, so a fetched reference has to be released by hand.
  VariantClear(&fetched[0]);
  VariantClear(&fetched[1]);

  EXPECT_EQ(Enumerator()->Skip(5), S_FALSE);
  // The count may be null only when a single element is asked for; with two, the caller could not
  // tell how many arrived.
  EXPECT_EQ(enumerator->Next(2, fetched, nullptr), E_INVALIDARG);
  // The enumerator still stands behind B from the Skip above; only after the reset does the next
  // fetch give A.
  ASSERT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Next(1, fetched, nullptr), S_OK);
  EXPECT_EQ(TitleOf(ComVariant(fetched[0])), "A");
  VariantClear(&fetched[0]);
}

TEST_F(AutomationTest, AddMakesOneEmptyDocumentOrOneWithTheFileImported) {
  const ComVariant added = com::invoke(documents.get(), "Add", call);
  ASSERT_EQ(added.vt, VT_DISPATCH);
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 1u);
  CVeskDoc& document = *app->GetDocTemplate().Documents()[0];
  EXPECT_TRUE(document.IsModelEmpty());
  EXPECT_EQ(TitleOf(added), document.GetTitle());
  EXPECT_TRUE(app->GetDocTemplate().Frames(document).at(0)->isVisible());

  // The empty variants leave out the file and the connection; the false in third place keeps the
  // new document's frame hidden.
  com::invoke(documents.get(), "Add", call, {ComVariant(), ComVariant(), ComVariant(false)});
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 2u);
  EXPECT_FALSE(
      app->GetDocTemplate().Frames(*app->GetDocTemplate().Documents()[1]).at(0)->isVisible());

  const std::string targets = File("net.trg");
  std::ofstream(targets) << "POINT\tP1\t1 FIX\t2 FIX\t3 FIX\n";
  com::invoke(documents.get(), "Add", call, {ComVariant(targets.c_str()), ComVariant("Target")});
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 3u);
  const Network& imported = app->GetDocTemplate().Documents()[2]->GetNetwork();
  ASSERT_EQ(imported.GetPoints().size(), 1u);
  EXPECT_EQ(imported.GetPoints()[0]->GetShortName(), "P1");

  // A file the connection cannot read raises its failure, without a message
  // box, and leaves no document.
  const std::string unreadable = File("folder.trg");
  // A folder under the file's name exists but cannot be read as a file, so the import itself has
  // to fail.
  std::filesystem::create_directory(unreadable);
  try {
    com::invoke(documents.get(), "Add", call, {ComVariant(unreadable.c_str()), ComVariant("Target")});
    ADD_FAILURE() << "an unreadable file is imported";
  } catch (const com::ComError& error) {
    EXPECT_NE(error.description().find("folder.trg"), std::string::npos) << error.description();
  }
  // Deferred deletions are not carried out by ordinary event processing at this level, so they are
  // sent explicitly. Without this, a document awaiting deletion could still be counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app->GetDocTemplate().Documents().size(), 3u);
  // The documents are marked unmodified so that TearDown can close them unsaved.
  for (CVeskDoc* open : app->GetDocTemplate().Documents()) open->SetModifiedFlag(false);
}

// The second ABCDEFGH of the file can be given no number: the caller hears
// the refusal, without a message box, and no document is left.
TEST_F(AutomationTest, AddOfAFileWithANameThatCannotBeNumberedRaisesTheRefusal) {
  const std::string targets = File("full.trg");
  std::ofstream(targets) << "POINT\tABCDEFGH\t1 FIX\t2 FIX\t3 FIX\n"
                            "POINT\tABCDEFGH\t4 FIX\t5 FIX\t6 FIX\n";
  // Set up before the call, since the conflict dialog shows while Add is running. The name already
  // fills the 8 characters allowed, so no digit can be appended.
  AppendANumberWhenAConflictShows();
  try {
    com::invoke(documents.get(), "Add", call, {ComVariant(targets.c_str()), ComVariant("Target")});
    ADD_FAILURE() << "the name is numbered";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.description(), "No free name with the prefix 'ABCDEFGH' fits into 8 characters");
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
}

TEST_F(AutomationTest, OpenOpensAFileAndTheApplicationShowsAndQuits) {
  const std::string net = SavedDocument("net.vsk", "P1");
  EXPECT_EQ(TitleOf(com::invoke(documents.get(), "Open", call, {ComVariant(net.c_str())})),
            "net.vsk");
  // Unlike Add, Open reports a missing file to the user: one message box, answered with OK, and
  // then a null document instead of an error.
  ui.expectMessageBox(IDOK);
  EXPECT_EQ(
      com::invoke(documents.get(), "Open", call, {ComVariant(File("none.vsk").c_str())}).pdispVal,
      nullptr);

  EXPECT_EQ(com::invoke(application.get(), "Visible", get).boolVal, VARIANT_TRUE);
  com::invoke(application.get(), "Visible", DISPATCH_PROPERTYPUT, {ComVariant(false)});
  EXPECT_FALSE(app->GetMainFrame()->isVisible());
  com::invoke(application.get(), "Visible", DISPATCH_PROPERTYPUT, {ComVariant(true)});
  com::invoke(application.get(), "Quit", call);
  // Quit returns before the window closes, so the window is still visible here. Handling the
  // pending events then closes it, and the documents go with it.
  EXPECT_TRUE(app->GetMainFrame()->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(app->GetMainFrame()->isVisible());
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
}

}  // namespace
}  // namespace vesk::test
