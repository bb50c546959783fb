#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "files/replacing_file.h"
#include "files/file_faults.h"

namespace files {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class ReplacingFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("replacing-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    // An ordinary user must reach the folder to meet a read-only one inside.
    fs::permissions(folder_, fs::perms::all);
  }
  void TearDown() override {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

const std::string oldText = "the old contents\n";
const std::string newText = "the new contents, longer than the old\n";

// Each fault leaves the file as it was and no temporary file, and says why.
TEST_F(ReplacingFileTest, AFaultLeavesTheFileAsItWasAndSaysWhy) {
  const struct Fault {
    const char* name;
    std::function<fs::path(const fs::path& folder)> prepare;  // the path to write
    const char* reason;
    bool fullDisk = false;
    bool ordinaryUser = false;
  } faults[] = {
      {"full disk", [](const fs::path& f) { Put(f / "net.vsk", oldText); return f / "net.vsk"; },
       "the file is too large", true},
      {"write-protected file",
       [](const fs::path& f) {
         Put(f / "net.vsk", oldText);
         fs::permissions(f / "net.vsk", fs::perms::owner_read | fs::perms::group_read);
         return f / "net.vsk";
       },
       "the file is write-protected"},
      {"missing folder", [](const fs::path& f) { return f / "gone" / "net.vsk"; }, "the folder does not exist"},
      {"read-only folder",
       [](const fs::path& f) {
         fs::create_directory(f / "shut");
         Put(f / "shut" / "net.vsk", oldText);
         fs::permissions(f / "shut" / "net.vsk", static_cast<fs::perms>(0666));
         fs::permissions(f / "shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
         return f / "shut" / "net.vsk";
       },
       "permission denied", false, true},
      {"name too long", [](const fs::path& f) { return f / std::string(256, 'n'); }, "the name is too long"},
      {"a folder",
       [](const fs::path& f) {
         fs::create_directory(f / "net.vsk");
         return f / "net.vsk";
       },
       "it is a folder"},
      {"named pipe",
       [](const fs::path& f) {
         mkfifo((f / "net.vsk").c_str(), 0666);
         return f / "net.vsk";
       },
       "it is not a regular file"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    fs::remove_all(folder_ / "net.vsk");
    const fs::path path = fault.prepare(folder_);
    const bool folderExists = fs::exists(path.parent_path());
    const std::set<std::string> before = folderExists ? Listing(path.parent_path()) : std::set<std::string>();
    std::error_code unnamed;  // a name too long has no file
    const bool file = fs::is_regular_file(path, unnamed);
    const std::string bytes = file ? Read(path) : "";
    const mode_t mode = file ? ModeOf(path) : 0;
    try {
      std::optional<testing::OrdinaryUser> user;
      if (fault.ordinaryUser) user.emplace();
      std::optional<testing::FullDisk> disk;
      if (fault.fullDisk) disk.emplace();
      ReplaceFile(path.string(), newText);
      ADD_FAILURE() << "written";
    } catch (const FileError& error) {
      EXPECT_EQ(error.what(), "'" + path.string() + "' cannot be written: " + fault.reason);
      EXPECT_EQ(error.path(), path.string());
    }
    ASSERT_EQ(fs::exists(path.parent_path()), folderExists);
    if (folderExists) {
      EXPECT_EQ(Listing(path.parent_path()), before);
      if (file) {
        EXPECT_EQ(Read(path), bytes);
        EXPECT_EQ(ModeOf(path), mode);
      }
    }
  }
}

// What a replaced file keeps, and what a save of it clears up.
TEST_F(ReplacingFileTest, AReplacedFileKeepsItsModeItsLinksAndNoTemporaryFile) {
  const struct Case {
    const char* name;
    // The path to write; the file that must then hold the new text.
    std::function<std::pair<fs::path, fs::path>(const fs::path& folder)> prepare;
    mode_t mode;  // the written file's mode afterwards
  } cases[] = {
      {"private file",
       [](const fs::path& f) {
         Put(f / "net.vsk", oldText);
         fs::permissions(f / "net.vsk", fs::perms::owner_read | fs::perms::owner_write);
         return std::pair(f / "net.vsk", f / "net.vsk");
       },
       0600},
      {"link to a shared file",
       [](const fs::path& f) {
         fs::create_directory(f / "shared");
         Put(f / "shared" / "net.vsk", oldText);
         fs::permissions(f / "shared" / "net.vsk", static_cast<fs::perms>(0664));
         fs::create_symlink("shared/net.vsk", f / "link.vsk");
         return std::pair(f / "link.vsk", f / "shared" / "net.vsk");
       },
       0664},
      {"link to no file yet",
       [](const fs::path& f) {
         fs::create_symlink("new.vsk", f / "link.vsk");
         return std::pair(f / "link.vsk", f / "new.vsk");
       },
       0666 & ~[] { const mode_t mask = umask(0); umask(mask); return mask; }()},
      {"temporary file left by a crash",
       [](const fs::path& f) {
         Put(f / "net.vsk", oldText);
         fs::permissions(f / "net.vsk", static_cast<fs::perms>(0640));
         Put(TemporaryNameOf((f / "net.vsk").string()), std::string(1 << 20, 'x'));
         return std::pair(f / "net.vsk", f / "net.vsk");
       },
       0640},
      {"name as long as the folder takes",
       [](const fs::path& f) { return std::pair(f / std::string(254, 'n'), f / std::string(254, 'n')); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const auto [path, written] = c.prepare(folder_);
    const bool link = fs::is_symlink(path);
    ReplaceFile(path.string(), newText);
    EXPECT_EQ(Read(written), newText);
    EXPECT_EQ(fs::is_symlink(path), link);
    if (c.mode) {
      EXPECT_EQ(ModeOf(written), c.mode);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
      EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
  }
}

// A failure in the middle of writing and a second save of a file being
// saved both leave the file alone.
TEST_F(ReplacingFileTest, AnInterruptedOrConcurrentSaveLeavesTheFileAlone) {
  const fs::path path = folder_ / "net.vsk";
  Put(path, oldText);
  EXPECT_THROW(ReplaceFile(path.string(),
                           [](ReplacingFile& file) {
                             file.Write("half");
                             throw std::runtime_error("the record cannot be written");
                           }),
               std::runtime_error);
  EXPECT_EQ(Read(path), oldText);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"net.vsk"});

  ReplacingFile first(path.string());
  first.Write("first");
  try {
    ReplaceFile(path.string(), newText);
    ADD_FAILURE() << "written while another save ran";
  } catch (const FileError& error) {
    EXPECT_EQ(error.cause(), FileError::Cause::busy);
    EXPECT_EQ(error.reason(), "another program is saving it");
  }
  {
    // Files whose long names begin alike are saved side by side.
    const std::string common(247, 'n');
    ReplacingFile running((folder_ / (common + "aaaaaaaa")).string());
    ReplaceFile((folder_ / (common + "bbbbbbbb")).string(), newText);
    EXPECT_EQ(Read(folder_ / (common + "bbbbbbbb")), newText);
    fs::remove(folder_ / (common + "bbbbbbbb"));
  }
  first.Commit();
  EXPECT_EQ(Read(path), "first");
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"net.vsk"});
}

// In a folder shared with others, a link is followed only when the saving
// user or the folder's owner made it, as the system's own rule for such
// folders says, whatever the machine's setting: no other user can lead a
// save onto a private file elsewhere.
TEST_F(ReplacingFileTest, InASharedFolderOnlyLinksOfTheUserOrTheFoldersOwnerAreFollowed) {
  if (!testing::CanMakeFilesOfAnotherUser()) GTEST_SKIP() << testing::anotherUserMissing;
  const uid_t me = geteuid();
  const uid_t anotherUser = testing::anotherUser;
  const struct Case {
    const char* name;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t linkOwner;
    bool linkOnTheWay;  // the link leads to the private folder, not to the file
    bool followed;
  } cases[] = {
      {"another user's link", me, 01777, anotherUser, false, false},
      {"another user's link to a folder on the way", me, 01777, anotherUser, true, false},
      {"the user's own link", anotherUser, 01777, me, false, true},
      {"the folder owner's link", anotherUser, 01777, anotherUser, false, true},
      {"a folder others may not write", me, 01755, anotherUser, false, true},
      {"a folder others may write that is not sticky", me, 0777, anotherUser, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "private");
    const fs::path secret = folder_ / "private" / "net.vsk";
    Put(secret, oldText);
    const fs::path shared = folder_ / "shared";
    testing::MakeSharedFolder(shared, c.folderOwner, c.folderMode);
    const fs::path link = shared / (c.linkOnTheWay ? "work" : "net.vsk");
    fs::create_symlink(c.linkOnTheWay ? secret.parent_path() : secret, link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const fs::path path = c.linkOnTheWay ? link / "net.vsk" : link;
    try {
      ReplaceFile(path.string(), newText);
      EXPECT_TRUE(c.followed) << "written through the link";
      EXPECT_EQ(Read(secret), newText);
    } catch (const FileError& error) {
      EXPECT_FALSE(c.followed) << error.what();
      EXPECT_EQ(error.cause(), FileError::Cause::foreignLink);
      const std::string which =
          c.linkOnTheWay ? "the symbolic link '" + link.string() + "' on its way is one" : "it is a symbolic link";
      EXPECT_EQ(error.what(), "'" + path.string() + "' cannot be written: " + which +
                                  " another user made in a folder shared with others, and such a link is not followed");
      EXPECT_EQ(Read(secret), oldText);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Listing(shared), std::set<std::string>{link.filename().string()});
  }
}

// Whatever another user leaves beside a file in a shared folder, at the
// temporary name saves once used or at one of the names they use now (a
// file, a folder, a link, a pipe, the leftover of a save of theirs, one they
// still hold), the file is saved, and what they left stays theirs.
TEST_F(ReplacingFileTest, NothingAnotherUserLeavesBesideAFileBlocksItsSave) {
  if (!testing::CanMakeFilesOfAnotherUser()) GTEST_SKIP() << testing::anotherUserMissing;
  const fs::path shared = folder_ / "shared";
  testing::MakeSharedFolder(shared, geteuid());
  const fs::path path = shared / "net.vsk";
  Put(path, oldText);
  Put(folder_ / "private.txt", oldText);
  fs::create_directory(shared / ".net.vsk.saving");
  testing::MadeByAnotherUser(shared / ".net.vsk.saving");
  const std::string leftover = TemporaryNameOf(path.string()), held = TemporaryNameOf(path.string()),
                    link = TemporaryNameOf(path.string()), pipe = TemporaryNameOf(path.string()),
                    folder = TemporaryNameOf(path.string());
  Put(leftover, "left by a save of theirs that was stopped");
  Put(held, "being written by a save of theirs");
  fs::create_symlink(folder_ / "private.txt", link);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  fs::create_directory(folder);
  for (const std::string& theirs : {leftover, held, link, pipe, folder}) testing::MadeByAnotherUser(theirs);
  const int holding = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holding, LOCK_EX), 0);
  const std::set<std::string> theirs = Listing(shared);

  ReplaceFile(path.string(), newText);
  close(holding);
  EXPECT_EQ(Read(path), newText);
  EXPECT_EQ(Read(folder_ / "private.txt"), oldText);
  EXPECT_EQ(Listing(shared), theirs);
}

// A temporary name is made afresh each time, fits wherever the file's own
// name does, and is cut inside neither a character nor the folder; two long
// names that begin alike keep temporary names of their own.
TEST(TemporaryName, IsFreshAndFitsTheFoldersLimit) {
  const std::string umlauts = "\xC3\xBC";  // one character, two bytes
  std::string longName;
  while (longName.size() < 254) longName += umlauts;
  const std::string common(247, 'n');
  const struct {
    std::string path;
    std::string pattern;
  } cases[] = {
      {"/tmp/net.vsk", R"(/tmp/\.net\.vsk\.[A-Za-z0-9]{12}\.saving)"},
      {"net.vsk", R"(\.net\.vsk\.[A-Za-z0-9]{12}\.saving)"},
      {"/tmp/" + longName, "/tmp/\\." + longName.substr(0, 224) + "~[0-9a-f]{8}\\.[A-Za-z0-9]{12}\\.saving"},
      {"/tmp/" + common + "aaaaaaaa", "/tmp/\\." + common.substr(0, 225) + "~[0-9a-f]{8}\\.[A-Za-z0-9]{12}\\.saving"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string name = TemporaryNameOf(c.path);
    EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
    EXPECT_LE(fs::path(name).filename().string().size(), 255u);
    EXPECT_NE(TemporaryNameOf(c.path), name);
  }
  // The random word is the last 20 bytes: what comes before it tells the two files apart.
  const auto stem = [](const std::string& path) {
    const std::string name = TemporaryNameOf(path);
    return name.substr(0, name.size() - 20);
  };
  EXPECT_NE(stem("/tmp/" + common + "aaaaaaaa"), stem("/tmp/" + common + "bbbbbbbb"));
}

// A stream keeps the first failure for its Commit.
TEST_F(ReplacingFileTest, AStreamThatFailedFailsItsCommit) {
  const fs::path path = folder_ / "export.inp";
  Put(path, oldText);
  {
    ReplacingStream out(path.string());
    {
      const testing::FullDisk disk(4);
      out << std::string(100000, 'x') << std::flush;
    }
    EXPECT_TRUE(out.bad());
    EXPECT_THROW(out.Commit(), FileError);
  }
  EXPECT_EQ(Read(path), oldText);
  {
    ReplacingStream out(path.string());
    out << newText;
    out.Commit();
  }
  EXPECT_EQ(Read(path), newText);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"export.inp"});
}

}  // namespace
}  // namespace files
