/*
 * Turns documents into bytes and back for tests, and gives file tests a private folder with
 * captured trace and scripted message boxes. Writing and reading both go through the document's
 * Serialize; how the Archive was constructed decides the direction. FileTest redirects global
 * services in SetUp and must put them back in TearDown.
 */
#include "DocumentTesting.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {

namespace fs = std::filesystem;

void WriteDocumentHeader(Archive& ar) {
  LogFont font = CVeskDoc::DefaultTextFont();
  SerializeLogFont(ar, font);
  ar.WriteDword(9);
}

void WriteLists(Archive& ar, const std::vector<std::vector<VeskObject*>>& lists) {
  for (const std::vector<VeskObject*>& list : lists) ar.WriteObjectList(list);
}

Point* AddPoint(CVeskDoc& document, const std::string& name) {
  auto point = std::make_unique<Point>();
  point->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  // The network takes over the point, so callers must not delete the returned pointer.
  return static_cast<Point*>(document.GetNetwork().AddObject(std::move(point), 0));
}

Bytes DocumentBytes(CVeskDoc& document) {
  Archive ar;
  document.Serialize(ar);
  return ar.Bytes();
}

void ReadDocument(CVeskDoc& document, const Bytes& bytes) {
  Archive ar(bytes, ModelClassCatalog());
  document.Serialize(ar);
}

// The count is cut to what is left: of 10 bytes, offset 8 and count 5 give 2. The early return
// also keeps the subtraction from wrapping.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
  if (offset >= bytes.size()) return {};
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  return Bytes(begin, begin + static_cast<std::ptrdiff_t>(std::min(count, bytes.size() - offset)));
}

Bytes TextBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Process id and test name together keep tests running in parallel processes out of each other's
// folders.
void FileTest::SetUp() {
  folder = fs::temp_directory_path() /
           ("vesk-document-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(folder);
  previousTrace = GetTraceStream();
  GetTraceStream() = &trace;
  uiScope = std::make_unique<ui::ServiceScope>(ui);
}

// The global trace pointer is restored here because the stream it points to is a member that dies
// with the fixture.
void FileTest::TearDown() {
  uiScope.reset();
  GetTraceStream() = previousTrace;
  fs::remove_all(folder);
  ModelTest::TearDown();
}

std::string FileTest::TraceText() {
  trace.Flush();
  return traceText.str();
}

void FileTest::WriteFile(const fs::path& path, const Bytes& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes FileTest::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t FileTest::FileCount() const {
  // Counts direct entries, subfolders included, without descending into them.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace vesk::test
