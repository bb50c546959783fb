#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Tests of records and collections created through the registered module, as
// every client creates them, each test with an empty folder of its own.
namespace brevic::testing {

class ModuleTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  std::string path(const char* name) const { return (folder_ / name).string(); }
  // The description of the error information the last failed call left.
  static std::string lastErrorText();

  std::filesystem::path folder_;
};

}  // namespace brevic::testing
