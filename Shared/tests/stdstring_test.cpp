/*
 * Checks the string class: loading from the string table, conversion from wide text, substrings,
 * searching, replacing, trimming, formatting and direct buffer access. Text is held as UTF-8, so
 * lengths and positions count bytes. Loading goes through a default module that the fixture sets,
 * and the tests without the fixture see none. Several cases pass a string parts of itself, which
 * has to work although the string changes meanwhile.
 */
#include <gtest/gtest.h>

#include "shared/stdstring.h"
#include "test_support.h"

namespace {

// Turns an id into a pointer with that value. It points to no text and must never be read through.
const char* idText(int id) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)); }

using StdStringResources = WithTestResources;

TEST_F(StdStringResources, SmallPointerValuesAreStringTableIds) {
  EXPECT_EQ("Station", CStdString(idText(133)));
  EXPECT_EQ("Station", CStdString(reinterpret_cast<const char16_t*>(std::uintptr_t{133})));
  // The constructor gives an empty string for an unknown id, whereas Load, below, returns false
  // and keeps the old text.
  EXPECT_EQ("", CStdString(idText(999)));
  EXPECT_EQ("", CStdString(static_cast<const char*>(nullptr)));
  EXPECT_EQ("", CStdString(static_cast<const char16_t*>(nullptr)));

  CStdString text("kept");
  EXPECT_FALSE(text.Load(999));
  EXPECT_EQ("kept", text);
  EXPECT_TRUE(text.Load(134));
  EXPECT_EQ("Point", text);
}

TEST_F(StdStringResources, FormatFromTheStringTable) {
  CStdString text("previous");
  // An integer as first argument selects the format from the string table. With the unknown id 999
  // the previous text stays.
  text.Format(200, "Net", 12);
  EXPECT_EQ("Net has 12 points", text);
  text.Format(999, "ignored");
  EXPECT_EQ("Net has 12 points", text);
}

// Runs without the fixture, so even id 133, known to the test table, is not found.
TEST(StdString, LoadsFailWithoutAModule) {
  CStdString text("kept");
  EXPECT_FALSE(text.Load(133));
  EXPECT_EQ("", CStdString(idText(133)));
}

TEST(StdString, WideTextIsConvertedWhole) {
  EXPECT_EQ("abcde", CStdString(u"abcde"));
  EXPECT_EQ("Zürich Süd", CStdString(u"Zürich Süd"));
  // One wide character becomes three bytes here, so the result is longer than the source.
  EXPECT_EQ("\xE2\x82\xAC 5", CStdString(u"\u20AC 5"));
}

TEST(StdString, SubstringsClampTheirArguments) {
  const CStdString three("abc"), six("abcdef");
  struct MidCase {
    int first, count;
    const char* expected;
  };
  EXPECT_EQ("", three.Mid(3, 1));
  // A negative start moves to 0 without shortening the count, so (-2, 2) gives "ab". A count past
  // the end is cut, a negative count gives nothing, and so does a start at or behind the end.
  const MidCase mids[] = {{6, 1, ""}, {-2, 2, "ab"}, {4, 10, "ef"}, {1, -3, ""}, {0, 6, "abcdef"},
                          {7, 1, ""}};
  for (const MidCase& c : mids) EXPECT_EQ(c.expected, six.Mid(c.first, c.count)) << c.first;
  EXPECT_EQ("def", six.Mid(3));
  EXPECT_EQ("abcdef", six.Mid(-4));
  EXPECT_EQ("", six.Mid(9));
  EXPECT_EQ("abc", three.Right(10));
  EXPECT_EQ("bc", three.Right(2));
  EXPECT_EQ("", three.Right(-1));
  EXPECT_EQ("", three.Left(0));
  EXPECT_EQ("abc", three.Left(10));
  EXPECT_EQ("ab", three.Left(2));
}

