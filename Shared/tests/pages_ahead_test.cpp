#include "shared/PagesAhead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

namespace {

const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// A block of fresh anonymous pages, none of them in memory yet.
class FreshBlock {
public:
  explicit FreshBlock(std::size_t size) : size_(size) {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) bytes_ = static_cast<char*>(mapped);
  }
  ~FreshBlock() {
    if (bytes_) munmap(bytes_, size_);
  }
  FreshBlock(const FreshBlock&) = delete;
  FreshBlock& operator=(const FreshBlock&) = delete;

  char* bytes() const { return bytes_; }
  // The pages of the block's first `end` bytes that are not in memory.
  std::size_t pagesMissing(std::size_t end) const {
    std::vector<unsigned char> in((size_ + pageSize - 1) / pageSize);
    if (mincore(bytes_, size_, in.data()) != 0) return in.size();
    std::size_t missing = 0;
    for (std::size_t page = 0; page * pageSize < end; ++page) missing += (in[page] & 1) ? 0 : 1;
    return missing;
  }

private:
  const std::size_t size_;
  char* bytes_ = nullptr;
};

struct Filling {
  std::size_t pages;
  std::size_t piecePages;
  int helpers;
};

void PrintTo(const Filling& filling, std::ostream* out) {
  *out << filling.pages << " pages, pieces of " << filling.piecePages << ", " << filling.helpers << " helpers";
}

class PagesAheadFilling : public testing::TestWithParam<Filling> {};

// The filler asks for each part before it writes it: every page it asks for
// is in, and what it wrote stays as written while helpers bring in the rest.
TEST_P(PagesAheadFilling, AsksPieceByPieceAndKeepsWhatItWrote) {
  const Filling filling = GetParam();
  const std::size_t size = filling.pages * pageSize - 3;  // a last page in part
  FreshBlock block(size);
  ASSERT_NE(nullptr, block.bytes());
  ASSERT_EQ((size + pageSize - 1) / pageSize, block.pagesMissing(size));
  {
    PagesAhead ahead(block.bytes(), size, filling.piecePages * pageSize, filling.helpers);
    const std::size_t step = pageSize + pageSize / 2;  // across the pieces' borders
    for (std::size_t filled = 0; filled < size;) {
      const std::size_t end = std::min(filled + step, size);
      ahead.WaitFor(end);
      EXPECT_EQ(0u, block.pagesMissing(end)) << "up to byte " << end;
      for (; filled < end; ++filled) block.bytes()[filled] = static_cast<char>(filled % 251);
    }
    ahead.WaitFor(size + pageSize);  // past the end: the whole block
  }
  std::size_t wrong = 0;
  for (std::size_t at = 0; at < size; ++at) wrong += block.bytes()[at] == static_cast<char>(at % 251) ? 0 : 1;
  EXPECT_EQ(0u, wrong);
}

INSTANTIATE_TEST_SUITE_P(Fillings, PagesAheadFilling,
                         testing::Values(Filling{40, 3, 0}, Filling{40, 3, 1}, Filling{40, 3, 3},
                                         Filling{40, 1, 3}, Filling{2, 4, 3}, Filling{40, 64, 2}));

// A filler that stops early (a short file) leaves helpers that stop after
// their piece, not ones that bring in the rest or never end.
TEST(PagesAhead, StopsItsHelpersWhenTheFillerStopsEarly) {
  // Far more than helpers bring in while the filler takes its first page.
  const std::size_t size = std::size_t{256} << 20;
  FreshBlock block(size);
  ASSERT_NE(nullptr, block.bytes());
  {
    PagesAhead ahead(block.bytes(), size, pageSize, 3);
    ahead.WaitFor(pageSize);
    block.bytes()[0] = 1;
  }
  EXPECT_EQ(0u, block.pagesMissing(pageSize));
  EXPECT_GT(block.pagesMissing(size), 0u);
}

}  // namespace
