/*
 * Sets up conditions under which file operations fail or wait, for tests to run into. FullDisk and
 * OrdinaryUser impose theirs on construction and lift it on destruction; the size limit binds the
 * whole process, the changed user one thread, so an OrdinaryUser must end on the thread that made
 * it.
 */
#include "files/file_faults.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace files::testing {
namespace {

constexpr uid_t nobody = 65534;

}  // namespace

FullDisk::FullDisk(rlim_t room) {
  // Past the limit the system sends SIGXFSZ, which would end the test.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previousAction_);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limit = previous_;
  // Only the soft limit drops; the hard one stays, so the destructor may raise it again without
  // privilege.
  limit.rlim_cur = room;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FullDisk::~FullDisk() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  sigaction(SIGXFSZ, &previousAction_, nullptr);
}

OrdinaryUser::OrdinaryUser() {
  if (geteuid() != 0) return;
  // The file-system user of this thread alone; leaving root also drops the
  // capabilities that override permissions.
  setfsuid(nobody);
  // setfsuid reports no failure, so a second call with an invalid id reads back the user now in
  // force.
  changed_ = setfsuid(static_cast<uid_t>(-1)) == nobody;
  EXPECT_TRUE(changed_) << "the file-system user did not change";
}

OrdinaryUser::~OrdinaryUser() {
  if (changed_) setfsuid(0);
}

bool CanMakeFilesOfAnotherUser() { return geteuid() == 0; }

void MadeByAnotherUser(const std::string& path) {
  EXPECT_EQ(lchown(path.c_str(), anotherUser, anotherUser), 0) << path;
}

void MakeSharedFolder(const std::string& path, uid_t owner, mode_t mode) {
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  EXPECT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  // mkdir's mode is cut by the umask, chmod's is not.
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

NamedPipe::NamedPipe(std::string path) : path_(std::move(path)) {
  EXPECT_EQ(mkfifo(path_.c_str(), 0666), 0) << path_;
  releaser_ = std::thread([this] {
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // Without a reader this open fails at once instead of blocking, so the loop gets back to
      // done_ and the destructor's join can end.
      const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  });
}

NamedPipe::~NamedPipe() {
  done_ = true;
  releaser_.join();
}

}  // namespace files::testing
