/*
 * Tests compound files through the storage interfaces, on a real file in a temporary folder. The
 * fixture gives each test an absent file to start from and removes the folder afterwards. Tests
 * build a file with StgCreateDocfile, release the root, then reopen it with StgOpenStorage or
 * compare its raw bytes, so what they check is what reached the disk. Every open here asks for
 * exclusive sharing, hence the inner scopes that release one root before the next is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <string>

#include "com/memory.h"
#include "com/ptr.h"
#include "storage/compound_file.h"

namespace {

namespace fs = std::filesystem;
using com::ComPtr;

constexpr DWORD kWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// STGM_READ is zero, so the sharing flag alone asks for read access.
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE;

class CompoundFileTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("storage_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "file.tsl").u16string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string fileBytes() const {
    std::ifstream in(fs::path(path_), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // STGM_CREATE lets the same call replace a stream that is already there, which the revert test
  // relies on. A failed ASSERT leaves only this helper, and the calling test goes on.
  static void writeText(IStorage* storage, const char16_t* name, std::string_view text) {
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->CreateStream(name, kWrite | STGM_CREATE, 0, 0, stream.put()), S_OK);
    ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), nullptr), S_OK);
  }

  // Uses EXPECT because ASSERT needs a function returning void; a stream that cannot be opened
  // reads as empty text.
  static std::string readText(IStorage* storage, const char16_t* name) {
    ComPtr<IStream> stream;
    EXPECT_EQ(storage->OpenStream(name, nullptr, kRead, 0, stream.put()), S_OK);
    if (!stream) return {};
    const auto bytes = com::readAllBytes(stream.get());
    return {bytes.begin(), bytes.end()};
  }

  fs::path folder_;
  std::u16string path_;
};

TEST_F(CompoundFileTest, TreeOfStoragesAndStreamsSurvivesTheFile) {
  const CLSID clsid{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const std::string large(5000, 'x');  // beyond the small-stream limit
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path_.c_str(), kWrite, 0, root.put()), S_OK);
    ASSERT_EQ(root->SetClass(clsid), S_OK);
    writeText(root.get(), u"Contents", "directory");
    ComPtr<IStorage> item;
    ASSERT_EQ(root->CreateStorage(u"pts|", kWrite, 0, 0, item.put()), S_OK);
    writeText(item.get(), u"Contents", large);
    ComPtr<IStorage> empty;
    ASSERT_EQ(root->CreateStorage(u"%empty", kWrite, 0, 0, empty.put()), S_OK);
  }
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path_.c_str(), nullptr, kRead, nullptr, 0, root.put()), S_OK);
  STATSTG stat{};
  ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.clsid, clsid);
  EXPECT_EQ(readText(root.get(), u"Contents"), "directory");
  ComPtr<IStorage> item;
  // Opened in another case than it was created in: lookup ignores case, while the enumeration
  // below still gives the name as stored, "pts|".
  ASSERT_EQ(root->OpenStorage(u"PTS|", nullptr, kRead, nullptr, 0, item.put()), S_OK);
  EXPECT_EQ(readText(item.get(), u"Contents"), large);

  ComPtr<IEnumSTATSTG> elements;
  ASSERT_EQ(root->EnumElements(0, nullptr, 0, elements.put()), S_OK);
  std::map<std::u16string, DWORD> found;
  STATSTG entry{};
  while (elements->Next(1, &entry, nullptr) == S_OK) {
    found[entry.pwcsName] = entry.type;
    // The enumerator allocates each name and the caller frees it; the map's key is already a copy
    // by then.
    CoTaskMemFree(entry.pwcsName);
  }
  EXPECT_EQ(found, (std::map<std::u16string, DWORD>{
                       {u"Contents", STGTY_STREAM}, {u"pts|", STGTY_STORAGE}, {u"%empty", STGTY_STORAGE}}));
  ComPtr<IStream> denied;
  // The root was opened for reading, so adding a stream must fail.
  EXPECT_EQ(root->CreateStream(u"new", kWrite, 0, 0, denied.put()), STG_E_ACCESSDENIED);
}

TEST_F(CompoundFileTest, NamesOutsideTheFormatAreRefused) {
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(path_.c_str(), kWrite, 0, root.put()), S_OK);
  ComPtr<IStorage> first;
  // 31 characters is the longest name accepted; the cases below try 32.
  ASSERT_EQ(root->CreateStorage(std::u16string(31, u'a').c_str(), kWrite, 0, 0, first.put()), S_OK);
  ASSERT_EQ(root->CreateStorage(u"Key|", kWrite, 0, 0, first.put()), S_OK);
  struct Case {
    std::u16string name;
    HRESULT expected;
  };
  // The last case is a valid name that differs from "Key|" only in case, so it counts as a
  // duplicate.
  for (const Case& bad : {Case{std::u16string(32, u'b'), STG_E_INVALIDNAME}, Case{u"a:b", STG_E_INVALIDNAME},
                          Case{u"a/b", STG_E_INVALIDNAME}, Case{u"a\\b", STG_E_INVALIDNAME},
                          Case{u"a!", STG_E_INVALIDNAME}, Case{u"", STG_E_INVALIDNAME},
                          Case{u"KEY|", STG_E_FILEALREADYEXISTS}}) {
    ComPtr<IStorage> storage;
    EXPECT_EQ(root->CreateStorage(bad.name.c_str(), kWrite, 0, 0, storage.put()), bad.expected)
        << std::string(bad.name.begin(), bad.name.end());
  }
  EXPECT_EQ(root->RenameElement(u"Key|", std::u16string(32, u'c').c_str()), STG_E_INVALIDNAME);
}

TEST_F(CompoundFileTest, RevertedRootLeavesTheOldFileByteIdentical) {
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path_.c_str(), kWrite, 0, root.put()), S_OK);
    writeText(root.get(), u"Contents", "old");
  }
  // Read after the root is released, so the bytes are those of the finished file.
  const std::string before = fileBytes();
  {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(path_.c_str(), nullptr, kWrite, nullptr, 0, root.put()), S_OK);
    writeText(root.get(), u"Contents", "new");
    ASSERT_EQ(root->Revert(), S_OK);
    // The reverted root stays usable and shows the old contents again.
    EXPECT_EQ(readText(root.get(), u"Contents"), "old");
  }
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(CompoundFileTest, ExistingAndUnreadableFiles) {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgOpenStorage(path_.c_str(), nullptr, kRead, nullptr, 0, root.put()), STG_E_FILENOTFOUND);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // open below.
  std::ofstream(fs::path(path_)) << "not a compound file";
  EXPECT_EQ(StgOpenStorage(path_.c_str(), nullptr, kRead, nullptr, 0, root.put()), STG_E_INVALIDHEADER);
  EXPECT_EQ(StgCreateDocfile(path_.c_str(), kWrite, 0, root.put()), STG_E_FILEALREADYEXISTS);
  // The refused creation must leave the existing file as it was; only STGM_CREATE, next, may
  // replace it.
  EXPECT_EQ(fileBytes(), "not a compound file");
  ASSERT_EQ(StgCreateDocfile(path_.c_str(), kWrite | STGM_CREATE, 0, root.put()), S_OK);
  // Releases the exclusive hold before the file is opened again.
  root = nullptr;
  EXPECT_EQ(StgOpenStorage(path_.c_str(), nullptr, kRead, nullptr, 0, root.put()), S_OK);
}

}  // namespace
