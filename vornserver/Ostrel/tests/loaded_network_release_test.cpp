// LoadFrom lets go of the network it imported off the calling thread where
// more than one CPU is allowed: the filed records are the client's as soon as
// it returns, and nothing of the release outlives RemoveAll or the Project.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/registry.h"
#include "shared/ItemTypes.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

// Two stations sighting every point with a direction and a distance: enough
// records that their release is still running when the client calls next.
std::string networkFile(int points) {
  std::ostringstream text;
  text << "TOVR   V O R N   -   TEST\n\nTheodolite Stations\n"
          "S1 0f 0f 10f 0f 0f 0.01\n\nS2 120f 5f 12f 0f 0f 0.01\n\nEND\nObject Points\n";
  for (int p = 0; p < points; ++p) text << "P" << p << " " << 40 + p << " " << 35 + p % 7 << " 14\n\n";
  text << "END\nObservations\n";
  for (const char* station : {"S1", "S2"})
    for (int p = 0; p < points; ++p)
      text << station << " P" << p << " " << 45.1 + p % 100 << " 95.2 0.0003 0.0003\n";
  text << "END\nDistances\n";
  for (const char* station : {"S1", "S2"})
    for (int p = 0; p < points; ++p) text << station << " P" << p << " " << 53.3 + p << " 0.001\n";
  text << "END\n";
  return text.str();
}

constexpr int kPoints = 2000;

// The calling thread runs on the first `cpus` of its allowed CPUs until the
// end of the scope.
class NarrowedCpus {
public:
  explicit NarrowedCpus(int cpus) {
    EXPECT_EQ(0, sched_getaffinity(0, sizeof all_, &all_));
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    EXPECT_EQ(0, sched_setaffinity(0, sizeof some, &some));
  }
  ~NarrowedCpus() { sched_setaffinity(0, sizeof all_, &all_); }

private:
  cpu_set_t all_;
};

// The references held on `record` besides the caller's one.
unsigned long otherReferences(IBrevic* record) {
  const unsigned long count = record->AddRef();
  record->Release();
  return count - 2;
}

class LoadedNetworkRelease : public ostrel::testing::WithProject, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    WithProject::SetUp();
    static const HRESULT registered = com::registerModule(CORVANE_MODULE_PATH);
    ASSERT_EQ(S_OK, registered);
    std::string pattern = ::testing::TempDir() + "networkreleaseXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    path = pattern + "/net.inp";
    std::ofstream(path, std::ios::binary) << networkFile(kPoints);
  }
  void TearDown() override {
    project.reset();
    WithProject::TearDown();
  }

  // Loads the file and edits what it filed while the release may still run.
  void loadAndEdit() {
    const long stations = count(IDS_STATION);
    const long distances = count(IDS_DISTANCE);
    ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(path), nullptr));
    ASSERT_EQ(stations + 2, count(IDS_STATION));
    ASSERT_EQ(distances + 2 * kPoints, count(IDS_DISTANCE));
    station = itemAt(items(IDS_STATION).get(), stations);
    distance = itemAt(items(IDS_DISTANCE).get(), distances + 2 * kPoints - 1);
    EXPECT_EQ("S1", field(station.get(), "name").toString());
    setField(distance.get(), "value", ComVariant(70.5));
    setField(station.get(), "X1", ComVariant(0.5));
  }

  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
  std::string path;
  ComPtr<IBrevic> station;
  ComPtr<IBrevic> distance;
};

TEST_P(LoadedNetworkRelease, RemoveAllLeavesTheFiledRecordsToTheClientAlone) {
  const NarrowedCpus cpus(GetParam());
  loadAndEdit();
  loadAndEdit();
  ASSERT_EQ(S_OK, project->RemoveAll());
  EXPECT_EQ(0u, otherReferences(station.get()));
  EXPECT_EQ(0u, otherReferences(distance.get()));
  EXPECT_DOUBLE_EQ(70.5, field(distance.get(), "value").dblVal);
}

TEST_P(LoadedNetworkRelease, AProjectReleasedRightAfterALoadHoldsNothingBack) {
  const NarrowedCpus cpus(GetParam());
  loadAndEdit();
  project.reset();
  EXPECT_EQ(0u, otherReferences(station.get()));
  EXPECT_EQ(0u, otherReferences(distance.get()));
}

INSTANTIATE_TEST_SUITE_P(Cpus, LoadedNetworkRelease, ::testing::Values(1, 2, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Cpus";
                         });

}  // namespace
