// Bitmap files: read into an image record and written back byte for byte,
// from and to files or streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "com/safearray.h"
#include "com/stream.h"
#include "data_util/BitmapInfo.h"
#include "data_util/ImageItem.h"

namespace {

using namespace corvane::testing;

// An 8-bit file made with the data layer's grey header block: rows of
// pixel x ^ y, padded to 4 bytes, bottom-up or (negative height) top-down.
std::string bitmapBytes(int32_t width, int32_t height) {
  // Rounds the width up to a multiple of 4: 6 gives (6 + 3) & ~3 = 8, while 100 stays 100.
  const auto rowBytes = static_cast<ULONG>((width + 3) & ~3);
  const auto rows = static_cast<ULONG>(height < 0 ? -height : height);
  CImageArray pixels({rowBytes, rows});
  for (ULONG row = 0; row < rows; ++row)
    for (ULONG x = 0; x < rowBytes; ++x) pixels.data()[row * rowBytes + x] = static_cast<uint8_t>(x ^ row);
  // The header block is made from the pixel array, whose first dimension is the padded row.
  // SetImageSize then puts in the real width and the signed height, so that a width of 6 is not
  // stored as 8 and a top-down image keeps its minus sign.
  CImageArray block = MakeBitmapInfo(pixels, nullptr);
  SetImageSize(block.data(), width, height);
  WriteLittle32(block.data() + 34, 0);  // the size follows from the rows
  std::string bytes(reinterpret_cast<const char*>(block.data()), block.ByteLength());
  return bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.ByteLength());
}

