/*
 * Gives each test suite a registry file with the module registered in it, and each test a folder
 * that is deleted afterwards. The process number in both names keeps test processes that run at
 * the same time apart.
 */
#include "ModuleTesting.h"

#include <unistd.h>

#include "com/com_bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/registry.h"

namespace brevic::testing {
namespace {

std::filesystem::path ownTemporary(const std::string& stem) {
  return std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()));
}

}  // namespace

void ModuleTest::SetUpTestSuite() {
  const auto registry = ownTemporary("brevic-module-test-").replace_extension(".reg");
  // Process numbers are reused, so a file from an earlier run may still be there.
  std::filesystem::remove(registry);
  com::setRegistryPath(registry.string());
  ASSERT_EQ(S_OK, com::registerModule(BREVIC_MODULE_PATH));
}

void ModuleTest::TearDownTestSuite() { std::filesystem::remove(com::registryPath()); }

void ModuleTest::SetUp() {
  folder_ = ownTemporary("brevic-module-files-");
  std::filesystem::create_directories(folder_);
}

void ModuleTest::TearDown() { std::filesystem::remove_all(folder_); }

std::string ModuleTest::lastErrorText() {
  com::ComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so a second call without a
  // new failure returns an empty text.
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return {};
  com::ComBSTR text;
  info->GetDescription(text.put());
  return text.str();
}

}  // namespace brevic::testing
