#include "test_resources.h"

#include "shared/stdstring.h"
#include "shared_test_embedded.h"
#include "shared_test_strings.h"

namespace {
constexpr RawDataResource rawData[] = {{10015, "defaults.txt"}, {10016, "absent.txt"}};
const ResourceModule resources{&shared_test::loadString, &shared_test::embedded, rawData};
}  // namespace

const ResourceModule& testResources() { return resources; }

void WithTestResources::SetUp() { CStdString::SetDefaultModule(&resources); }

void WithTestResources::TearDown() { CStdString::SetDefaultModule(nullptr); }
