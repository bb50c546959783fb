/*
 * Checks how GUID text is parsed, formatted, compared and hashed. One constant, built at compile
 * time from braced upper-case text, is the reference value. The run-time parser must agree with it
 * for bare lower-case text and for the formatter's own output, and must return no value for
 * malformed text.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "com/guid.h"

namespace {

constexpr GUID brevic = com::guid("{D0174D5F-6F3F-4677-8906-FE23BA8937DC}");

TEST(Guid, ParsesWithAndWithoutBracesAndFormatsInUpperCase) {
  EXPECT_EQ(0xD0174D5Fu, brevic.Data1);
  EXPECT_EQ(0x6F3F, brevic.Data2);
  EXPECT_EQ(0x4677, brevic.Data3);
  EXPECT_EQ(0x89, brevic.Data4[0]);
  EXPECT_EQ(0xDC, brevic.Data4[7]);
  EXPECT_EQ(brevic, com::parseGuid("d0174d5f-6f3f-4677-8906-fe23ba8937dc"));
  EXPECT_EQ("{D0174D5F-6F3F-4677-8906-FE23BA8937DC}", com::toString(brevic));
  EXPECT_EQ(brevic, com::parseGuid(com::toString(brevic)));
}

TEST(Guid, RefusesMalformedText) {
  // The third text still has 36 characters, with a hyphen dropped and a digit added, so a length
  // check alone would accept it.
  for (const char* text : {"", "{D0174D5F-6F3F-4677-8906-FE23BA8937DC", "D0174D5F6F3F-4677-8906-FE23BA8937DC0",
                           "{D0174D5F-6F3F-4677-8906-FE23BA8937DG}", "(D0174D5F-6F3F-4677-8906-FE23BA8937DC)",
                           "D0174D5F-6F3F-4677-8906-FE23BA8937D"})
    EXPECT_FALSE(com::parseGuid(text).has_value()) << text;
}

TEST(Guid, ComparesAndHashesByValue) {
  GUID other = brevic;
  EXPECT_EQ(brevic, other);
  // Turns the last byte from 0xDC into 0xDD, so a comparison or hash lookup that stopped short of
  // the tail would see equal values.
  other.Data4[7] ^= 1;
  EXPECT_NE(brevic, other);
  EXPECT_NE(com::GuidLess{}(brevic, other), com::GuidLess{}(other, brevic));
  EXPECT_FALSE(com::GuidLess{}(brevic, brevic));
  std::unordered_set<GUID> set{brevic, other, brevic};
  EXPECT_EQ(2u, set.size());
  EXPECT_EQ(GUID{}, GUID_NULL);
}

}  // namespace
