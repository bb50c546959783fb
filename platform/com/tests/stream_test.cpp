/*
 * Drives in-memory IStream objects through the COM stream calls and compares the bytes, positions
 * and result codes with fixed values. The calls of a test build on one another: an expectation
 * depends on the position and contents left by the calls above it. com::readAllBytes gives the
 * whole contents even when the position stands at the end.
 */
#include <gtest/gtest.h>

#include "com/storage.h"
#include "com/stream.h"

namespace {

LARGE_INTEGER offset(int64_t value) { return LARGE_INTEGER{value}; }

TEST(MemoryStream, WritesReadsSeeksAndGrows) {
  com::ComPtr<IStream> stream = com::newMemoryStream();
  ULONG done = 0;
  EXPECT_EQ(S_OK, stream->Write("abcdef", 6, &done));
  EXPECT_EQ(6u, done);
  ULARGE_INTEGER position{};
  // Six bytes less 4 from the end gives position 2, so the read of 8 below finds four bytes and
  // still succeeds.
  EXPECT_EQ(S_OK, stream->Seek(offset(-4), STREAM_SEEK_END, &position));
  EXPECT_EQ(2u, position.QuadPart);
  char text[8] = {};
  EXPECT_EQ(S_OK, stream->Read(text, 8, &done));
  EXPECT_EQ(4u, done);
  EXPECT_STREQ("cdef", text);
  EXPECT_EQ(S_OK, stream->Read(text, 8, &done));
  EXPECT_EQ(0u, done) << "reading at the end gives nothing, not a failure";

  // Writing past the end fills the gap with zeros.
  stream->Seek(offset(8), STREAM_SEEK_SET, nullptr);
  stream->Write("Z", 1, nullptr);
  EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'Z'}), com::readAllBytes(stream.get()));

  EXPECT_EQ(STG_E_INVALIDFUNCTION, stream->Seek(offset(-1), STREAM_SEEK_SET, nullptr));
  // 7 is none of the three seek origins, which are 0 to 2.
  EXPECT_EQ(STG_E_INVALIDFUNCTION, stream->Seek(offset(0), 7, nullptr));
  STATSTG stat{};
  EXPECT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
  EXPECT_EQ(STGTY_STREAM, stat.type);
  EXPECT_EQ(9u, stat.cbSize.QuadPart);
  EXPECT_EQ(S_OK, stream->SetSize(ULARGE_INTEGER{3}));
  EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 'c'}), com::readAllBytes(stream.get()));
}

TEST(MemoryStream, ClonesShareBytesButNotPositionAndCopyToAppends) {
  com::ComPtr<IStream> stream = com::newMemoryStream({1, 2, 3, 4});
  stream->Seek(offset(1), STREAM_SEEK_SET, nullptr);
  com::ComPtr<IStream> clone;
  ASSERT_EQ(S_OK, stream->Clone(clone.put()));
  uint8_t byte = 0;
  // The clone starts at the original's position 1, so it reads the 2 and then overwrites the 3.
  // The original has not moved, so it reads the 2 and then the clone's 9.
  clone->Read(&byte, 1, nullptr);
  EXPECT_EQ(2, byte);
  clone->Write("\x09", 1, nullptr);  // over the 3
  stream->Read(&byte, 1, nullptr);
  EXPECT_EQ(2, byte);
  stream->Read(&byte, 1, nullptr);
  EXPECT_EQ(9, byte);

  com::ComPtr<IStream> target = com::newMemoryStream({7});
  // CopyTo writes at the target's own position, so the target is moved behind its 7 first.
  target->Seek(offset(0), STREAM_SEEK_END, nullptr);
  stream->Seek(offset(0), STREAM_SEEK_SET, nullptr);
  ULARGE_INTEGER read{}, written{};
  EXPECT_EQ(S_OK, stream->CopyTo(target.get(), ULARGE_INTEGER{3}, &read, &written));
  EXPECT_EQ(3u, read.QuadPart);
  EXPECT_EQ(3u, written.QuadPart);
  EXPECT_EQ((std::vector<uint8_t>{7, 1, 2, 9}), com::readAllBytes(target.get()));
  EXPECT_TRUE(stream.as<ISequentialStream>());
  EXPECT_FALSE(stream.as<IStorage>());
}

}  // namespace
