/*
 * Starts programs, reads a version record from a file's raw bytes, calls the registration entry
 * points of shared libraries and forwards message, cursor and window calls to the UI service. The
 * mode given to SpawnProgram decides whether this process is replaced, waits for the child or
 * carries on beside it. In the last case a detached thread collects the exit status.
 */
#include "shared/util_process.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <thread>

#include "com/bstr.h"
#include "com/registry.h"

extern char** environ;

namespace {

// The whole argument text is passed as one argument, not split at blanks, and argument zero is a
// single blank instead of the program name. Gives the process id, or -1 if the start fails.
pid_t startProgram(const std::string& program, const std::string& argument, bool ownSession) {
  std::string blank = " ";
  // The argument array wants writable characters, hence the copies.
  std::string argumentCopy = argument;
  char* arguments[] = {blank.data(), argumentCopy.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own cuts the child off from the controlling terminal and its signals.
  if (ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = -1;
  const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? child : -1;
}

// Waits again when a signal interrupts the call. A child that exits with 3 gives 3; one ended by a
// signal gives -1.
int waitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child nobody waits for is reaped as soon as it ends.
void reapLater(pid_t child) { std::thread([child] { waitFor(child); }).detach(); }

}  // namespace

// Mode 1 returns only on failure, mode 2 gives the child's exit code, and modes 3 to 5 give its
// process id without waiting.
long SpawnProgram(int mode, std::string_view programName, std::string_view argumentText) {
  const std::string program(programName), argument(argumentText);
  switch (mode) {
    case 1: {
      std::string blank = " ";
      std::string argumentCopy = argument;
      char* arguments[] = {blank.data(), argumentCopy.data(), nullptr};
      execvp(program.c_str(), arguments);
      return -1;
    }
    case 2: {
      const pid_t child = startProgram(program, argument, false);
      return child < 0 ? -1 : waitFor(child);
    }
    case 3:
    case 4:
    case 5: {
      const pid_t child = startProgram(program, argument, mode == 5);
      if (child < 0) return -1;
      // Without this the ended child would stay a zombie for as long as this process runs.
      reapLater(child);
      return child;
    }
    default:
      return -1;
  }
}

// Both numbers keep the caller's values when no matching record turns up, so set them beforehand.
bool ReadVersionInfo(std::string_view fileName, std::uint32_t& high, std::uint32_t& low) {
  std::ifstream file{std::string(fileName), std::ios::binary};
  std::ostringstream content;
  content << file.rdbuf();
  const std::string bytes = std::move(content).str();
  // The key with its terminating NUL, then the record right behind it.
  const std::string key("VS_VERSION_INFO", sizeof "VS_VERSION_INFO");
  for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
    // Later hits would have even less room behind them, so the search can end here.
    if (at + sizeof(VeskVersionRecord) > bytes.size()) break;
    VeskVersionRecord record;
    // Copied out because the record may start at an unaligned address.
    std::memcpy(&record, bytes.data() + at, sizeof record);
    // The key can also occur as ordinary text; only the signature makes it a record.
    if (record.signature != versionRecordSignature) continue;
    high = record.fileVersionHigh;
    low = record.fileVersionLow;
    break;
  }
  return true;
}

bool RegisterComponent(std::string_view progId, std::string_view library, int mode) {
  // The library is closed on every way out, after the entry point has run.
  const std::unique_ptr<void, int (*)(void*)> module(
      dlopen(std::string(library).c_str(), RTLD_NOW | RTLD_LOCAL), &dlclose);
  if (!module) return false;
  CLSID clsid{};
  const bool registered = SUCCEEDED(CLSIDFromProgID(com::toUtf16(progId).c_str(), &clsid));
  const char* entryName = nullptr;
  if (mode == 0 && !registered) entryName = "DllRegisterServer";
  if (mode == 1 && registered) entryName = "DllUnregisterServer";
  // Nothing to do: the component is already in the wanted state, or the mode is neither 0 nor 1.
  if (entryName == nullptr) return true;
  const auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(module.get(), entryName));
  // A library without the entry point counts as success; with one, only S_OK does.
  return entry == nullptr || entry() == S_OK;
}

bool PumpMessage() { return ui::service().pumpEvent(); }

int KeyStateFilter(char key, const ui::KeyMessage& message) { return ui::keyStateFilter(key, message); }

int PumpMessages(char key) { return ui::service().pumpEvents(key); }

bool GetMousePosClient(ui::WindowId window, int& x, int& y) {
  return ui::service().cursorInWindow(window, x, y);
}

bool ModifyStyle(ui::WindowId window, unsigned remove, unsigned add, unsigned) {
  return window != 0 && ui::service().modifyWindowFlags(window, remove, add);
}
