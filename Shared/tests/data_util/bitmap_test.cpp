/*
 * Checks how 8-bit bitmaps move between raw file bytes, image items, image records and streams.
 * bitmapFile builds the input by hand, so the expected bytes do not come from the code under test,
 * and the read and write paths are then compared with it byte for byte. Damaged variants of the
 * same bytes test the refusals. The last tests cover records that hold only a location, and the
 * names and paths of the reference folder. Tests that create records use the fixture that
 * registers the module.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "DataLayerTesting.h"
#include "data_util/BitmapFile.h"
#include "data_util/BitmapInfo.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/ImageArray.h"
#include "data_util/ImageItem.h"
#include "data_util/TypeMarks.h"

namespace {

namespace fs = std::filesystem;
using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

// Stores the value with its lowest byte first, as bitmap headers need: 1078 is 0x436 and becomes
// 36 04 00 00. The caller makes sure that four bytes exist from the given position.
void put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An 8-bit bitmap file written field by field: a palette of 256 entries
// (i, 2i, 3i, 0) and pixel (x, y) = x + 7y.
std::vector<uint8_t> bitmapFile(int32_t width, int32_t height, uint32_t sizeImage) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 10 gives 12, a width of 100
  // stays 100.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
  // A negative height marks a top-down image, so the row count is its magnitude while the header
  // keeps the sign.
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // The pixels start at 1078: 14 bytes of file header, 40 of info header and 256 palette entries
  // of 4 bytes. Whatever is not set below stays zero.
  std::vector<uint8_t> bytes(1078 + stride * rows);
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  put32(bytes, 10, 1078);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<uint32_t>(width));
  put32(bytes, 22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 8;
  put32(bytes, 34, sizeImage);
  // The casts keep the low byte, so entry 200 is (200, 144, 88, 0). The fourth byte of an entry is
  // never written and remains 0.
  for (int i = 0; i < 256; ++i) {
    bytes[54 + 4 * i] = static_cast<uint8_t>(i);
    bytes[55 + 4 * i] = static_cast<uint8_t>(2 * i);
    bytes[56 + 4 * i] = static_cast<uint8_t>(3 * i);
  }
  // The loop runs to the stride and not to the width, so padding bytes would get values too. The
  // widths used here, 100 and 8, need no padding.
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < stride; ++x) bytes[1078 + y * stride + x] = static_cast<uint8_t>(x + 7 * y);
  return bytes;
}

std::vector<uint8_t> bytesOf(const CImageArray& array) {
  return std::vector<uint8_t>(array.data(), array.data() + array.ByteLength());
}

// A file that cannot be opened gives an empty vector, which then fails the comparison in the test.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(BitmapInfo, GreyHeaderBlockOfA16By4Image) {
  const CImageArray pixels({16, 4});
  const CImageArray block = MakeBitmapInfo(pixels, nullptr);
  ASSERT_EQ(1078u, block.ByteLength());
  const BitmapInfoHeader info = InfoHeaderOf(block.data());
  EXPECT_EQ(kBitmapMark, info.bfType);
  // 1142 is the 1078 bytes before the pixels plus 16 * 4 pixel bytes.
  EXPECT_EQ(1142u, info.bfSize);
  EXPECT_EQ(1078u, info.bfOffBits);
  EXPECT_EQ(40u, info.biSize);
  EXPECT_EQ(16, info.biWidth);
  EXPECT_EQ(4, info.biHeight);
  EXPECT_EQ(8, info.biBitCount);
  EXPECT_EQ(64u, info.biSizeImage);
  // Offset 854 is 54 + 4 * 200, so it holds palette entry 200, a grey of 0xC8; offset 1074 is
  // entry 255, which is white.
  EXPECT_EQ((std::vector<uint8_t>{0xC8, 0xC8, 0xC8, 0x00}),
            std::vector<uint8_t>(block.data() + 854, block.data() + 858));
  EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00}),
            std::vector<uint8_t>(block.data() + 1074, block.data() + 1078));

  // A source block gives its colour table unchanged.
  CImageArray source({1078});
  // Only the colour table is filled, with a pattern that no grey ramp would give, so a table built
  // anew would fail the comparison.
  for (std::size_t i = 54; i < 1078; ++i) source.data()[i] = static_cast<uint8_t>(i * 13);
  const CImageArray copied = MakeBitmapInfo(pixels, &source);
  EXPECT_EQ(0, std::memcmp(copied.data() + 54, source.data() + 54, 1024));
}

TEST(BitmapInfo, GeometryOfTopDownAndStoredSizes) {
  struct Case {
    int32_t width, height;
    uint16_t bits;
    uint32_t sizeImage;
    int64_t bytesPerRow, rows;
  };
  // Without a stored size the row length comes from width and depth: 10 pixels of 8 bits need 12
  // bytes, and 10 of 24 bits need 30, padded to 32. A stored size wins over that: 200 bytes in 4
  // rows give 50. A height of 0 gives zero for both results.
  const Case cases[] = {
      {10, -4, 8, 0, 12, 4},
      {10, 4, 24, 0, 32, 4},
      {10, 4, 8, 200, 50, 4},
      {10, 0, 8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    BitmapInfoHeader info;
    info.biWidth = c.width;
    info.biHeight = c.height;
    info.biBitCount = c.bits;
    info.biSizeImage = c.sizeImage;
    // Starting at -1 shows that both results are written even where the answer is 0.
    int64_t bytesPerRow = -1;
    int64_t rows = -1;
    BitmapGeometry(info, bytesPerRow, rows);
    EXPECT_EQ(c.bytesPerRow, bytesPerRow) << c.width << "x" << c.height;
    EXPECT_EQ(c.rows, rows) << c.width << "x" << c.height;
  }
}

TEST(ImageArray, StreamFormHoldsDimensionsCountsAndBytes) {
  CImageArray array({3, 2});
  for (uint8_t i = 0; i < 6; ++i) array.data()[i] = static_cast<uint8_t>(0xA0 + i);
  const auto stream = com::newMemoryStream();
  ASSERT_TRUE(array.WriteToStream(stream.get()));
  // All numbers are 32 bits with the low byte first: 2 dimensions, the counts 3 and 2, then the 6
  // bytes.
  const std::vector<uint8_t> expected{2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  EXPECT_EQ(expected, com::readAllBytes(stream.get()));

  CImageArray read;
  ASSERT_TRUE(read.ReadFromStream(com::newMemoryStream(expected).get()));
  EXPECT_EQ(2u, read.Dims());
  // Dimensions are counted from 1, so this is the first count, 3.
  EXPECT_EQ(3u, read.GetCount(1));
  EXPECT_EQ(bytesOf(array), bytesOf(read));

  // Counts larger than the bytes that follow allocate nothing.
  const std::vector<uint8_t> truncated{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
  // The header promises one dimension of 0x7FFFFFFF bytes, but only two bytes follow.
  CImageArray refused;
  EXPECT_FALSE(refused.ReadFromStream(com::newMemoryStream(truncated).get()));
  EXPECT_FALSE(refused.exists());
}

TEST(BitmapFile, ReadsAndWritesAnEightBitFileByteForByte) {
  // Both row orders keep their pixel bytes in file order. The sign of the height survives in the
  // info block, and so does the stored size of 0, which is why writing gives the same bytes again.
  for (const int32_t height : {50, -50}) {
    const auto bytes = bitmapFile(100, height, 0);
    CImageItem image;
    ASSERT_TRUE(ReadBitmapBytes(image, bytes, "a.bmp"));
    EXPECT_EQ(1078u, image.info()->ByteLength());
    EXPECT_EQ(100u, image.pixels()->GetCount(1));
    EXPECT_EQ(50u, image.pixels()->GetCount(2));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1078, bytes.end()), bytesOf(*image.pixels()));
    EXPECT_EQ(bytes, BitmapFileBytes(image, "a.bmp"));
  }
}

TEST(BitmapFile, BytesThatAreNoBitmapRaiseAFileError) {
  // Each buffer but the last starts from a good 8 by 2 file of 1094 bytes and breaks one thing:
  // the mark, the height, a pixel offset of 1095 or of 20, a last byte cut off, a stored size far
  // above the 16 pixel bytes, or the width. The last has three bytes, too few for a header.
  auto notBitmap = bitmapFile(8, 2, 0);
  notBitmap[0] = 'P';
  auto zeroHeight = bitmapFile(8, 2, 0);
  put32(zeroHeight, 22, 0);
  auto offsetBeyondFile = bitmapFile(8, 2, 0);
  put32(offsetBeyondFile, 10, static_cast<uint32_t>(offsetBeyondFile.size() + 1));
  auto offsetInsideHeader = bitmapFile(8, 2, 0);
  put32(offsetInsideHeader, 10, 20);
  auto missingPixels = bitmapFile(8, 2, 0);
  missingPixels.resize(missingPixels.size() - 1);
  auto hugeImage = bitmapFile(8, 2, 0xFFFFFFF0u);
  auto negativeWidth = bitmapFile(8, 2, 0);
  put32(negativeWidth, 18, static_cast<uint32_t>(-8));
  const std::vector<uint8_t> tiny{'B', 'M', 0};
  for (const auto& bytes : {notBitmap, zeroHeight, offsetBeyondFile, offsetInsideHeader, missingPixels,
                            hugeImage, negativeWidth, tiny}) {
    CImageItem image;
    // EXPECT_THROW would check the type alone; the error code and the description with the file
    // name matter here too.
    try {
      ReadBitmapBytes(image, bytes, "bad.bmp");
      ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
    } catch (const com::ComError& error) {
      EXPECT_EQ(DATA_ERROR_FILE, DataErrorCode(error.hr()));
      EXPECT_EQ("Error in File 'bad.bmp'", error.description());
    }
  }
}

using ImageFiles = data_util::testing::WithBrevicModule;

TEST_F(ImageFiles, ImageRecordsTravelThroughFilesAndStreams) {
  const TempFolder folder;
  const fs::path source = folder.path() / "in.bmp";
  // The stored size is the true one, 100 * 50, and has to come back unchanged in both outputs.
  const auto bytes = bitmapFile(100, 50, 5000);
  writeFile(source, bytes);

  const auto image = GetImageFromFile(ComVariant(source.string()), false);
  ASSERT_TRUE(image);
  EXPECT_TRUE(IsInfoEqual(image.get(), "Bitmap"));
  // The second argument of GetImageFromFile decides whether the path is kept as "location"; it was
  // false here.
  EXPECT_FALSE(hasField(image.get(), "location"));
  const ComVariant infoField = field(image.get(), "~ImageInfo");
  EXPECT_EQ(1078u, CImageArray(infoField).ByteLength());

  const fs::path target = folder.path() / "out.bmp";
  ASSERT_TRUE(PutImageToFile(ComVariant(target.string()), image.get()));
  EXPECT_EQ(bytes, fileBytes(target));

  const auto stream = com::newMemoryStream();
  ASSERT_TRUE(PutImageToFile(ComVariant(static_cast<IUnknown*>(stream.get())), image.get()));
  EXPECT_EQ(bytes, com::readAllBytes(stream.get()));
  // Moves the stream back to its first byte, so that the bitmap just read out can be read again as
  // an image.
  com::check(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr));
  const auto fromStream = GetImageFromFile(ComVariant(static_cast<IUnknown*>(stream.get())), true);
  ASSERT_TRUE(fromStream);
  // A stream has no path, so no location is stored although one was asked for.
  EXPECT_FALSE(hasField(fromStream.get(), "location"));

  const auto copied = GetImageFromFile(ComVariant(source.string()), true);
  EXPECT_EQ(source.string(), field(copied.get(), "location").toString());
  // A missing file gives null and no exception, unlike bytes that are no bitmap.
  EXPECT_FALSE(GetImageFromFile(ComVariant((folder.path() / "missing.bmp").string()), false));
}

TEST_F(ImageFiles, ImageItemsBuildGreyHeadersAndStandForTheirLocation) {
  CImageArray pixels({8, 3});
  const auto record = CreateBrevic();
  setField(record.get(), "~ImageData", pixels.GetVariant());
  CImageItem item;
  item.AttachItem(record.get());
  // The record holds pixels only, so the item has to build the header itself: 1078 bytes plus 8 *
  // 3 pixels.
  ASSERT_TRUE(item.info());
  EXPECT_EQ(1078u + 24u, InfoHeaderOf(item.info()->data()).bfSize);

  const auto located = CreateBrevic();
  setField(located.get(), "location", ComVariant("/nowhere/x.bmp"));
  setField(located.get(), "size", ComVariant(3));
  CImageItem stands;
  stands.AttachItem(located.get());
  // With no pixels there is nothing to write, so Save returns the location it has. The path need
  // not exist.
  EXPECT_EQ("/nowhere/x.bmp", stands.Save(""));
  const auto written = CreateBrevic();
  setField(written.get(), "~ImageData", pixels.GetVariant());
  setField(written.get(), "size", ComVariant(3));
  // Writing an item that has only a location drops the pixels and the size the target held, so
  // that the old image does not stay beside the new location.
  stands.WriteTo(written.get());
  EXPECT_FALSE(hasField(written.get(), "~ImageData"));
  EXPECT_FALSE(hasField(written.get(), "size"));
  EXPECT_EQ("/nowhere/x.bmp", field(written.get(), "location").toString());
}

TEST(TempReferences, NamesAreUniqueInTheReferenceFolder) {
  const TempFolder folder;
  // Declared after the folder, so it is destroyed first, while the folder still exists.
  const ScopedReferenceFolder scope(folder.path().string());
  // The argument picks the form: 1 gives a bare name after '%', 0 a name after '&', and -1 a full
  // path ending in .bmp.
  const CStdString bare = NewTempReference(1);
  EXPECT_EQ('%', bare.front());
  EXPECT_EQ(std::string::npos, bare.find('.'));
  EXPECT_EQ(std::string::npos, bare.find('/'));
  const CStdString marked = NewTempReference(0);
  const CStdString plain = NewTempReference(-1);
  ASSERT_EQ('&', marked.front());
  EXPECT_NE(marked.substr(1), plain);
  EXPECT_EQ(folder.path(), fs::path(std::string(plain)).parent_path());
  EXPECT_EQ(".bmp", fs::path(std::string(plain)).extension());

  // Resolving does not need the file to exist: nothing was created under this name.
  EXPECT_EQ((folder.path() / "a/b.bmp").string(), ResolveReference("a/b.bmp"));
  // An absolute path, a step up, a path that enters "a" and then climbs two levels, and an empty
  // text all resolve to nothing.
  for (const char* outside : {"/etc/passwd", "../x.bmp", "a/../../x.bmp", ""})
    EXPECT_EQ("", ResolveReference(outside)) << outside;
}

}  // namespace
