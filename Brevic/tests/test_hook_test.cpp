// The developer hook that fills a record with test images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ModuleTesting.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/ImageItem.h"

namespace {

using com::ComBSTR;
using com::ComVariant;

// Puts a text image of two rows and three columns into the test's folder. The environment variable
// belongs to the whole process, so it is removed after each test; otherwise a later test would
// still find the folder.
class TestHook : public brevic::testing::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    std::ofstream(folder_ / "test.dat") << "1 2 3\n4 5 6\n";
  }
  void TearDown() override {
    unsetenv("VESK_TEST_IMAGES");
    ModuleTest::TearDown();
  }
};

// Flattens the two-dimensional byte array by the product of its bounds, so 2 by 3 gives six bytes.
// A field of another type gives an empty vector.
std::vector<uint8_t> imageBytes(IBrevic* record) {
  ComVariant value;
  com::check(record->get_Field(ComBSTR("~ImageData"), value.put()));
  if (value.vt != (VT_ARRAY | VT_UI1)) return {};
  const auto* data = static_cast<const uint8_t*>(value.parray->pvData);
  return {data, data + value.parray->rgsabound[0].cElements * value.parray->rgsabound[1].cElements};
}

TEST_F(TestHook, FillsRecordsFromTheDevelopersFolderOnly) {
  const auto record = CreateBrevic();
  ComVariant target(record.as<IUnknown>().get());
  EXPECT_EQ(S_OK, record->Test(0, &target));
  // Starts at -1 so that the expected 0 can only come from the call.
  LONG size = -1;
  record->get_Size(&size);
  EXPECT_EQ(0, size);

  setenv("VESK_TEST_IMAGES", folder_.c_str(), 1);
  EXPECT_EQ(S_OK, record->Test(0, &target));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), imageBytes(record.get()));
  ComVariant info;
  record->get_Info(info.put());
  EXPECT_EQ("Bitmap", info.toString());

  ASSERT_TRUE(PutImageToFile(ComVariant((folder_ / "test.bmp").string()), record.get()));
  // The bitmap written from the first record is read through index 1 into a fresh one, and both
  // must hold the same pixels.
  const auto fromBitmap = CreateBrevic();
  ComVariant bitmapTarget(fromBitmap.as<IUnknown>().get());
  EXPECT_EQ(S_OK, fromBitmap->Test(1, &bitmapTarget));
  EXPECT_EQ(imageBytes(record.get()), imageBytes(fromBitmap.get()));

  const auto other = CreateBrevic();
  ComVariant otherTarget(other.as<IUnknown>().get());
  // Index 3 fills nothing even with the folder set, and still reports success.
  EXPECT_EQ(S_OK, other->Test(3, &otherTarget));
  other->get_Size(&size);
  EXPECT_EQ(0, size);
}

}  // namespace
