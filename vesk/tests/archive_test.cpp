/*
 * Pins the binary format of the archive and its behaviour on malformed input. Most tests write
 * values, compare the bytes with a sequence laid out by hand and read them back; the error tests
 * start from hand-made bytes and check the cause that is raised. Plain values carry no type mark,
 * so they must be read in the order and widths in which they were written. Objects and classes
 * share one running index, starting at 1, which back references name, so a reader has to follow
 * the stream from its start. Archives that hand on or fetch their bytes in pieces are held to the
 * same results as those kept whole in memory.
 */
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/items/Location.h"

namespace vesk::test {
namespace {

using Cause = ArchiveError::Cause;

TEST(ArchivePrimitives, AreLittleEndianAndReadBack) {
  Archive out;
  out.WriteByte(0xAB);
  out.WriteWord(0x1234);
  out.WriteInt(-2);
  out.WriteDword(0x89ABCDEF);
  out.WriteDouble(1.0);
  out.WriteFloat(-0.5f);
  out.WriteRect({1, -1, 300, 4});
  // Low byte first: 0x1234 is 34 12, -2 is FE FF FF FF, and 300 (0x12C) in the rectangle is 2C 01
  // 00 00. The double 1.0 ends in F0 3F and the float -0.5 in BF, their sign and exponent bytes.
  const Bytes expected{0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
                       0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0xBF,
                       1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0, 4, 0, 0, 0};
  ASSERT_EQ(out.Bytes(), expected);

  Archive in = Reader(out.Bytes());
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadWord(), 0x1234);
  EXPECT_EQ(in.ReadInt(), -2);
  EXPECT_EQ(in.ReadDword(), 0x89ABCDEFu);
  EXPECT_EQ(in.ReadDouble(), 1.0);
  EXPECT_EQ(in.ReadFloat(), -0.5f);
  EXPECT_EQ(in.ReadRect(), (Rect{1, -1, 300, 4}));
  EXPECT_EQ(in.Remaining(), 0u);
}

// Values of every width and texts longer than a piece, so that values
// straddle the pieces a large archive is kept in and handed on in.
void WriteMixed(Archive& out) {
  // One round writes 1 + 8 + 2 + 4 = 15 bytes, so values drift across whatever even piece size the
  // archive uses. The 40000 rounds make 600000 bytes.
  for (int i = 0; i < 40000; ++i) {
    out.WriteByte(static_cast<std::uint8_t>(i));
    out.WriteDouble(i * 0.25);
    out.WriteWord(static_cast<std::uint16_t>(i * 7));
    out.WriteInt(-i);
    // True for i = 0, 9000, 18000, 27000 and 36000, giving five texts of 70000 to 106000
    // characters. A reader has to repeat the same condition to stay in step.
    if (i % 9000 == 0) out.WriteString(std::string(70000 + i, static_cast<char>('a' + i % 26)));
  }
}

TEST(ArchivePrimitives, AStreamingArchiveHandsOnTheBytesAKeepingOneHolds) {
  Archive kept;
  WriteMixed(kept);
  Bytes handed;
  std::size_t pieces = 0;
  // The span is copied at once, so nothing depends on the piece after the callback returns.
  Archive streamed([&](std::span<const std::uint8_t> piece) {
    handed.insert(handed.end(), piece.begin(), piece.end());
    ++pieces;
  });
  WriteMixed(streamed);
  // Has to come before the comparison, since bytes may still be waiting for their piece to fill.
  streamed.FinishStream();
  // With a single piece no value would straddle a border and the comparison would prove little.
  EXPECT_GT(pieces, 2u);
  EXPECT_EQ(handed, kept.Bytes());
  EXPECT_TRUE(streamed.Bytes().empty());
}

// Hands out the bytes in pieces of changing odd sizes, as a file read in
// parts may, and stops early when `cut` bytes are left out.
Archive::Source PiecesOf(const Bytes& bytes, std::size_t cut = 0) {
  // The source refers to `bytes` without copying, so the vector must outlive the archive that
  // reads from it. Position and piece size live in the lambda itself, hence `mutable`.
  return [&bytes, cut, at = std::size_t{0}, piece = std::size_t{1}](std::span<std::uint8_t> into) mutable {
    // Sizes run 8, 57, 400, 2801, 3212 and so on. The added 1 keeps a size from being zero, so
    // with room in `into` a result of 0 means the bytes have run out.
    piece = piece * 7 % 4099 + 1;
    // `at` never passes size minus cut, so the unsigned difference cannot wrap as long as `cut` is
    // no larger than the vector.
    const std::size_t n = std::min({piece, into.size(), bytes.size() - cut - at});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
    at += n;
    return n;
  };
}

TEST(ArchivePrimitives, ValuesReadFromASourceInPiecesAreThoseWritten) {
  Archive out;
  WriteMixed(out);
  // Longer than the reader's window.
  const std::string longText(300000, 'q');
  out.WriteString(longText);
  out.WriteInt(-77);
  const Bytes& bytes = out.Bytes();

  Archive pieces(bytes.size(), PiecesOf(bytes), TestCatalog());
  for (int i = 0; i < 40000; ++i) {
    // ASSERT rather than EXPECT: after one misread every later value would be off as well and fail
    // thousands of times.
    ASSERT_EQ(pieces.ReadByte(), static_cast<std::uint8_t>(i));
    ASSERT_EQ(pieces.ReadDouble(), i * 0.25);
    ASSERT_EQ(pieces.ReadWord(), static_cast<std::uint16_t>(i * 7));
    ASSERT_EQ(pieces.ReadInt(), -i);
    if (i % 9000 == 0) {
      ASSERT_EQ(pieces.ReadString(), std::string(70000 + i, static_cast<char>('a' + i % 26)));
    }
  }
  EXPECT_EQ(pieces.ReadString(), longText);
  EXPECT_EQ(pieces.ReadInt(), -77);
  EXPECT_EQ(pieces.Remaining(), 0u);

  // A source that ends before the size it was given.
  Archive cut(bytes.size(), PiecesOf(bytes, 3), TestCatalog());
  // Only the exception ends the loop. The archive was promised three bytes more than the source
  // delivers.
  try {
    while (true) cut.ReadByte();
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.cause(), Cause::endOfFile);
    // Every byte that did arrive was handed out before the error was raised.
    EXPECT_EQ(cut.ReadPosition(), bytes.size() - 3);
  }
}