// Overwrites four bytes in place, lowest byte first. The string must already reach at least four
// bytes past the offset.
void put(std::string& bytes, std::size_t at, uint32_t value) {
  WriteLittle32(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}

// Dimensions are numbered from 1. For pixels, 1 gives the bytes in a row and 2 the number of rows.
// The variant must hold an array, since its type is not looked at here.
ULONG countOf(const VARIANT& array, UINT dim) { return array.parray->rgsabound[dim - 1].cElements; }

using Bitmaps = ConnectionTest;

TEST_F(Bitmaps, EightBitFileImportsAsImageRecordAndExportsByteForByte) {
  for (const int32_t height : {50, -50}) {
    // Both rounds import under the same file name, so the records of the round before are removed
    // to keep index 0 and the counts clear.
    items()->RemoveAll();
    const std::string bytes = bitmapBytes(100, height);
    const std::string path = writeFile("in.bmp", bytes);
    ASSERT_EQ(1, import(path, "Bitmap"));
    const auto record = itemAt(0);
    com::ComVariant info;
    record->get_Info(info.put());
    EXPECT_EQ("Bitmap", info.toString());
    EXPECT_EQ(path, field(record.get(), "~importLocation").toString());
    const auto image = subItem(record.get(), "Image");
    ASSERT_TRUE(image);
    const com::ComVariant header = field(image.get(), "~ImageInfo");
    ASSERT_EQ(VT_ARRAY | VT_UI1, header.vt);
    // 1078 is the 14-byte file header, the 40-byte info header and a palette of 256 entries of 4
    // bytes: 14 + 40 + 1024.
    EXPECT_EQ(1078u, countOf(header, 1));
    const com::ComVariant pixels = field(image.get(), "~ImageData");
    ASSERT_EQ(2u, pixels.parray->cDims);
    EXPECT_EQ(100u, countOf(pixels, 1));
    EXPECT_EQ(50u, countOf(pixels, 2));

    // The height is part of the name, giving out50.bmp and out-50.bmp, so the second export does
    // not meet the file of the first.
    const std::string target = pathOf("out" + std::to_string(height) + ".bmp");
    EXPECT_EQ(1, exportTo(target, "Bitmap"));
    EXPECT_TRUE(bytes == readFile(target)) << "the file written differs from the file read";
  }
}

TEST_F(Bitmaps, StreamsAreReadAndWrittenLikeFiles) {
  // A width of 6 makes rows of 8 bytes, so the padding has to survive the round trip through the
  // streams too.
  const std::string bytes = bitmapBytes(6, 3);
  const auto input = com::newMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_EQ(1, import(com::ComVariant(static_cast<IUnknown*>(input.get())), com::ComVariant("Bitmap")));
  // A stream has no path, so the record carries no import location.
  EXPECT_EQ(VT_ERROR, field(itemAt(0).get(), "~importLocation").vt);
  const auto output = com::newMemoryStream();
  EXPECT_EQ(1, exportTo(com::ComVariant(static_cast<IUnknown*>(output.get())), com::ComVariant("Bitmap")));
  const std::vector<uint8_t> written = com::readAllBytes(output.get());
  EXPECT_TRUE(bytes == std::string(written.begin(), written.end()));
}

TEST_F(Bitmaps, TheDataLayerImportsThroughAConnection) {
  const std::string path = writeFile("a.bmp", bitmapBytes(4, 2));
  const auto read = ImportFile(com::ComVariant(path), "Bitmap", connection_.get());
  ASSERT_TRUE(read);
  LONG count = 0;
  read->get_Count(&count);
  EXPECT_EQ(1, count);
  ui_.expectFileDialog(std::nullopt);  // a missing file is asked for, and the user cancels
  EXPECT_FALSE(ImportFile(com::ComVariant(pathOf("none.bmp")), "Bitmap", connection_.get()));
}

TEST_F(Bitmaps, TheLastFileReadIsFirst) {
  import(writeFile("a.bmp", bitmapBytes(4, 1)), "Bitmap");
  import(writeFile("b.bmp", bitmapBytes(4, 2)), "Bitmap");
  ASSERT_EQ(2, [&] {
    LONG count = 0;
    items()->get_Count(&count);
    return count;
  }());
  EXPECT_EQ(pathOf("b.bmp"), field(itemAt(0).get(), "~importLocation").toString());
}

TEST_F(Bitmaps, FilesThatAreNoBitmapRaiseAFileErrorAndLeaveNoRecord) {
  std::string zeroHeight = bitmapBytes(4, 2);
  // Offset 22 is the height in the info header: 14 bytes of file header plus 8.
  put(zeroHeight, 22, 0);
  std::string hugeOffset = bitmapBytes(4, 2);
  // Offset 10 of the file header says where the pixels begin; this value points far past the end
  // of the small file.
  put(hugeOffset, 10, 0x7FFFFFFF);
  for (const std::string& bytes : {std::string("just some text\n"), zeroHeight, hugeOffset}) {
    const std::string path = writeFile("bad.bmp", bytes);
    EXPECT_EQ(0, import(path, "Bitmap"));
    EXPECT_TRUE(FAILED(lastHr_));
    EXPECT_EQ("Error in File '" + path + "'", lastErrorText());
    // Starting at -1 keeps a failed get_Count from passing for an empty list.
    LONG count = -1;
    items()->get_Count(&count);
    EXPECT_EQ(0, count);
  }
}

TEST_F(Bitmaps, RecordsWithoutImageBytesAreRefusedBeforeAFileIsCreated) {
  const std::string target = pathOf("never.bmp");
  com::ComPtr<IBrevic> record;
  com::check(connection_->NewItem(record.put()));
  EXPECT_EQ(0, exportTo(target, "Bitmap"));  // no "Image"
  EXPECT_TRUE(FAILED(lastHr_));
  com::ComPtr<IBrevic> image;
  // This time "Image" exists, but it holds just a location and no header or pixel bytes, so the
  // second export has to be refused for another reason than the first.
  com::check(record->newSubItem(com::ComBSTR("Image"), image.put()));
  com::check(image->put_Field(com::ComBSTR("location"), com::ComVariant("elsewhere.bmp")));
  EXPECT_EQ(0, exportTo(target, "Bitmap"));  // stands only for its location
  EXPECT_TRUE(FAILED(lastHr_));
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
