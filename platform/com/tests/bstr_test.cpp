/*
 * Checks the string layer from both ends: the raw allocation functions with their length prefix,
 * and the ComBSTR wrapper that owns such strings. In between it covers conversion to and from
 * UTF-8, including the replacement of malformed input, and ordering by code unit. Raw strings are
 * freed by hand in the tests, while wrapped ones are left to their owner.
 */
#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/utf8.h"
#include "com/com_bstr.h"

namespace {

TEST(Bstr, NullAndEmptyAreDifferentValues) {
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0u, SysStringLen(empty));
  EXPECT_EQ(0u, SysStringLen(nullptr));
  EXPECT_NE(0, com::compare(nullptr, empty));
  // Null sorts before the empty string, not merely apart from it.
  EXPECT_LT(com::compare(nullptr, empty), 0);
  EXPECT_EQ(0, com::compare(nullptr, nullptr));
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  SysFreeString(empty);
  SysFreeString(nullptr);

  com::ComBSTR none;
  com::ComBSTR blank("");
  EXPECT_TRUE(none.isNull());
  EXPECT_FALSE(blank.isNull());
  EXPECT_FALSE(none == blank);
}

TEST(Bstr, LengthPrefixHoldsEmbeddedZerosAndTerminates) {
  const char16_t units[] = {u'a', 0, u'b'};
  BSTR text = SysAllocStringLen(units, 3);
  EXPECT_EQ(3u, SysStringLen(text));
  // Three units of two bytes each; the terminator is not counted.
  EXPECT_EQ(6u, SysStringByteLen(text));
  EXPECT_EQ(0, text[3]);
  EXPECT_EQ(u'b', text[2]);
  // The call replaces the string through the pointer, so only the new one is left to free.
  EXPECT_TRUE(SysReAllocString(&text, u"xyz!"));
  EXPECT_EQ(4u, SysStringLen(text));
  SysFreeString(text);

  // Without source text the length alone sets the size.
  BSTR zeroed = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(0, zeroed[0]);
  EXPECT_EQ(0, zeroed[1]);
  SysFreeString(zeroed);
}

TEST(Bstr, Utf8RoundTripAndMalformedInput) {
  const std::string text = "Pkt \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x93\x90";  // ä € and a plane-1 sign
  const std::u16string wide = com::toUtf16(text);
  // Four units for "Pkt ", one each for the two letters and the two spaces, and two for the pair
  // make 10.
  EXPECT_EQ(10u, wide.size());  // the last sign takes a surrogate pair
  EXPECT_EQ(text, com::toUtf8(wide));

  // The literal is split because "b" would otherwise be read as part of the hex escape.
  EXPECT_EQ(u"a\uFFFDb", com::toUtf16("a\xFF" "b"));
  EXPECT_EQ(u"\uFFFD", com::toUtf16("\xE2\x82"));         // cut sequence
  // The cut sequence gives one replacement character in total, and the letter after it survives.
  EXPECT_EQ(u"\uFFFDa", com::toUtf16("\xE2\x82" "a"));
  EXPECT_EQ(u"\uFFFDz", com::toUtf16("\xC0\xAFz"));       // overlong
  EXPECT_EQ("\xEF\xBF\xBD" "x", com::toUtf8(std::u16string(u"\xD800x")));  // lone surrogate
}

TEST(Utf8, DecodesOnlyWholeShortestFormScalars) {
  struct Case {
    std::string_view bytes;
    char32_t codePoint;
    std::size_t length;  // 0: refused
  };
  // The second entry has a byte to spare, showing that decoding stops after one sequence.
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA4x", 0xE4, 2},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"", 0, 0},
      {"\x80", 0, 0},              // stray continuation byte
      {"\xE2\x82", 0, 0},          // cut
      {"\xE2\x28\xAC", 0, 0},      // a continuation byte missing
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    const com::Utf8Char decoded = com::decodeUtf8(c.bytes);
    EXPECT_EQ(c.length, decoded.length) << testing::PrintToString(std::string(c.bytes));
    if (c.length) {
      EXPECT_EQ(c.codePoint, decoded.codePoint);
    }
  }
  std::string encoded;
  // The values sit on both sides of each change in length, such as 0x7F with one byte and 0x80
  // with two.
  for (char32_t value : {U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    encoded.clear();
    com::appendUtf8(encoded, value);
    const com::Utf8Char back = com::decodeUtf8(encoded);
    EXPECT_EQ(value, back.codePoint);
    EXPECT_EQ(encoded.size(), back.length);
  }
}

TEST(Bstr, ComparesByCodeUnitWithCase) {
  // By code unit "Z" (0x5A) comes before "a" (0x61) and "~" (0x7E) after it, unlike in a
  // dictionary order.
  com::ComBSTR upperZ("Z"), lowerA("a"), tilde("~Key"), prefix("ab"), longer("abc");
  EXPECT_LT(com::compare(upperZ, lowerA), 0);
  EXPECT_GT(com::compare(tilde, lowerA), 0);
  EXPECT_LT(com::compare(prefix, longer), 0);
  // A unit above 0x7FFF still counts as larger (unsigned comparison).
  com::ComBSTR high(u"\uE000"), low(u"\u0100");
  // As a signed 16-bit number 0xE000 would be negative and sort first.
  EXPECT_GT(com::compare(high, low), 0);
  EXPECT_TRUE(com::equalsIgnoreAsciiCase(u"Dim", u"dIM"));
  EXPECT_FALSE(com::equalsIgnoreAsciiCase(u"\u00E4", u"\u00C4"));
}

TEST(Bstr, ComBstrOwnsCopiesAndHandsOver) {
  com::ComBSTR a("Station");
  com::ComBSTR b = a;
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(a == b);
  // Ownership passes to `raw` and then into `c`, so the test must not free it.
  BSTR raw = b.detach();
  EXPECT_TRUE(b.isNull());
  com::ComBSTR c = com::ComBSTR::attach(raw);
  EXPECT_EQ("Station", c.str());
  *c.put() = SysAllocString(u"Point");
  EXPECT_EQ(u"Point", c.view());
  com::ComBSTR moved = std::move(c);
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(5u, moved.length());
}

}  // namespace
