// SaveAs and LoadFrom: the Project's items as an engine input file, through
// one data connection that the Project keeps.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "OstrelTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"
#include "data_util/BrevicObjects.h"
#include "project/project.h"
#include "shared/ItemTypes.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"

namespace {

using namespace data_util::testing;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;

struct Place {
  const char* name;
  double x[3];
};

// Two fixed, levelled stations sighting three points; the readings are exact.
constexpr std::array<Place, 2> kStations{{{"S1", {0.0, 0.0, 10.0}}, {"S2", {120.0, 5.0, 12.0}}}};
constexpr std::array<Place, 3> kPoints{
    {{"P1", {40.0, 35.0, 14.0}}, {"P2", {80.0, 60.0, 16.0}}, {"P3", {50.0, 95.0, 13.0}}}};

struct Sighting {
  const Place* station;
  const Place* point;
  double h, v, distance;
};

Sighting sight(const Place& s, const Place& p) {
  Feedback quiet;
  const project convention(&quiet, "readings");
  const double d[3] = {p.x[0] - s.x[0], p.x[1] - s.x[1], p.x[2] - s.x[2]};
  const double plane = std::hypot(d[0], d[1]);
  return {&s, &p, convention.htoraw(1, std::atan2(d[1], d[0])), convention.vtoraw(1, std::atan2(d[2], plane)),
          std::hypot(plane, d[2])};
}

// An engine input file of the stations (held fixed, levelled), the points a
// few centimetres off, and the directions and distances of the sightings.
std::string inputFile(const std::vector<Sighting>& directions, const std::vector<Sighting>& distances) {
  std::ostringstream text;
  text.precision(17);
  text << "TOVR   V O R N   -   TEST\r\n\r\nTheodolite Stations\r\n";
  for (const Place& s : kStations)
    text << s.name << " " << s.x[0] << "f " << s.x[1] << "f " << s.x[2] << "f 0f 0f 0.01\r\n\r\n";
  text << "END\r\nObject Points\r\n";
  for (const Place& p : kPoints)
    text << p.name << " " << p.x[0] + 0.03 << " " << p.x[1] + 0.06 << " " << p.x[2] + 0.09 << "\r\n\r\n";
  text << "END\r\nObservations\r\n";
  for (const Sighting& o : directions)
    text << o.station->name << " " << o.point->name << " " << o.h << " " << o.v << " 0.0003 0.0003\r\n";
  text << "END\r\nDistances\r\n";
  for (const Sighting& o : distances)
    text << o.station->name << " " << o.point->name << " " << o.distance << " 0.001\r\n";
  text << "END\r\n";
  return text.str();
}

std::vector<Sighting> allSightings() {
  std::vector<Sighting> sightings;
  for (const Place& s : kStations)
    for (const Place& p : kPoints) sightings.push_back(sight(s, p));
  return sightings;
}

// The first creation of a data connection fails with `failure` while it is
// set; every creation is counted.
struct ConnectionCreations {
  static inline int count = 0;
  static inline HRESULT failure = S_OK;
  static inline ComPtr<IClassFactory> real;

  static HRESULT create(IUnknown* outer, REFIID riid, void** ppv) {
    ++count;
    if (FAILED(failure)) return failure;
    return real->CreateInstance(outer, riid, ppv);
  }
};

class ProjectFiles : public ostrel::testing::WithProject {
protected:
  void SetUp() override {
    WithProject::SetUp();
    static const HRESULT registered = com::registerModule(CORVANE_MODULE_PATH);
    ASSERT_EQ(S_OK, registered);
    ASSERT_EQ(S_OK, CoGetClassObject(CLSID_DataConnection, CLSCTX_INPROC_SERVER, nullptr,
                                     IID_IClassFactory, ConnectionCreations::real.putVoid()));
    counting.emplace(CLSID_DataConnection, &ConnectionCreations::create);
    ConnectionCreations::count = 0;
    ConnectionCreations::failure = S_OK;
    std::string pattern = ::testing::TempDir() + "projectfilesXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
  }
  void TearDown() override {
    project.reset();
    counting.reset();
    ConnectionCreations::real.reset();
    WithProject::TearDown();
  }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::vector<long> counts(IProject* source) {
    std::vector<long> result;
    for (int id : {IDS_STATION, IDS_POINT, IDS_DISTANCE, IDS_HORIZONTAL, IDS_VERTICAL, IDS_HEIGHT}) {
      ComPtr<IBrevics> collection;
      EXPECT_EQ(S_OK, source->Items(id, collection.put()));
      result.push_back(countOf(collection.get()));
    }
    return result;
  }

