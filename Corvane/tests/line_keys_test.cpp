/*
 * Checks the mapping between line numbers and eight-character record keys in both directions,
 * through static calls that need no file.
 */
#include <gtest/gtest.h>

#include "handlers/HandleFile.h"

namespace {

using corvane::HandleFile;

TEST(LineKey, DigitsReplaceTheEndOfLine0000) {
  const std::pair<long, const char*> cases[] = {
      {5, "Line0005"}, {7, "Line0007"}, {1234, "Line1234"}, {12345, "Lin12345"},
      {10000, "Lin10000"}, {1234567, "L1234567"}, {12345678, "12345678"},
  };
  for (const auto& [n, key] : cases) {
    EXPECT_EQ(key, HandleFile::LineKey(n)) << n;
    EXPECT_EQ(n, HandleFile::LineNumberOfKey(key)) << key;
  }
}

TEST(LineKey, OtherKeysCarryNoLineNumber) {
  // Lin0001 is refused although Lin12345 is a key: a letter goes only when the digits need its
  // place.
  for (const char* key : {"Line5", "Line00a1", "DATUM:", "Lin0001", "Line0001x", "", "~Key"})
    EXPECT_EQ(std::nullopt, HandleFile::LineNumberOfKey(key)) << key;
}

}  // namespace
