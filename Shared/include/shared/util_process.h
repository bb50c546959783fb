#pragma once

#include <cstdint>
#include <string_view>

#include "ui/KeyStateFilter.h"
#include "ui/UiService.h"

// Programs, versions, the event pump and windows.

// Starts `program`, searched along PATH, with the arguments " " and
// `argument` (no shell is involved). The mode selects how:
//   1 the program replaces this process (returns only on failure),
//   2 waits for it and returns its exit code,
//   3 and 4 return at once with its process id,
//   5 starts it in a session of its own and returns its process id.
// -1 when it cannot be started, and for any other mode. Programs not waited
// for are reaped in the background.
long SpawnProgram(int mode, std::string_view program, std::string_view argument);

// Registers (mode 0) or unregisters (mode 1) the classes of a class module:
// loads `library` and, when the ProgID's registration is missing (mode 0) or
// present (mode 1), runs the module's own registration entry point. False
// when the library cannot be loaded or the entry point fails; true otherwise,
// also when nothing needed doing.
bool RegisterComponent(std::string_view progId, std::string_view library, int mode);

// The file version of a module built with VESK_DEFINE_VERSION_INFO: `high`
// gets major << 16 | minor and `low` patch << 16 | build. Both stay as they
// were when the file has no version record. True in all cases.
bool ReadVersionInfo(std::string_view fileName, std::uint32_t& high, std::uint32_t& low);

// Handles the next user-interface event through the UI service, waiting for
// one; false when the application was asked to quit.
bool PumpMessage();
// What a key message means to a watch for `key`: ui::keyStateFilter.
int KeyStateFilter(char key, const ui::KeyMessage& message);
// Handles the waiting user-interface events through the UI service; with a key
// character, a press of that key ends the handling and gives
// 1 + 2 (Shift) + 4 (Control); otherwise 0.
int PumpMessages(char key = 0);

// The mouse cursor in the client coordinates of `window`; false, `x` and `y`
// unchanged, without such a window.
bool GetMousePosClient(ui::WindowId window, int& x, int& y);
// Gives `window` the toolkit's window flags (its flags without `remove`) with
// `add`; false, nothing done, when that changes nothing or there is no window.
// `positionFlags` has no counterpart here: the frame follows the new flags at
// once and the window keeps its place and size.
bool ModifyStyle(ui::WindowId window, unsigned remove, unsigned add, unsigned positionFlags = 0);

// The version record a module carries in its file, found by ReadVersionInfo
// through its key and signature.
struct VeskVersionRecord {
  char key[16];
  std::uint32_t signature;
  std::uint32_t structureVersion;
  std::uint32_t fileVersionHigh;
  std::uint32_t fileVersionLow;
  std::uint32_t productVersionHigh;
  std::uint32_t productVersionLow;
  std::uint32_t flagsMask;
  std::uint32_t flags;
  std::uint32_t operatingSystem;
  std::uint32_t fileType;
  std::uint32_t fileSubtype;
  std::uint32_t dateHigh;
  std::uint32_t dateLow;
};
inline constexpr std::uint32_t versionRecordSignature = 0xFEEF04BD;

// Puts the version record of a module into its file (use once per module, at
// namespace scope, with the version CMake gives).
#define VESK_DEFINE_VERSION_INFO(major, minor, patch, build)                              \
  extern const VeskVersionRecord veskModuleVersionRecord;                                 \
  [[gnu::used]] const VeskVersionRecord veskModuleVersionRecord = {                       \
      "VS_VERSION_INFO", versionRecordSignature, 0x00010000u,                             \
      ((major) << 16) | (minor), ((patch) << 16) | (build), ((major) << 16) | (minor),    \
      ((patch) << 16) | (build), 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u}