  ui::ScriptedUiService ui;
  ui::ServiceScope scope{ui};
  std::string folder;
  std::optional<com::ClassRegistration> counting;
};

TEST_F(ProjectFiles, AnInputFileFillsTheCollections) {
  const std::vector<Sighting> all = allSightings();
  const std::string path = write("net.inp", inputFile({all[0], all[1], all[2], all[3]}, {all[2], all[5]}));
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(path), nullptr));
  EXPECT_EQ((std::vector<long>{2, 3, 2, 4, 4, 0}), counts(project.get()));
  const auto s1 = itemAt(items(IDS_STATION).get(), 0);
  EXPECT_EQ("S1", field(s1.get(), "name").toString());
  EXPECT_EQ(0, field(s1.get(), "statX1").as(VT_I4).lVal);
  EXPECT_DOUBLE_EQ(0.01, field(s1.get(), "X3rot").dblVal);
}

// The Project keeps what it filed and nothing else: once its items are
// removed, a record of a load is held by no one, however often it loaded.
TEST_F(ProjectFiles, RepeatedLoadsKeepNoNetworkBehind) {
  const std::vector<Sighting> all = allSightings();
  const std::string path = write("net.inp", inputFile(all, all));
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(path), nullptr));
  const auto first = itemAt(items(IDS_STATION).get(), 0);
  const auto firstDistance = itemAt(items(IDS_DISTANCE).get(), 0);
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(path), nullptr));
  ASSERT_EQ(S_OK, project->RemoveAll());
  for (IBrevic* record : {first.get(), firstDistance.get()}) {
    EXPECT_EQ(2u, record->AddRef());
    record->Release();
  }
}

TEST_F(ProjectFiles, ALoadedNetworkCalculates) {
  const std::vector<Sighting> all = allSightings();
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(write("net.inp", inputFile(all, all))), nullptr));
  ASSERT_EQ((std::vector<long>{2, 3, 6, 6, 6, 0}), counts(project.get()));
  ASSERT_EQ(S_OK, project->put_Property(ComBSTR("folder"), ComVariant(folder.c_str())));
  ui.expectMessageBox(IDNO);
  SHORT code = 1;
  ASSERT_EQ(S_OK, project->Calculate(2, &code));
  EXPECT_EQ(0, code);
  for (int id : {IDS_STATION, IDS_POINT}) {
    const auto collection = items(id);
    for (long i = 0; i < countOf(collection.get()); ++i)
      EXPECT_TRUE(hasField(itemAt(collection.get(), i).get(), "ErrorEllipse")) << id << " " << i;
  }

  // The run's listing reads back through the data connection: its final
  // coordinates are the true ones, and each sighting's residuals gather as
  // one entry of distance and both angles.
  ComPtr<IDataConnection> connection;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDataConnection, connection.putVoid()));
  LONG read = 0;
  ASSERT_EQ(S_OK, connection->Import(ComVariant(folder + "/Vorn.out"), ComVariant("Vorn Output"), &read));
  ASSERT_EQ(1, read);
  ComPtr<IBrevics> imported;
  ASSERT_EQ(S_OK, connection->get_Items(imported.put()));
  const auto listing = itemAt(imported.get(), 0);
  for (const auto& [group, places] : {std::pair{"Station", kStations.data()}, std::pair{"Point", kPoints.data()}}) {
    const auto records = ObjectFromVariant<IUnknown>(field(listing.get(), group)).as<IBrevic>();
    ASSERT_TRUE(records) << group;
    const std::size_t n = group == std::string("Station") ? kStations.size() : kPoints.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto record = ObjectFromVariant<IUnknown>(field(records.get(), places[i].name)).as<IBrevic>();
      ASSERT_TRUE(record) << places[i].name;
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(places[i].x[k], field(record.get(), "X" + std::to_string(k + 1)).dblVal, 1e-5);
    }
  }
  const auto triplets = ObjectFromVariant<IUnknown>(field(listing.get(), "Triplet")).as<IBrevic>();
  ASSERT_TRUE(triplets);
  LONG sightings = 0;
  triplets->get_Size(&sightings);
  EXPECT_EQ(static_cast<LONG>(all.size()), sightings);
  for (const Sighting& o : all) {
    const auto entry = ObjectFromVariant<IUnknown>(
        field(triplets.get(), RelationName(o.station->name, o.point->name))).as<IBrevic>();
    ASSERT_TRUE(entry);
    for (const char* component : {"Distance", "Horizontal Angle", "Vertical Angle"})
      EXPECT_TRUE(hasField(entry.get(), component)) << component;
  }
}

