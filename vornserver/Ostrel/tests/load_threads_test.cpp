// LoadFrom on the allowed CPUs: a network's records are read for their filing
// on several threads and filed in order, the same as on one CPU; the network
// imported is let go of off the calling thread, its filed records the
// client's as soon as LoadFrom returns, and nothing of that release outlives
// RemoveAll or the Project.
#include <gtest/gtest.h>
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
#include "threads/narrowed_cpus.h"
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

using threads_testing::NarrowedCpus;

// The references held on `record` besides the caller's one.
unsigned long otherReferences(IBrevic* record) {
  const unsigned long count = record->AddRef();
  record->Release();
  return count - 2;
}

class LoadOnAllowedCpus : public ostrel::testing::WithProject, public ::testing::WithParamInterface<int> {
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

TEST_P(LoadOnAllowedCpus, RemoveAllLeavesTheFiledRecordsToTheClientAlone) {
  const NarrowedCpus cpus(GetParam());
  loadAndEdit();
  loadAndEdit();
  ASSERT_EQ(S_OK, project->RemoveAll());
  EXPECT_EQ(0u, otherReferences(station.get()));
  EXPECT_EQ(0u, otherReferences(distance.get()));
  EXPECT_DOUBLE_EQ(70.5, field(distance.get(), "value").dblVal);
}

TEST_P(LoadOnAllowedCpus, AProjectReleasedRightAfterALoadHoldsNothingBack) {
  const NarrowedCpus cpus(GetParam());
  loadAndEdit();
  project.reset();
  EXPECT_EQ(0u, otherReferences(station.get()));
  EXPECT_EQ(0u, otherReferences(distance.get()));
}

// What a load into a fresh Project comes to: its result, its error text and
// every filed record's fields, collection by collection, in order.
struct Filing {
  HRESULT result = E_FAIL;
  std::string error;
  std::vector<std::string> records;
  bool operator==(const Filing&) const = default;
};

Filing filingOf(const std::string& path, int cpus) {
  const NarrowedCpus narrowed(cpus);
  const ComPtr<IProject> loading = ostrel::testing::WithProject::createProject();
  Filing filing;
  filing.result = loading->LoadFrom(ComBSTR(path), nullptr);
  filing.error = ostrel::testing::errorText();
  for (int id : {IDS_STATION, IDS_POINT, IDS_DISTANCE, IDS_HORIZONTAL, IDS_VERTICAL, IDS_HEIGHT}) {
    ComPtr<IBrevics> collection;
    EXPECT_EQ(S_OK, loading->Items(id, collection.put()));
    for (long i = 0; i < countOf(collection.get()); ++i) {
      const auto record = itemAt(collection.get(), i);
      std::string text = std::to_string(id);
      for (const char* key : {"name", "source", "target", "real", "std"})
        if (hasField(record.get(), key)) text += std::string(" ") + key + "=" + field(record.get(), key).toString();
      filing.records.push_back(std::move(text));
    }
  }
  return filing;
}

TEST_P(LoadOnAllowedCpus, FilesWhatOneCpuFilesInItsOrder) {
  if (GetParam() == 1) GTEST_SKIP() << "one CPU is what the others are compared with";
  const std::string good = networkFile(kPoints);
  // The text of `good` (or `text`) with its first `from` replaced by `to`.
  const auto edited = [&](const std::string& from, const std::string& to, std::string text = {}) {
    if (text.empty()) text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    HRESULT result;
  };
  const Case cases[] = {
      {"all filed", good, S_OK},
      {"observations to an unknown point", edited("\nP1500 ", "\nQ1500 "), S_FALSE},
      // More entries than the threads read ahead of the filing, and one
      // filed by the calling thread alone far into them.
      {"a large network with an unknown point", edited("\nP4200 ", "\nQ4200 ", networkFile(kPoints * 9 / 4)), S_FALSE},
      {"a distance without its sigma", edited(" 1553.3 0.001\n", " 1553.3\n"), E_INVALIDARG},
      {"a distance no number", edited(" 1553.3 0.001\n", " nan 0.001\n"), E_INVALIDARG},
      {"a point no number", edited("\nP1500 1540 ", "\nP1500 nan "), E_INVALIDARG},
      {"a direction cut short", edited("S2 P1700 45.1 95.2 0.0003 0.0003", "S2 P1700 45.1"), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary) << c.text;
    const Filing shared = filingOf(path, GetParam());
    EXPECT_EQ(c.result, shared.result) << shared.error;
    if (c.result != E_INVALIDARG) {
      EXPECT_LT(6u * kPoints, shared.records.size());
    }
    EXPECT_TRUE(shared == filingOf(path, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Cpus, LoadOnAllowedCpus, ::testing::Values(1, 2, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Cpus";
                         });

}  // namespace
