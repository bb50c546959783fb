/*
 * Covers how the application starts and what it carries from one run to the next. Command-line
 * parsing is tested by itself; the other tests start the application, look at its mode, documents,
 * toolbars and window, and quit it. Toolbar state and window placement are written to the
 * application profile on quitting and read at the next start, so those tests depend on the order
 * of Start and Quit. A failed start and stored values that no longer fit are covered too.
 */
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include "AppTesting.h"
#include "com/hresult.h"
#include "vesk/app/CommandLine.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/WindowPlacement.h"

namespace vesk::test {
namespace {

using Shell = VeskCommandLineInfo::ShellCommand;

struct CommandLineCase {
  std::vector<std::string> arguments;
  Shell shell;
  std::string fileName;
  bool testMode;
  std::vector<std::string> unknown;
};

// Flags begin with a dash and ignore case; `/t` is therefore a file name. The first file name
// wins, but `-n` anywhere asks for a new document and leaves the name empty. An unknown flag is
// noted without its dash and does not stop the parsing.
TEST(CommandLine, FlagsInAnyCaseAndTheFirstFileName) {
  const CommandLineCase cases[] = {
      {{}, Shell::fileNothing, "", false, {}},
      {{"-t"}, Shell::fileNothing, "", true, {}},
      {{"-T", "net.vsk"}, Shell::fileOpen, "net.vsk", true, {}},
      {{"-n"}, Shell::fileNew, "", false, {}},
      {{"a.vsk", "-N"}, Shell::fileNew, "", false, {}},
      {{"a.vsk", "b.vsk"}, Shell::fileOpen, "a.vsk", false, {}},
      {{"-Automation", "-embedding"}, Shell::fileNothing, "", false, {}},
      {{"-x", "/t"}, Shell::fileOpen, "/t", false, {"x"}},
  };
  for (const CommandLineCase& c : cases) {
    const VeskCommandLineInfo info = ParseCommandLine(c.arguments);
    const std::string label = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(info.shellCommand, c.shell) << label;
    EXPECT_EQ(info.fileName, c.fileName) << label;
    EXPECT_EQ(info.testMode, c.testMode) << label;
    EXPECT_EQ(info.unknownFlags, c.unknown) << label;
  }
}

TEST_F(AppTest, StartsInTheModeAndWithTheDocumentsTheCommandLineAsks) {
  const std::string net = SavedDocument("net.vsk", "P1");
  const struct {
    std::vector<std::string> arguments;
    bool testMode;
    std::vector<std::string> titles;
    std::vector<std::string> toolbars;
  } cases[] = {
      {{"-t"}, true, {}, {"Standard", "Test", "3D"}},
      {{"-T", net}, true, {"net.vsk"}, {"Standard", "Test", "3D"}},
      {{"-n"}, false, {"Vesk1"}, {"Standard"}},
      {{}, false, {}, {"Standard"}},
  };
  for (const auto& c : cases) {
    // Each case runs a whole application and quits it before the next one starts, so neither mode
    // nor windows carry over.
    std::unique_ptr<CVeskApp> app = Start(c.arguments);
    const std::string label = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(IsTestMode(), c.testMode) << label;
    std::vector<std::string> titles;
    for (const CVeskDoc* document : app->GetDocTemplate().Documents())
      titles.push_back(document->GetTitle());
    EXPECT_EQ(titles, c.titles) << label;
    EXPECT_EQ(ToolbarTitles(*app), c.toolbars) << label;
    EXPECT_TRUE(app->GetMainFrame()->isVisible()) << label;
    EXPECT_EQ(app->GetMainFrame()->MdiArea().subWindowList().size(),
              static_cast<qsizetype>(c.titles.size()))
        << label;
    Quit(app);
  }
  std::unique_ptr<CVeskApp> app = Start({net});
  // A reference into the running application, so the checks on it have to come before Quit.
  const CVeskDoc& opened = *app->GetDocTemplate().Documents().at(0);
  EXPECT_EQ(opened.GetPathName(), net);
  ASSERT_EQ(opened.GetNetwork().GetPoints().size(), 1u);
  EXPECT_EQ(opened.GetNetwork().GetPoints()[0]->name, "P1");
  Quit(app);
}

TEST_F(AppTest, AFileThatCannotBeOpenedIsReportedAndTheWindowShown) {
  ui.expectMessageBox(IDOK);
  std::unique_ptr<CVeskApp> app = Start({File("missing.vsk")});
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
  EXPECT_TRUE(app->GetMainFrame()->isVisible());
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_NE(ui.messageBoxes()[0].text.find("Error while reading/storing data"), std::string::npos);
  Quit(app);
}

TEST_F(AppTest, AComLayerThatFailsEndsStartUpWithMessage2001) {
  ui.expectMessageBox(IDOK);
  // Built directly, because the COM step has to be replaced by one that fails. InitInstance must
  // then return false before there is a main window, and ExitInstance passes its code through.
  CVeskApp app({.initializeComLayer = [] { return E_FAIL; }, .installUiService = false});
  EXPECT_FALSE(app.InitInstance({"-n"}));
  EXPECT_EQ(app.GetMainFrame(), nullptr);
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text,
            "OLE initialization failed.  Make sure that the OLE libraries are the correct "
            "version.");
  EXPECT_EQ(app.ExitInstance(1), 1);
}

TEST_F(AppTest, ABarStateSavedWithOtherToolbarsIsDiscardedOnce) {
  std::unique_ptr<CVeskApp> app = Start({"-t"});
  app->GetMainFrame()->Toolbar(command::standardBar)->hide();
  Quit(app);
  // The stored count is 5 with the three toolbars of test mode and 3 with the single one below.
  // The counts differ at the next start, so the hidden Standard bar comes back; the run after that
  // finds a matching 3 and keeps it hidden.
  EXPECT_EQ(ApplicationProfile().value("General-Summary/Bars").toInt(), 5);

  app = Start({});
  EXPECT_TRUE(app->GetMainFrame()->Toolbar(command::standardBar)->isVisible());
  app->GetMainFrame()->Toolbar(command::standardBar)->hide();
  Quit(app);
  EXPECT_EQ(ApplicationProfile().value("General-Summary/Bars").toInt(), 3);

  app = Start({});
  EXPECT_FALSE(app->GetMainFrame()->Toolbar(command::standardBar)->isVisible());
  Quit(app);
}

TEST_F(AppTest, TheWindowPlacementSurvivesARestart) {
  std::unique_ptr<CVeskApp> app = Start({});
  const QRect placed(60, 50, 700, 500);
  app->GetMainFrame()->setGeometry(placed);
  Quit(app);
  // The last four numbers are left, top, right and bottom, not a size: 60 + 700 = 760 and 50 + 500
  // = 550.
  EXPECT_EQ(ApplicationProfile().value("Settings/WindowPos").toString(),
            "0,1,-1,-1,-1,-1,60,50,760,550");

  app = Start({});
  EXPECT_EQ(app->GetMainFrame()->geometry(), placed);
  Quit(app);
}

// Whatever the profile holds, the window must end up whole on the primary screen's available area.
// The extreme cases matter because right minus left can exceed the range of an int.
TEST_F(AppTest, AStoredPlacementOffOrBeyondTheScreenIsBroughtOntoIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Stored {
    const char* what;
    const char* text;
  };
  const Stored cases[] = {
      {"a billion pixels", "0,1,-1,-1,-1,-1,0,0,1000000000,1000000000"},
      {"right of and below the screen", "0,1,-1,-1,-1,-1,5000,4000,5600,4400"},
      {"left of and above it", "0,1,-1,-1,-1,-1,-3000,-2000,-2400,-1600"},
      {"half off its right edge", "0,1,-1,-1,-1,-1,600,100,1200,500"},
      // Widths and heights beyond what an int holds.
      {"from the least int to the greatest",
       "0,1,-1,-1,-1,-1,-2147483648,-2147483648,2147483647,2147483647"},
      {"at the greatest int", "0,1,-1,-1,-1,-1,2147483000,2147483000,2147483647,2147483647"},
  };
  for (const Stored& stored : cases) {
    SCOPED_TRACE(stored.what);
    ApplicationProfile().setValue("Settings/WindowPos", stored.text);
    std::unique_ptr<CVeskApp> app = Start({});
    // The frame geometry includes the title bar and borders, so these must lie on the screen as
    // well.
    EXPECT_TRUE(screen.contains(app->GetMainFrame()->frameGeometry()))
        << app->GetMainFrame()->frameGeometry().width() << "x"
        << app->GetMainFrame()->frameGeometry().height();
    Quit(app);
    // What the next start reads lies on the screen too.
    WindowPlacement written;
    ASSERT_TRUE(ReadWindowPlacement(written));
    // `right` and `bottom` lie one past the last pixel, while a QRect built from two points
    // includes both corners; hence the minus one.
    const Rect& normal = written.normalPosition;
    EXPECT_TRUE(screen.contains(
        QRect(QPoint(normal.left, normal.top), QPoint(normal.right - 1, normal.bottom - 1))));
  }
}

}  // namespace
}  // namespace vesk::test