TEST(ArchiveText, LengthPrefixFollowsTheLength) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  // Lengths up to 254 take one byte, those up to 65533 take FF and a word, longer ones FF FF FF
  // and a dword. 65534 cannot use the word form: it would be stored as FF FE FF, which marks
  // two-byte text.
  const std::vector<Case> cases = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {300, {0xFF, 0x2C, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    Archive out;
    out.WriteString(text);
    // The prefix and the characters are all there is; no terminator follows the text.
    ASSERT_EQ(out.Bytes().size(), c.prefix.size() + c.length);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.Bytes().begin()));
    Archive in = Reader(out.Bytes());
    EXPECT_EQ(in.ReadString(), text);
  }
}

TEST(ArchiveText, WindowsCharactersAreOneByteAndOthersTakeTheTwoByteForm) {
  Archive out;
  out.WriteString("\u20AC\u00FC");  // euro sign, u umlaut: both in Windows-1252
  out.WriteString("\u03A9m");       // omega is not
  // The first text is count 2 and two bytes. In the second, FF FE FF marks two-byte text, 02
  // counts characters rather than bytes, and A9 03 is U+03A9. One character outside Windows-1252
  // puts the whole text into this form, so the plain m takes two bytes as well.
  const Bytes expected{0x02, 0x80, 0xFC, 0xFF, 0xFE, 0xFF, 0x02, 0xA9, 0x03, 'm', 0x00};
  ASSERT_EQ(out.Bytes(), expected);
  Archive in = Reader(out.Bytes());
  EXPECT_EQ(in.ReadString(), "\u20AC\u00FC");
  EXPECT_EQ(in.ReadString(), "\u03A9m");
}

