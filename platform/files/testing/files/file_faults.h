#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace files::testing {

// A disk that takes no more than `room` bytes of any file this process
// writes, while it lives: a write past that fails part-way, as on a full
// disk (with EFBIG, since no test may mount a small file system).
class FullDisk {
public:
  explicit FullDisk(rlim_t room = 1);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
};

// Permissions bind the calling thread as they bind an ordinary user while
// it lives, also in a test run as root: a read-only folder refuses it.
class OrdinaryUser {
public:
  OrdinaryUser();
  ~OrdinaryUser();
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
  bool changed_ = false;
};

// Another user, as whom a test makes files: only root can, so a test that
// needs one skips itself otherwise (GTEST_SKIP) with `anotherUserMissing`.
inline constexpr uid_t anotherUser = 4242;
inline constexpr const char* anotherUserMissing = "only root can make a file of another user";
bool CanMakeFilesOfAnotherUser();
// Makes `path` (a link itself, not what it leads to) the file of anotherUser.
void MadeByAnotherUser(const std::string& path);
// Makes a folder such as /tmp at `path`, of `owner`: anyone may add to it,
// only owners remove from it (with the default mode).
void MakeSharedFolder(const std::string& path, uid_t owner, mode_t mode = 01777);

// A named pipe no program writes to, made at `path`: a reader that opens it
// waits for a writer. One comes every fifth of a second, only so that such a
// reader ends (with nothing read) rather than holding the test for good.
class NamedPipe {
public:
  explicit NamedPipe(std::string path);
  ~NamedPipe();
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::thread releaser_;
};

}  // namespace files::testing
