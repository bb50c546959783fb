/*
 * Runs the DAT reader and writer of CImageArray on files in a temporary folder and compares the
 * bytes and the shape they give. A scripted UI service answers the file dialog, so a path, or
 * nullopt for a cancelled dialog, is queued before a read or write.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DataLayerTesting.h"
#include "data_util/ImageArray.h"
#include "ui/ScriptedUiService.h"

namespace {

using data_util::testing::TempFolder;

class DatFile : public ::testing::Test {
protected:
  // A DAT file with the text, chosen in the next file dialog.
  std::string offer(const std::string& text) {
    const std::string path = (folder_.path() / "matrix.dat").string();
    // The stream is a temporary, so the file is flushed and closed before the reader opens it.
    // Binary mode keeps "\r\n" as the case spells it.
    std::ofstream(path, std::ios::binary) << text;
    ui_.expectFileDialog(path);
    return path;
  }
  static std::vector<uint8_t> bytes(const CImageArray& array) {
    return {array.data(), array.data() + array.ByteLength()};
  }

  TempFolder folder_;
  ui::ScriptedUiService ui_;
  // Declared after ui_, so the scope ends before the service it refers to is destroyed.
  ui::ServiceScope scope_{ui_};
};

TEST_F(DatFile, ReadsRowsOfValuesAndWritesThemBack) {
  const std::string path = offer("1 2 3\n4 5 6\n");
  CImageArray array;
  ASSERT_TRUE(array.ReadDat(path));
  ASSERT_EQ(2u, array.Dims());
  EXPECT_EQ(3u, array.GetCount(1));
  EXPECT_EQ(2u, array.GetCount(2));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), bytes(array));

  const std::string written = (folder_.path() / "out.dat").string();
  ui_.expectFileDialog(written);
  ASSERT_TRUE(array.WriteDat(written));
  std::ifstream file(written, std::ios::binary);
  // A space follows each value, the last of a line included, so the output is not the text that
  // was read.
  EXPECT_EQ("1 2 3 \n4 5 6 \n", std::string(std::istreambuf_iterator<char>(file), {}));
}

// Every line counts as a row, so the columns are the values per line on average.
TEST_F(DatFile, ShapeComesFromTheLinesOfTheFile) {
  struct Case {
    std::string text;
    ULONG columns, rows;
    std::vector<uint8_t> bytes;
  };
  // Columns are values divided by lines, rounded down. Six values on four lines give 6 / 4 = 1
  // column, and 1 x 4 keeps just the first four values. Values are cut to their low byte (256
  // becomes 0, -2 becomes 254), and "x" reads as 0.
  const Case cases[] = {
      {"1 2 3\r\n4 5 6", 3, 2, {1, 2, 3, 4, 5, 6}},
      {"1 2 3\n4 5 6\n\n", 2, 3, {1, 2, 3, 4, 5, 6}},  // the empty line is a row
      {"1 2 3\n4 5 6\n\n  \n", 1, 4, {1, 2, 3, 4}},
      {"1 2\n3 4 5\n6 7\n", 2, 3, {1, 2, 3, 4, 5, 6}},  // the seventh value is left out
      {"256 -2\n", 2, 1, {0, 254}},
      {"1 x\n3 4\n", 2, 2, {1, 0, 3, 4}},
      {std::string(3000, ' ') + "9 8\n7 6\n", 2, 2, {9, 8, 7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    CImageArray array;
    ASSERT_TRUE(array.ReadDat(offer(c.text)));
    ASSERT_TRUE(array.exists());
    EXPECT_EQ(c.columns, array.GetCount(1));
    EXPECT_EQ(c.rows, array.GetCount(2));
    EXPECT_EQ(c.bytes, bytes(array));
  }
}

// A file with no values counts as a successful read without an array, while an absent file or a
// cancelled dialog returns false.
TEST_F(DatFile, NothingToReadGivesNoArray) {
  CImageArray empty;
  EXPECT_TRUE(empty.ReadDat(offer("\n \n")));
  EXPECT_FALSE(empty.exists());

  CImageArray missing;
  ui_.expectFileDialog((folder_.path() / "absent.dat").string());
  EXPECT_FALSE(missing.ReadDat("absent.dat"));
  ui_.expectFileDialog(std::nullopt);
  EXPECT_FALSE(missing.ReadDat("absent.dat"));
  EXPECT_FALSE(missing.exists());
}

}  // namespace