using Observation = std::tuple<std::string, std::string, double, double>;

std::vector<Observation> observations(IBrevics* collection) {
  std::vector<Observation> result;
  for (long i = 0; i < countOf(collection); ++i) {
    const auto record = itemAt(collection, i);
    result.emplace_back(field(record.get(), "source").toString(), field(record.get(), "target").toString(),
                        field(record.get(), "real").dblVal, field(record.get(), "std").dblVal);
  }
  std::sort(result.begin(), result.end());
  return result;
}

TEST_F(ProjectFiles, SavedItemsLoadIntoANewProjectTheSame) {
  const std::vector<Sighting> all = allSightings();
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(write("net.inp", inputFile(all, {all[1], all[4]}))), nullptr));
  const std::string saved = folder + "/saved.inp";
  ASSERT_EQ(S_OK, project->SaveAs(ComBSTR(folder + "/first.inp")));
  ASSERT_EQ(S_OK, project->SaveAs(ComBSTR(saved)));
  EXPECT_EQ(1, ConnectionCreations::count);

  const ComPtr<IProject> copy = createProject();
  ASSERT_EQ(S_OK, copy->LoadFrom(ComBSTR(saved), nullptr));
  EXPECT_EQ(counts(project.get()), counts(copy.get()));
  for (int id : {IDS_STATION, IDS_POINT}) {
    ComPtr<IBrevics> loaded;
    ASSERT_EQ(S_OK, copy->Items(id, loaded.put()));
    for (long i = 0; i < count(id); ++i) {
      const auto before = itemAt(items(id).get(), i);
      const auto after = itemAt(loaded.get(), i);
      EXPECT_EQ(field(before.get(), "name").toString(), field(after.get(), "name").toString());
      for (const char* key : {"X1", "X2", "X3"})
        EXPECT_EQ(field(before.get(), key).dblVal, field(after.get(), key).dblVal) << key;
    }
  }
  for (int id : {IDS_DISTANCE, IDS_HORIZONTAL, IDS_VERTICAL}) {
    ComPtr<IBrevics> loaded;
    ASSERT_EQ(S_OK, copy->Items(id, loaded.put()));
    EXPECT_EQ(observations(items(id).get()), observations(loaded.get())) << id;
  }
}

TEST_F(ProjectFiles, TheCursorComesBackWhenTheConnectionCannotBeMade) {
  ConnectionCreations::failure = E_OUTOFMEMORY;
  EXPECT_EQ(E_OUTOFMEMORY, project->LoadFrom(ComBSTR(folder + "/none.inp"), nullptr));
  EXPECT_EQ(1, ui.waitCursorsShown());
  EXPECT_EQ(0, ui.waitCursorDepth());
  // The next call tries again; a file that is not there is asked for, and
  // cancelling that fails the load.
  ConnectionCreations::failure = S_OK;
  ui.expectFileDialog(std::nullopt);
  EXPECT_TRUE(FAILED(project->LoadFrom(ComBSTR(folder + "/none.inp"), nullptr)));
  EXPECT_EQ(2, ConnectionCreations::count);
  EXPECT_EQ(0, ui.waitCursorDepth());
}

