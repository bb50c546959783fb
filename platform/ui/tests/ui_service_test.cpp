/*
 * Checks the parts of the user-interface service that need no window system: the reading of
 * message box types, the headless fallback, the key filter, the guards and the scripted test
 * double. The scripted service is both a tool and a subject here, as the guard tests read its
 * counters and later tests check its queues and logs. Services are installed through scopes, so
 * the fallback is back in place when a test ends.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ui/KeyStateFilter.h"
#include "ui/ScriptedUiService.h"
#include "ui/UiService.h"

namespace {

// One message box type with the answers expected for it. An escapeButton of 0 means that the box
// cannot be dismissed without choosing.
struct BoxCase {
  unsigned type;
  std::vector<int> buttons;
  int defaultButton;
  int escapeButton;
};

TEST(MessageBoxTypes, ButtonsDefaultAndEscapeFollowTheType) {
  // Escape maps to Cancel where the box has one and to a lone OK, otherwise to 0. MB_YESNO with
  // MB_DEFBUTTON2 lists IDYES and IDNO and defaults to the second, IDNO. The button code 0x9 is
  // not a known set and is treated as plain OK.
  const BoxCase cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 0},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      // A default beyond the last button falls back to the first.
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0},
      {0x9, {IDOK}, IDOK, IDOK},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.buttons, ui::buttonsOf(c.type));
    EXPECT_EQ(c.defaultButton, ui::defaultButtonOf(c.type));
    EXPECT_EQ(c.escapeButton, ui::escapeButtonOf(c.type));
  }
}

TEST(UiService, HeadlessDefaultDismissesEverything) {
  // Reaches the headless service because nothing is installed at this point; a service left
  // installed by another test would be asked instead.
  ui::UiService& headless = ui::service();
  EXPECT_EQ(IDCANCEL, headless.messageBox("Save changes?", "Vesk", MB_YESNOCANCEL));
  // Yes and No offer no escape button, so the default button answers, here the second.
  EXPECT_EQ(IDNO, headless.messageBox("Overwrite?", "Vesk", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(std::nullopt, headless.chooseFile({}));
  EXPECT_EQ(std::nullopt, headless.chooseItem("Choose Item", {"a", "b"}, 1));
  auto progress = headless.beginProgress("Import", 10);
  progress->setValue(5);
  EXPECT_FALSE(progress->cancelled());
  EXPECT_FALSE(progress->cancelledWithShift());
  EXPECT_EQ(0, headless.pumpEvents('s'));
  // True means that no quit was seen, so a loop that runs until a quit carries on.
  EXPECT_TRUE(headless.pumpEvent());
  EXPECT_FALSE(headless.modifierDown(ui::ModifierKey::CapsLock));
  int x = 5, y = 6;
  EXPECT_FALSE(headless.cursorInWindow(1, x, y));
  EXPECT_EQ(5, x);
  EXPECT_FALSE(headless.modifyWindowFlags(1, 0, 1));
}

// The watched key in either case, with the modifiers the messages reported or
// the filter saw go down before; one message after the other, as a pump feeds
// them.
TEST(KeyStateFilter, WatchedPressesCarryTheModifiersDown) {
  using ui::KeyMessage;
  // A watched press gives 1, plus 2 with Shift and 4 with Control. The filter remembers modifiers
  // between calls, so the steps depend on their order: after Control goes down a plain press gives
  // 5, with Shift down too 7, and after both releases 1 again. Shift reported inside a press
  // counts for that message alone, which is why the later press gives 5 and not 7. A watched key
  // of 0 matches nothing.
  const KeyMessage press_s{true, 'S'}, release_s{false, 'S'};
  const struct {
    char key;
    KeyMessage message;
    int result;
  } steps[] = {
      {'s', press_s, 1},
      {'S', press_s, 1},
      {'s', release_s, 0},
      {'s', {true, 'A'}, 0},
      {0, press_s, 0},
      {'5', {true, '5'}, 1},
      {'s', {true, 'S', true, false}, 3},  // Shift reported with the press
      {'s', {true, ui::KEY_CONTROL}, 0},
      {'s', press_s, 5},
      {'s', {true, ui::KEY_SHIFT}, 0},
      {'s', press_s, 7},
      {'s', {false, ui::KEY_CONTROL}, 0},
      {'s', {false, ui::KEY_SHIFT}, 0},
      {'s', press_s, 1},
  };
  int n = 0;
  for (const auto& step : steps)
    EXPECT_EQ(step.result, ui::keyStateFilter(step.key, step.message)) << "step " << n++;
}

TEST(UiService, ScopeInstallsAndRestores) {
  ui::ScriptedUiService outer, inner;
  // Compared by address, so the test holds whichever service was current before.
  ui::UiService* before = &ui::service();
  {
    ui::ServiceScope outerScope(outer);
    EXPECT_EQ(&outer, &ui::service());
    {
      ui::ServiceScope innerScope(inner);
      EXPECT_EQ(&inner, &ui::service());
    }
    EXPECT_EQ(&outer, &ui::service());
  }
  EXPECT_EQ(before, &ui::service());
}

TEST(UiService, WaitCursorNestsOnTheCurrentService) {
  ui::ScriptedUiService scripted;
  ui::ServiceScope scope(scripted);
  {
    ui::WaitCursor outer;
    {
      ui::WaitCursor inner;
      EXPECT_EQ(2, scripted.waitCursorDepth());
    }
    // The inner guard has ended its own cursor and the outer one is still open.
    EXPECT_EQ(1, scripted.waitCursorDepth());
  }
  EXPECT_EQ(0, scripted.waitCursorDepth());
  EXPECT_EQ(2, scripted.waitCursorsShown());
}

TEST(ScriptedUiService, AnswersFromItsQueuesAndRecordsRequests) {
  ui::ScriptedUiService scripted;
  scripted.expectMessageBox(IDNO);
  scripted.expectFileDialog("/data/run.inp");
  // A missing path scripts a cancelled dialog, which uses up a queue entry and so is not an
  // unexpected request.
  scripted.expectFileDialog(std::nullopt);
  scripted.expectKey(5);

  EXPECT_EQ(IDNO, scripted.messageBox("Delete?", "Points", MB_YESNO | MB_ICONQUESTION));
  ui::FileDialogRequest request;
  request.initialName = "run.inp";
  request.filters = {{"Input Files (*.inp)", "*.inp"}};
  EXPECT_EQ("/data/run.inp", scripted.chooseFile(request));
  EXPECT_EQ(std::nullopt, scripted.chooseFile({}));
  EXPECT_EQ(5, scripted.pumpEvents('s'));
  // The one scripted key is used up, and a further pump reports 0 without failing the test.
  EXPECT_EQ(0, scripted.pumpEvents('s'));
  {
    // The block destroys the indicator, which logs End. With Begin, Value and Text before it, that
    // makes the four events counted below.
    auto progress = scripted.beginProgress("Import", 3);
    progress->setValue(1);
    progress->setText("run.inp");
  }

  ASSERT_EQ(1u, scripted.messageBoxes().size());
  EXPECT_EQ("Delete?", scripted.messageBoxes()[0].text);
  EXPECT_EQ("Points", scripted.messageBoxes()[0].caption);
  EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, scripted.messageBoxes()[0].type);
  ASSERT_EQ(2u, scripted.fileDialogs().size());
  EXPECT_EQ(request.filters, scripted.fileDialogs()[0].filters);
  using Kind = ui::ScriptedUiService::ProgressEvent::Kind;
  ASSERT_EQ(4u, scripted.progress().size());
  EXPECT_EQ(Kind::Begin, scripted.progress()[0].kind);
  EXPECT_EQ(3, scripted.progress()[0].number);
  EXPECT_EQ(Kind::Value, scripted.progress()[1].kind);
  EXPECT_EQ("run.inp", scripted.progress()[2].text);
  EXPECT_EQ(Kind::End, scripted.progress()[3].kind);
  // Zero shows that no scripted answer was left over, so the code under test asked as often as
  // expected.
  EXPECT_EQ(0u, scripted.pendingAnswers());
}

TEST(ScriptedUiService, ChoicesAndCancelWithShift) {
  ui::ScriptedUiService scripted;
  scripted.expectChoice(2);
  scripted.expectChoice(std::nullopt);
  EXPECT_EQ(2u, scripted.chooseItem("Storage", {"a", "b", "c"}, 0));
  EXPECT_EQ(std::nullopt, scripted.chooseItem("Storage", {"a"}, 0));
  ASSERT_EQ(2u, scripted.choices().size());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), scripted.choices()[0].names);
  EXPECT_EQ("Storage", scripted.choices()[0].caption);

  auto plain = scripted.beginProgress("Import", 100);
  plain->setDetail("line 2");
  EXPECT_FALSE(plain->cancelled());
  // The indicator began before this call and still turns cancelled, since it asks the service each
  // time.
  scripted.cancelProgress(true);
  EXPECT_TRUE(plain->cancelled());
  EXPECT_TRUE(plain->cancelledWithShift());
  // The argument defaults to false, so this takes back the Shift but not the cancel.
  scripted.cancelProgress();
  EXPECT_FALSE(plain->cancelledWithShift());
  using Kind = ui::ScriptedUiService::ProgressEvent::Kind;
  EXPECT_EQ(Kind::Detail, scripted.progress()[1].kind);
  EXPECT_EQ("line 2", scripted.progress()[1].text);
}

TEST(ScriptedUiService, UnscriptedRequestsFailTheTest) {
  // The macro demands exactly one non-fatal failure, and its text must contain the given words.
  // The inner EXPECT_EQ must therefore hold, which proves that an unscripted box answers with its
  // default button, IDNO.
  EXPECT_NONFATAL_FAILURE(
      {
        ui::ScriptedUiService scripted;
        EXPECT_EQ(IDNO, scripted.messageBox("Sure?", "", MB_YESNO | MB_DEFBUTTON2));
      },
      "unexpected message box");
  EXPECT_NONFATAL_FAILURE(
      {
        ui::ScriptedUiService scripted;
        scripted.chooseFile({});
      },
      "unexpected file dialog");
}

}  // namespace
