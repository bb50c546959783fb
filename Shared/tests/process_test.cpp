/*
 * Checks starting programs, reading version records, registering a class module, and the calls
 * that reach the user interface through a service. Child processes and the module are real files
 * whose paths come from SPAWN_PROBE and PROBE_MODULE, while the display is replaced by a scripted
 * service for the length of a scope. The registration test depends on its order of calls, since
 * each step starts from the state the one before it left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "com/registry.h"

#include "shared/util_process.h"
#include "ui/ScriptedUiService.h"

// Puts a version record into this test program, which the version test reads back through
// /proc/self/exe. The four numbers are packed in pairs: 2 and 7 into the high word, 1 and 42 into
// the low one.
VESK_DEFINE_VERSION_INFO(2, 7, 1, 42);

namespace {

// Mode 2 waits and returns the exit code. Modes 3 and 5 return a positive number instead, and a
// failed start or a refused mode gives -1.
TEST(Spawn, ModesAndArguments) {
  // The probe exits with its argument when its first argument is a blank.
  EXPECT_EQ(3, SpawnProgram(2, SPAWN_PROBE, "3"));
  EXPECT_EQ(-1, SpawnProgram(2, "/no/such/program", "0"));
  EXPECT_EQ(-1, SpawnProgram(9, SPAWN_PROBE, "0"));
  EXPECT_EQ(-1, SpawnProgram(0, SPAWN_PROBE, "0"));
  // The child exits with 0, so a positive result cannot be its exit code.
  const long child = SpawnProgram(3, SPAWN_PROBE, "0");
  EXPECT_GT(child, 0);
  const long detached = SpawnProgram(5, SPAWN_PROBE, "0");
  EXPECT_GT(detached, 0);
  // An argument is passed as it is, never through a shell.
  EXPECT_EQ(0, SpawnProgram(2, SPAWN_PROBE, "0; exit 5"));
}

TEST(Version, ReadFromTheModuleFile) {
  std::uint32_t high = 0, low = 0;
  EXPECT_TRUE(ReadVersionInfo("/proc/self/exe", high, low));
  EXPECT_EQ((2u << 16) | 7u, high);
  EXPECT_EQ((1u << 16) | 42u, low);
  // Both values are preset because the result is true even when nothing was read. A caller can
  // tell a missing record only by its own starting values.
  high = low = 9;
  EXPECT_TRUE(ReadVersionInfo(SPAWN_PROBE, high, low));  // no record: unchanged
  EXPECT_EQ(9u, high);
  EXPECT_TRUE(ReadVersionInfo("/no/such/file", high, low));
  EXPECT_EQ(9u, low);
}

TEST(Registration, RunsTheModulesEntryPointsOnlyWhenNeeded) {
  // The process id keeps test runs at the same time from sharing one registry file.
  const std::filesystem::path registry = std::filesystem::temp_directory_path() /
                                         ("vesk_classes_" + std::to_string(::getpid()) + ".reg");
  // A file left by an earlier process with the same id could make the first check find the class.
  std::filesystem::remove(registry);
  com::setRegistryPath(registry.string());
  // Looks the ProgID up anew on each call, so it reports the state after the step just taken.
  const auto registered = [] {
    CLSID clsid{};
    return SUCCEEDED(CLSIDFromProgID(u"VeskTest.Probe", &clsid));
  };

  EXPECT_FALSE(registered());
  // The last argument is 0 to register and 1 to unregister.
  EXPECT_TRUE(RegisterComponent("VeskTest.Probe", PROBE_MODULE, 1));  // nothing to undo
  EXPECT_TRUE(RegisterComponent("VeskTest.Probe", PROBE_MODULE, 0));
  EXPECT_TRUE(registered());
  EXPECT_TRUE(RegisterComponent("VeskTest.Probe", PROBE_MODULE, 0));  // already there
  EXPECT_TRUE(RegisterComponent("VeskTest.Probe", PROBE_MODULE, 1));
  EXPECT_FALSE(registered());
  // The class is unregistered by now, so the call needs the module, and the missing file makes it
  // fail.
  EXPECT_FALSE(RegisterComponent("VeskTest.Probe", "/no/such/module.so", 0));
  EXPECT_FALSE(registered());

  com::setRegistryPath({});
  std::filesystem::remove(registry);
}

TEST(Pump, GoesThroughTheUiService) {
  ui::ScriptedUiService scripted;
  ui::ServiceScope scope(scripted);
  // Queued for one pump: the first call returns 5 and the second finds nothing and returns 0.
  scripted.expectKey(5);
  EXPECT_EQ(5, PumpMessages('x'));
  EXPECT_EQ(0, PumpMessages());
  EXPECT_EQ((std::vector<char>{'x', 0}), scripted.pumpedKeys());
  // The key filter with the Part's example: Control went down, then X.
  EXPECT_EQ(0, KeyStateFilter('x', {true, ui::KEY_CONTROL}));
  // The filter is given in lower case but matches the key code 'X'.
  EXPECT_EQ(5, KeyStateFilter('x', {true, 'X'}));
  EXPECT_EQ(0, KeyStateFilter('x', {false, ui::KEY_CONTROL}));
}

// A display with one window, number 7, and the cursor at (3, -4) in it.
class OneWindow : public ui::ScriptedUiService {
public:
  // True for the first event, when pumped becomes 1, and false from the second on.
  bool pumpEvent() override { return ++pumped < 2; }
  bool cursorInWindow(ui::WindowId window, int& x, int& y) const override {
    if (window != 7) return false;
    x = 3;
    y = -4;
    return true;
  }
  bool modifyWindowFlags(ui::WindowId window, unsigned remove, unsigned add) override {
    // Recorded before the answer is worked out, so a refused change shows up in the list too.
    changes.push_back({remove, add});
    return window == 7 && add != remove;
  }

  int pumped = 0;
  std::vector<std::pair<unsigned, unsigned>> changes;
};

TEST(Windows, PumpOneEventCursorAndFlagsGoThroughTheUiService) {
  OneWindow display;
  ui::ServiceScope scope(display);
  EXPECT_TRUE(PumpMessage());
  EXPECT_FALSE(PumpMessage());  // the second event asked to quit
  int x = 0, y = 0;
  ASSERT_TRUE(GetMousePosClient(7, x, y));
  EXPECT_EQ(3, x);
  EXPECT_EQ(-4, y);
  EXPECT_FALSE(GetMousePosClient(8, x, y));
  EXPECT_TRUE(ModifyStyle(7, 0x10, 0x20, 0x1));
  EXPECT_FALSE(ModifyStyle(0, 0x10, 0x20));  // no window: nothing asked
  // One entry proves two things: the call for window 0 never reached the service, and the extra
  // 0x1 of the first call is not part of the flags passed on.
  EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{0x10, 0x20}}), display.changes);
}

}  // namespace