// A load files the whole network or changes nothing: every malformed file is
// refused with a description that names the record and its field, and the
// Project keeps exactly what it held.
TEST_F(ProjectFiles, AMalformedFileIsRefusedWithADescriptionAndChangesNothing) {
  const std::vector<Sighting> all = allSightings();
  const std::string good = inputFile(all, all);
  ASSERT_EQ(S_OK, project->LoadFrom(ComBSTR(write("good.inp", good)), nullptr));
  const std::vector<long> held = counts(project.get());
  const long objectsHeld = sizeOf(objects().get());

  // The text of `good` with its first `from` replaced by `to`.
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return text.replace(at, from.size(), to);
  };
  std::ostringstream direction, distance;
  direction.precision(17);
  distance.precision(17);
  direction << "S1 P1 " << all[0].h << " " << all[0].v << " 0.0003 0.0003";
  distance << "S1 P1 " << all[0].distance << " 0.001";
  const std::string point = "P1 40.030000000000001 ";
  // "'%s' line <n>: " of the line of `text` where `what` stands, "%s" the file.
  const auto lineOf = [](const std::string& text, const std::string& what) {
    const auto before = text.begin() + static_cast<std::ptrdiff_t>(text.find(what));
    return "'%s' line " + std::to_string(std::count(text.begin(), before, '\n') + 1) + ": ";
  };
  const std::string infinite = edited(point, "P1 inf "), notANumber = edited(point, "P1 nan "),
                    tooLarge = edited(point, "P1 1e400 ");
  const std::string cutDirection = "S1 P1 " + std::to_string(all[0].h),
                    cutDistance = "S1 P1 " + std::to_string(all[0].distance);
  const std::string shortDirection = edited(direction.str(), cutDirection),
                    shortDistance = edited(distance.str(), cutDistance),
                    joinedStation = edited("0.01\r\n\r\nS2", "0.01\r\nS2");
  struct Case {
    std::string name, text, description;
  };
  const Case cases[] = {
      {"a direction list cut short", shortDirection,
       "Triplet 'S1 -> P1': Direction: " + lineOf(shortDirection, cutDirection) + "Problem matching token 'realV'"},
      {"a sigma missing", shortDistance,
       "Triplet 'S1 -> P1': Distance: " + lineOf(shortDistance, cutDistance) + "Problem matching token 'std'"},
      {"a station without the empty line after it", joinedStation,
       "Station 'S1': " + lineOf(joinedStation, "S2 120f") +
           "The line after the record, which is skipped, is not empty: 'S2 120f 5f 12f 0f 0f 0.01'"},
      {"an upper-case status suffix", edited("S1 0f", "S1 0F"),
       "Station 'S1': field 'X1' holds '0F', which is not a finite number"},
      {"inf", infinite, "Point 'P1': " + lineOf(infinite, "P1 inf") + "the X1 value 'inf' is not a finite number"},
      {"nan", notANumber, "Point 'P1': " + lineOf(notANumber, "P1 nan") + "the X1 value 'nan' is not a finite number"},
      {"1e400", tooLarge, "Point 'P1': " + lineOf(tooLarge, "P1 1e400") + "the X1 value '1e400' is out of range"},
      {"a number with letters after it", edited(point, "P1 12.3abc "),
       "Point 'P1': field 'X1' holds '12.3abc', which is not a finite number"},
      {"a number with a letter before it", edited(point, "P1 x0.001 "),
       "Point 'P1': field 'X1' holds 'x0.001', which is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write("bad.inp", c.text);
    EXPECT_EQ(E_INVALIDARG, project->LoadFrom(ComBSTR(path), nullptr));
    std::string description = c.description;
    if (const std::size_t at = description.find("%s"); at != std::string::npos) description.replace(at, 2, path);
    EXPECT_EQ(description, ostrel::testing::errorText());
    EXPECT_EQ(held, counts(project.get()));
    EXPECT_EQ(objectsHeld, sizeOf(objects().get()));
  }

  // An observation to an unknown point is left out and named; the rest is filed.
  project->RemoveAll();
  EXPECT_EQ(S_FALSE, project->LoadFrom(ComBSTR(write("bad.inp", edited(distance.str(), "S1 P9 12.5 0.001"))),
                                       nullptr));
  EXPECT_EQ("AddNetwork: S1 -> P9 is not filed: no station or point 'P9' (1 entries were not filed)",
            ostrel::testing::errorText());
  EXPECT_EQ((std::vector<long>{2, 3, 5, 6, 6, 0}), counts(project.get()));
}

}  // namespace