TEST(ArchiveText, LongTwoByteTextReadsBack) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 2 ? "\u4E2D" : "a";
  Archive out;
  out.WriteString(text);
  // After the mark the length follows the same rule as for one-byte text: 300 does not fit a byte,
  // so FF and 2C 01. The string holds 600 bytes of UTF-8, so the count is of characters.
  const Bytes prefix{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
  EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), out.Bytes().begin()));
  Archive in = Reader(out.Bytes());
  EXPECT_EQ(in.ReadString(), text);
}

TEST(ArchiveText, FixedFieldsAreCutTerminatedAndReplaceWhatDoesNotFit) {
  Archive out;
  out.WriteFixedText("ABCDEFGHIJ", 9);
  out.WriteFixedText("\u03A91\u00E9", 9);
  const Bytes expected{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0,
                       '?', '1', 0xE9, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(out.Bytes(), expected);
  Archive in = Reader(out.Bytes());
  EXPECT_EQ(in.ReadFixedText(9), "ABCDEFGH");
  EXPECT_EQ(in.ReadFixedText(9), "?1\u00E9");

  // A field without a NUL ends at its last byte.
  const Bytes unterminated{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  Archive raw = Reader(unterminated);
  // The ninth byte is dropped from the text but still consumed, so the next read starts behind the
  // field.
  EXPECT_EQ(raw.ReadFixedText(9), "12345678");
  EXPECT_EQ(raw.Remaining(), 0u);
}

TEST(ArchiveObjects, ClassIsWrittenOnceAndRepeatedObjectsAsBackReferences) {
  TestItem a(7);
  TestItem b(8);
  Archive out;
  out.WriteObject(&a);
  const std::size_t afterA = out.Bytes().size();
  out.WriteObject(&b);
  const std::size_t afterB = out.Bytes().size();
  out.WriteObject(&a);
  out.WriteObject(nullptr);

  const Bytes& bytes = out.Bytes();
  const Bytes header = Concat({{0xFF, 0xFF}, ClassRecord("TestItem"), {7, 0, 0, 0}});
  ASSERT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  // What `a` took, less the FF FF tag and the class record, leaves the object's own data. `b`
  // needs that much plus a two-byte class reference.
  const std::size_t recordSize = afterA - 2 - ClassRecord("TestItem").size();
  ASSERT_EQ(afterB - afterA, 2 + recordSize);
  // 0x8001: the high bit says that a new object follows, and 1 is the index of its class.
  EXPECT_EQ(bytes[afterA], 0x01);
  EXPECT_EQ(bytes[afterA + 1], 0x80);
  EXPECT_EQ(bytes[afterA + 2], 8);
  // The class took index 1, `a` 2 and `b` 3, so the repeated `a` is 02 00; the null pointer is 00
  // 00.
  EXPECT_EQ(Bytes(bytes.begin() + afterB, bytes.end()), (Bytes{0x02, 0x00, 0x00, 0x00}));

  Archive in = Reader(bytes);
  auto readA = in.ReadOwnedObject<TestItem>();
  auto readB = in.ReadOwnedObject<TestItem>();
  EXPECT_EQ(readA->value, 7);
  EXPECT_EQ(readB->value, 8);
  // A back reference yields the object already read, not a second copy, so it must not be given
  // another owner.
  EXPECT_EQ(in.ReadObject(), readA.get());
  EXPECT_EQ(in.ReadObject(), nullptr);
}

TEST(ArchiveObjects, LargeCountsAndIndexesTakeTheirDwordForms) {
  Archive small;
  small.WriteCount(70000);
  // 70000 is 0x11170. It does not fit a word, so FF FF announces the dword 70 11 01 00.
  EXPECT_EQ(small.Bytes(), (Bytes{0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));

  // 33000 objects push both an object index and a class index past 32767.
  std::vector<std::unique_ptr<TestItem>> items;
  std::vector<VeskObject*> list;
  for (int i = 0; i < 33000; ++i) {
    items.push_back(std::make_unique<TestItem>(i));
    list.push_back(items.back().get());
  }
  // Two objects are needed: the first brings the class record, and only the second refers to the
  // class by its index.
  OtherItem firstOther;
  OtherItem secondOther;
  Archive out;
  out.WriteObjectList(list);
  out.WriteObject(&firstOther);
  const std::size_t beforeClassReference = out.Bytes().size();
  out.WriteObject(&secondOther);
  // The last item has index 33001, since the class took 1 and the items follow from 2. That is
  // past 32767, so its back reference needs the dword form too.
  out.WriteObject(items.back().get());
  // Every object again, as back references into all of the reader's table.
  out.WriteObjectList(list);

  // Class "OtherItem" took index 33002: a new object of it is 7FFF and the
  // dword 0x80000000 + 33002.
  const Bytes classReference{0xFF, 0x7F, 0xEA, 0x80, 0x00, 0x80};
  EXPECT_TRUE(std::equal(classReference.begin(), classReference.end(),
                         out.Bytes().begin() + static_cast<std::ptrdiff_t>(beforeClassReference)));

  Archive in = Reader(out.Bytes());
  const std::vector<VeskObject*> read = in.ReadObjectList();
  ASSERT_EQ(read.size(), 33000u);
  std::vector<std::unique_ptr<VeskObject>> owned;
  // The list comes back as plain pointers; adopting each one gives it its single owner. The second
  // list below holds back references to the same objects and is not adopted again.
  for (VeskObject* object : read) owned.push_back(in.Adopt(object));
  EXPECT_EQ(static_cast<TestItem*>(read.back())->value, 32999);
  auto otherOne = in.ReadOwnedObject<OtherItem>();
  auto otherTwo = in.ReadOwnedObject<OtherItem>();
  EXPECT_NE(otherOne, otherTwo);
  EXPECT_EQ(in.ReadObject(), read.back());
  EXPECT_EQ(in.ReadObjectList(), read);
}

// The bytes of one TestItem record (value 1, flags 3, empty long name).
Bytes TestItemRecord() { return {1, 0, 0, 0, 3, 0, 0, 0, 0}; }

// `depth` Nest objects, each holding the next, the innermost holding none.
Bytes NestChain(int depth) {
  Bytes bytes = Concat({{0xFF, 0xFF}, ClassRecord("Nest")});
  // Every Nest after the first names its class by index 1, as 01 80. A null reference then closes
  // the innermost one, so `depth` must be at least 1.
  for (int i = 1; i < depth; ++i) bytes.insert(bytes.end(), {0x01, 0x80});
  bytes.insert(bytes.end(), {0x00, 0x00});
  return bytes;
}

TEST(ArchiveObjects, NestingUpToTheLimitReads) {
  const Bytes bytes = NestChain(Archive::maxNesting);
  Archive in = Reader(bytes);
  auto outer = in.ReadOwnedObject<Nest>();
  int depth = 0;
  for (const Nest* n = outer.get(); n; n = n->inner.get()) ++depth;
  // The limit itself is still allowed; the chain one deeper stands among the refused inputs.
  EXPECT_EQ(depth, Archive::maxNesting);
}

TEST(ArchiveErrors, RefusedInputsRaiseTheirCause) {
  struct Case {
    const char* name;
    Bytes bytes;
    Cause cause;
  };
  const Bytes newTestItem = Concat({{0xFF, 0xFF}, ClassRecord("TestItem")});
  // In the cases that begin with a whole TestItem, the class has index 1 and the object 2, so 01
  // 00 names a class where an object belongs, and 02 80 an object where a class belongs. In the
  // last case the Nest has index 2 and names itself as its inner object while it is still being
  // read.
  const std::vector<Case> cases = {
      {"truncated record", Concat({newTestItem, {1, 0, 0}}), Cause::endOfFile},
      {"back reference to nothing", {0x05, 0x00}, Cause::badIndex},
      {"big back reference to nothing", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, Cause::badIndex},
      {"class reference to nothing", {0x01, 0x80}, Cause::badIndex},
      {"object reference to a class", Concat({newTestItem, TestItemRecord(), {0x01, 0x00}}), Cause::badIndex},
      {"class reference to an object", Concat({newTestItem, TestItemRecord(), {0x02, 0x80}}), Cause::badIndex},
      {"unknown class", Concat({{0xFF, 0xFF}, ClassRecord("Unheard")}), Cause::badClass},
      {"class the archive may not create", Concat({{0xFF, 0xFF}, ClassRecord("VeskItem")}), Cause::badClass},
      {"class name too long", Concat({{0xFF, 0xFF}, ClassRecord(std::string(64, 'N'))}), Cause::badClass},
      {"class of a newer schema", Concat({{0xFF, 0xFF}, ClassRecord("TestItem", 15)}), Cause::badSchema},
      {"nested too deeply", NestChain(Archive::maxNesting + 1), Cause::tooDeep},
      {"object inside itself", Concat({{0xFF, 0xFF}, ClassRecord("Nest"), {0x02, 0x00}}), Cause::unowned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Archive in = Reader(c.bytes);
    try {
      std::vector<std::unique_ptr<VeskObject>> owned;
      // Some cases fail only on the second read, after a good first object. What was read until
      // then is held in `owned` and freed when the error unwinds.
      for (int i = 0; i < 3; ++i) owned.push_back(in.Adopt(in.ReadObject()));
      ADD_FAILURE() << "no archive error";
    } catch (const ArchiveError& error) {
      EXPECT_EQ(error.cause(), c.cause) << error.what();
    }
  }
}

TEST(ArchiveErrors, CountsAndLengthsPastTheEndAreRefusedBeforeAllocating) {
  // FF FF and then the dword 0x7FFFFFFF: a list of 2147483647 objects with no bytes behind it.
  const Bytes hugeList{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00};
  Archive list = Reader(hugeList);
  EXPECT_THROW(list.ReadObjectList(), ArchiveError);
  const Bytes shortList{0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  Archive counted = Reader(shortList);
  // The argument is the least number of bytes an element takes. Two elements of 2 fit the four
  // bytes left after the count, while two of 4 would need eight and are refused.
  EXPECT_EQ(counted.ReadCount(2), 2u);
  Archive tooShort = Reader(shortList);
  EXPECT_THROW(tooShort.ReadCount(4), ArchiveError);

  // In turn: 300 characters announced and one present; 0x7FFFFFFF announced and one present; 16
  // two-byte characters, which need 32 bytes, with 2 present; and the two-byte mark repeated where
  // the length belongs.
  const std::vector<Bytes> cases = {
      {0xFF, 0x2C, 0x01, 'a'},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
      {0xFF, 0xFE, 0xFF, 0x10, 'a', 0x00},
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF},
  };
  for (const Bytes& bytes : cases) {
    Archive in = Reader(bytes);
    EXPECT_THROW(in.ReadString(), ArchiveError);
  }
}

// A file may be as large as a text's length says (a sparse file costs no
// disk): a length past any text of a document is refused before the text is
// read or room is made for it, and such a text is never written.
TEST(ArchiveErrors, ATextLongerThanADocumentHoldsIsRefusedBeforeItIsRead) {
  // 3 GiB is more than the 2 GiB that either of the big texts would take, so the check against the
  // bytes remaining cannot refuse them and the limit on text length has to. Starting from size_t
  // keeps the shift from overflowing an int.
  const std::size_t declared = std::size_t{3} << 30;
  const struct {
    const char* name;
    Bytes prefix;
  } cases[] = {
      {"one-byte characters, 2^31 of them", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}},
      {"two-byte characters, 2^30 of them", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}},
      {"one character too many", {0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x10, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t handedOut = 0;
    // The prefix, then zeros for as long as the archive asks.
    Archive in(declared,
               [&](std::span<std::uint8_t> into) {
                 std::fill(into.begin(), into.end(), 0);
                 // `i` is a position in the whole stream and `i - handedOut` its place in the
                 // present window, so the prefix arrives intact even if it is asked for in several
                 // small parts.
                 for (std::size_t i = handedOut; i < c.prefix.size() && i - handedOut < into.size(); ++i)
                   into[i - handedOut] = c.prefix[i];
                 handedOut += into.size();
                 // The source always fills the window, so running out of bytes cannot be the cause
                 // of the error.
                 return into.size();
               },
               TestCatalog());
    try {
      in.ReadString();
      ADD_FAILURE() << "read";
    } catch (const ArchiveError& error) {
      EXPECT_EQ(error.cause(), Cause::badFormat);
      // The cause alone does not say which format rule was broken, so the message is checked as
      // well.
      EXPECT_NE(std::string(error.what()).find("longer than a document holds"), std::string::npos) << error.what();
    }
    // The archive may fetch a window beyond the prefix, but less than 1 MiB in all, far from the
    // text's declared size.
    EXPECT_LT(handedOut, std::size_t{1} << 20) << "read on";
  }

  Archive longest;
  longest.WriteString(std::string(Archive::maxTextLength, 'x'));
  Archive back = Reader(longest.Bytes());
  EXPECT_EQ(back.ReadString().size(), Archive::maxTextLength);
  // The first text is one character too long in the one-byte form. The second has an omega in the
  // middle, so it would take the two-byte form, and is two characters too long.
  for (const std::string& text : {std::string(Archive::maxTextLength + 1, 'x'),
                                  std::string(Archive::maxTextLength / 2 + 1, 'x') + "\u03A9" +
                                      std::string(Archive::maxTextLength / 2, 'x')}) {
    Archive out;
    EXPECT_THROW(out.WriteString(text), ArchiveError);
    // The refusal comes before the prefix is written, so no half text is left in the archive.
    EXPECT_TRUE(out.Bytes().empty());
  }
}

TEST(ArchiveErrors, WrongTypesAndSecondOwnersAreRefused) {
  TestItem item;
  OtherItem other;
  Archive out;
  out.WriteObject(&item);
  out.WriteObject(&item);
  out.WriteObject(&other);

  Archive in = Reader(out.Bytes());
  auto first = in.ReadOwnedObject<TestItem>();
  // A back reference where a new, owned object belongs: stored twice.
  try {
    in.ReadOwnedObject<TestItem>();
    ADD_FAILURE() << "no archive error";
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.cause(), Cause::unowned);
  }
  try {
    // The refused back reference was consumed, so the archive now stands at the third object, an
    // OtherItem.
    in.ReadObjectAs<TestItem>();
    ADD_FAILURE() << "no archive error";
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.cause(), Cause::wrongType);
  }
}

TEST(ArchiveErrors, ClassesThatAreNeverStoredCannotBeWritten) {
  VeskItem bare;
  Archive out;
  try {
    // Reading refuses the same class from a file as badClass; writing it already fails, so such a
    // file is never made.
    out.WriteObject(&bare);
    ADD_FAILURE() << "no archive error";
  } catch (const ArchiveError& error) {
    EXPECT_EQ(error.cause(), Cause::notStorable);
  }
}

}  // namespace
}  // namespace vesk::test
