// The viewer start runs apart from the container tests: a program started
// without waiting is reaped by a background thread, and the leak check at
// exit must not meet that thread beside the modules those tests load.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data_util/DataFormats.h"

namespace {

namespace fs = std::filesystem;

// A stand-in viewer first on PATH that records its arguments.
class Viewers : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("data-util-viewer-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const fs::path stub = folder_ / "xdg-open";
    std::ofstream(stub) << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"" << (folder_ / "args").string()
                        << ".tmp\"\nmv \"" << (folder_ / "args").string() << ".tmp\" \""
                        << (folder_ / "args").string() << "\"\n";
    fs::permissions(stub, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    previousPath_ = path ? path : "";
    setenv("PATH", (folder_.string() + ":" + previousPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", previousPath_.c_str(), 1);
    fs::remove_all(folder_);
  }
  std::string recordedArguments() const {
    const fs::path args = folder_ / "args";
    for (int i = 0; i < 500 && !fs::exists(args); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
  std::string previousPath_;
};

TEST_F(Viewers, StartTheViewerOfTheExtensionOnly) {
  const long viewer = StartViewer("", "notes.txt");
  ASSERT_GT(viewer, 0);
  EXPECT_EQ("notes.txt|", recordedArguments());  // the file is the one argument
  // Let the background reaper finish before the leak check at exit stops threads.
  for (int i = 0; i < 500 && ::kill(static_cast<pid_t>(viewer), 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(-1, StartViewer("", "drawing.dxf"));
  EXPECT_EQ(0, StartViewer("", ""));
}

}  // namespace