TEST(StdString, SearchAndCompare) {
  EXPECT_EQ(-1, CStdString().Find('x'));
  EXPECT_EQ(-1, CStdString().Find("x"));
  EXPECT_EQ(3, CStdString("a.b.c").ReverseFind('.'));
  EXPECT_EQ(1, CStdString("a.b.c").Find('.'));
  EXPECT_EQ(2, CStdString("a.b.c").Find("b."));
  EXPECT_EQ(-1, CStdString("abc").ReverseFind('x'));
  // The result is the place in the text, not in the set: '|' at 2 comes before '[' at 4.
  EXPECT_EQ(2, CStdString("ab|c[").FindOneOf("[]|"));
  EXPECT_EQ(-1, CStdString("abc").FindOneOf("[]|"));
  EXPECT_LT(CStdString("ab").Compare("abc"), 0);
  EXPECT_GT(CStdString("b").Compare("abc"), 0);
  EXPECT_EQ(0, CStdString("abc").Compare("abc"));
  // Capitals have lower codes than small letters, so "Abc" sorts first.
  EXPECT_LT(CStdString("Abc").Compare("abc"), 0);
}

TEST(StdString, ReplaceSearchesOnBehindTheInsertedText) {
  CStdString text("aba");
  // Each "a" of the source is replaced once. Searching the inserted text again would find new
  // matches without end.
  EXPECT_EQ(2, text.Replace("a", "aa"));
  EXPECT_EQ("aabaa", text);
  // An empty search text matches nowhere and changes nothing.
  EXPECT_EQ(0, text.Replace("", "x"));
  EXPECT_EQ("aabaa", text);
  EXPECT_EQ(1, text.Replace("aab", ""));
  EXPECT_EQ("aa", text);
  // Texts taken from the string itself stay valid while it changes.
  CStdString self("xyx");
  // Both arguments point into self. Each x becomes "xyx" around the middle y, which gives
  // "xyxyxyx".
  EXPECT_EQ(2, self.Replace(std::string_view(self).substr(0, 1), self));
  EXPECT_EQ("xyxyxyx", self);
}

TEST(StdString, TrimAndUpperCase) {
  CStdString blanks(" \t\r\n\v\f ");
  blanks.TrimLeft();
  EXPECT_EQ("", blanks);
  CStdString padded("  a b \n");
  padded.TrimRight();
  EXPECT_EQ("  a b", padded);
  padded.TrimLeft();
  EXPECT_EQ("a b", padded);

  CStdString name("straße zürich 12");
  name.MakeUpper();
  // The two-byte letter ü is converted, while ß has no single capital in common use and stays.
  EXPECT_EQ("STRAßE ZÜRICH 12", name);
  // The literal is split because b would otherwise be read as a further hex digit. The byte is not
  // valid UTF-8 and passes through unchanged.
  CStdString broken("a\xFF" "b");
  broken.MakeUpper();
  EXPECT_EQ("A\xFF" "B", broken);
}

TEST(StdString, FormatIsNeverCut) {
  CStdString text;
  text.Format("%s|%d", std::string(3000, 'x').c_str(), 7);
  EXPECT_EQ(3002, text.GetLength());
  text.Format("%s", std::string(50000, 'y').c_str());
  EXPECT_EQ(50000, text.GetLength());
  text.Format("%.3f %5.1lf", 2.5, -1.25);
  // -1.25 lies exactly between two results and rounds to the even digit, -1.2. The width of 5 adds
  // one blank to the one in the format.
  EXPECT_EQ("2.500  -1.2", text);
}

TEST(StdString, AssignmentAndBuffers) {
  CStdString text("run.out");
  // The source lies in the buffer being overwritten, so it must survive the assignment.
  text = text.c_str() + 4;  // the tail of its own text
  EXPECT_EQ("out", text);
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ("", text);

  char* buffer = text.GetBuffer(8);
  // GetBuffer(8) gives room for 8 characters and the terminator, hence 9.
  std::snprintf(buffer, 9, "%s", "abc");
  // Without an argument the length is found from the terminator and becomes 3.
  text.ReleaseBuffer();
  EXPECT_EQ("abc", text);
  text.GetBuffer(2)[0] = 'x';
  // With a length the text is cut there: "xbc" becomes "xb".
  text.ReleaseBuffer(2);
  EXPECT_EQ("xb", text);

  CStdString doubled("ab");
  doubled += doubled;
  EXPECT_EQ("abab", doubled);
}

}  // namespace
