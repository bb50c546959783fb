#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FieldKey.h"
#include "SharedKeyTexts.h"

namespace brevic {
namespace {

std::u16string textOf(int n) {
  const std::string text = "Shared key text " + std::to_string(n);
  return {text.begin(), text.end()};
}

// Threads asking for the same texts at once each get the one copy of each,
// and keys made from them read back their own text.
TEST(SharedKeyTexts, ThreadsShareOneCopyOfEachText) {
  constexpr int texts = 300;
  constexpr int threads = 4;
  std::vector<std::vector<const char16_t*>> found(threads, std::vector<const char16_t*>(texts));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([t, &found] {
      for (int n = 0; n < texts; ++n) {
        const int which = (n + t * 77) % texts;  // each thread from its own start
        found[t][which] = SharedKeyTexts::find(textOf(which));
        const FieldKey key(FieldKeyView{false, textOf(which)});
        EXPECT_EQ(textOf(which), key.text());
      }
    });
  }
  for (auto& thread : running) thread.join();
  for (int n = 0; n < texts; ++n) {
    ASSERT_NE(nullptr, found[0][n]);
    EXPECT_EQ(textOf(n), std::u16string(found[0][n], textOf(n).size()));
    for (int t = 1; t < threads; ++t) EXPECT_EQ(found[0][n], found[t][n]);
  }
}

// Once the table is full, new texts stay with their keys and the texts held
// are still found; texts too long for it are never held.
TEST(SharedKeyTexts, AFullTableLeavesNewTextsToTheirKeys) {
  const std::u16string first = textOf(-1);
  const char16_t* const held = SharedKeyTexts::find(first);
  ASSERT_NE(nullptr, held);
  int n = 0;
  while (SharedKeyTexts::find(textOf(1000 + n))) {
    ++n;
    ASSERT_LE(n, static_cast<int>(SharedKeyTexts::maxTexts));
  }
  EXPECT_EQ(held, SharedKeyTexts::find(first));
  const std::u16string late = textOf(1000000);
  EXPECT_EQ(nullptr, SharedKeyTexts::find(late));
  const FieldKey key(FieldKeyView{false, late});
  const FieldKey copy(key);
  EXPECT_EQ(late, copy.text());
  EXPECT_EQ(nullptr, SharedKeyTexts::find(std::u16string(SharedKeyTexts::maxUnits + 1, u'x')));
}

}  // namespace
}  // namespace brevic
