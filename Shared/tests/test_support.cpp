/*
 * Supplies the shared fixtures: one installs the test resources as the default module, the other
 * gives each test an empty temporary folder.
 */
#include "test_support.h"

#include <unistd.h>

#include <string>

#include "shared/stdstring.h"
#include "shared_test_embedded.h"
#include "shared_test_strings.h"

namespace {
// The second entry names a file that is not embedded, for the load that must fail.
constexpr RawDataResource rawData[] = {{10015, "defaults.txt"}, {10016, "absent.txt"}};
const ResourceModule resources{&shared_test::loadString, &shared_test::embedded, rawData};
}  // namespace

const ResourceModule& testResources() { return resources; }

void WithTestResources::SetUp() { CStdString::SetDefaultModule(&resources); }

// Tests without this fixture expect no module.
void WithTestResources::TearDown() { CStdString::SetDefaultModule(nullptr); }

void InTempFolder::SetUp() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  root = std::filesystem::temp_directory_path() /
         ("vesk_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same test name and process id may have left.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
}

void InTempFolder::TearDown() { std::filesystem::remove_all(root); }
