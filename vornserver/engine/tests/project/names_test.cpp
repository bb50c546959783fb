/*
 * Pins down how put_name fills a fixed character field: a name that fits is copied with its
 * terminator and zero padding, while one that does not is refused with a message and the old
 * content stays.
 */
#include <cstring>

#include "engine_fixture.h"
#include "project/names.h"

namespace engine_test {
namespace {

TEST(PutName, CopiesTerminatedAndRefusesWhatDoesNotFit) {
  feedback::ScriptedFeedback channel;
  char field[9];
  // A filler other than zero makes bytes that put_name fails to write visible in the comparison of
  // the whole field below.
  std::memset(field, 'q', sizeof field);
  EXPECT_TRUE(put_name(field, "ABCDEFGH", &channel, "rel"));  // 8 bytes + NUL exactly fit
  EXPECT_STREQ("ABCDEFGH", field);
  EXPECT_TRUE(put_name(field, "P1", &channel, "rel"));
  EXPECT_EQ(0, std::memcmp("P1\0\0\0\0\0\0\0", field, sizeof field));  // no stale tail
  EXPECT_TRUE(channel.lines().empty());

  EXPECT_FALSE(put_name(field, "ABCDEFGHI", &channel, "edit_rel source"));
  EXPECT_STREQ("P1", field);  // refused: unchanged
  EXPECT_EQ(std::vector<std::string>{"edit_rel source: name does not fit in 8 bytes: ABCDEFGHI"},
            channel.lines());

  // Multi-byte characters count in bytes: eight two-byte letters are 16 bytes.
  EXPECT_FALSE(put_name(field, "\u00e4\u00e4\u00e4\u00e4\u00e4", &channel, "x"));
  // Four letters of two bytes make exactly 8 and fit, where five made 10.
  EXPECT_TRUE(put_name(field, "\u00e4\u00e4\u00e4\u00e4", &channel, "x"));
  EXPECT_STREQ("\u00e4\u00e4\u00e4\u00e4", field);

  // The explicit length carries the inner NUL along; a plain literal would end at the A.
  EXPECT_FALSE(put_name(field, std::string_view("A\0B", 3), &channel, "x"));
  EXPECT_TRUE(channel.saw("x: name holds a NUL byte"));
}

}  // namespace
}  // namespace engine_test
