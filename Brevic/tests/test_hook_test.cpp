// The developer hook that fills a record with test images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "data_util/ImageItem.h"

namespace {

namespace fs = std::filesystem;
using com::ComBSTR;
using com::ComVariant;

class TestHook : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const auto registry = fs::temp_directory_path() / ("brevic-hook-test-" + std::to_string(::getpid()) + ".reg");
    fs::remove(registry);
    com::setRegistryPath(registry.string());
    ASSERT_EQ(S_OK, com::registerModule(BREVIC_MODULE_PATH));
  }
  static void TearDownTestSuite() { fs::remove(com::registryPath()); }

  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("brevic-hook-files-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "test.dat") << "1 2 3\n4 5 6\n";
  }
  void TearDown() override {
    unsetenv("VESK_TEST_IMAGES");
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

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
  const auto fromBitmap = CreateBrevic();
  ComVariant bitmapTarget(fromBitmap.as<IUnknown>().get());
  EXPECT_EQ(S_OK, fromBitmap->Test(1, &bitmapTarget));
  EXPECT_EQ(imageBytes(record.get()), imageBytes(fromBitmap.get()));

  const auto other = CreateBrevic();
  ComVariant otherTarget(other.as<IUnknown>().get());
  EXPECT_EQ(S_OK, other->Test(3, &otherTarget));
  other->get_Size(&size);
  EXPECT_EQ(0, size);
}

}  // namespace
