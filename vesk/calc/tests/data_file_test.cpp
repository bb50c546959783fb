/*
 * Exercises ImportDataFile and ExportDataFile, which carry items between a network and a data
 * file. Most tests put a scripted COM connection behind the DataFile: they fill its script with
 * nested records, run the import or export, and then check the network, the play ground and the
 * calls the connection wrote down. The fixture starts with a parameter file; a test that needs
 * another kind assigns a new DataFile and has to hand it the connection again before using it. The
 * last test sets no connection and goes through a file on disk, written from one document and read
 * into another.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "CalcTesting.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/errorinfo.h"
#include "corvane/IDataConnection.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "shared/ItemTypes.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/DataFileExchange.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// A data connection whose import hands out the records of `script` and
// whose export writes down what it held; it notes the network's current data
// file at each call, as seen through `currentDataFile`.
class ScriptedConnection
    : public com::Object<com::WithoutTypeInfo<IDataConnection>> {
public:
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // The caller gets a reference of its own: the temporary ComPtr adds one and detach passes it on,
  // while `held` keeps the connection's.
  HRESULT get_Items(IBrevics** ppItems) override {
    *ppItems = com::ComPtr<IBrevics>(held).detach();
    return S_OK;
  }
  HRESULT put_Items(IBrevics*) override { return E_NOTIMPL; }
  HRESULT NewItem(IBrevic**) override { return E_NOTIMPL; }
  HRESULT Test(VARIANT, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT get_fileName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_fileName(BSTR) override { return E_NOTIMPL; }
  HRESULT Find(VARIANT, BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Import(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) override {
    // The call is noted before the failure is decided, so a failed import shows up in `calls` as
    // well.
    calls.push_back(Call("Import", fileSpec, dataFormat));
    // On this path neither `held` nor the count is written; the caller has only the HRESULT and
    // the reported error text to go by.
    if (failImport) return com::reportError(E_FAIL, IID_IDataConnection, "File 'x' not found");
    // From here `held` and `script` point to the same collection, not to two copies. A test that
    // wants fresh records for another import has to assign a new collection to `script`.
    held = script;
    return held->get_Count(pCount);
  }
  HRESULT Export(VARIANT fileSpec, VARIANT dataFormat, LONG* pCount) override {
    calls.push_back(Call("Export", fileSpec, dataFormat));
    // Counts what `held` contains at the moment of the export, including records put into the
    // collection since the connection was made.
    held->get_Count(pCount);
    exported = *pCount;
    return S_OK;
  }
  HRESULT get_Setting(BSTR, BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_Setting(BSTR, BSTR, VARIANT, VARIANT) override { return E_NOTIMPL; }
  HRESULT get_Property(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_Property(BSTR, VARIANT) override { return E_NOTIMPL; }

  com::ComPtr<IBrevics> script = CreateBrevics();
  com::ComPtr<IBrevics> held = CreateBrevics();
  // May stay empty: Call then treats the file as not current.
  std::function<bool()> currentDataFile;
  std::vector<std::string> calls;
  // Stays -1 until the first export, which tells "never exported" apart from an export of no
  // items.
  LONG exported = -1;
  bool failImport = false;

private:
  // Builds one line of the log, for instance "Import run.par par (current)". The suffix appears
  // only when the network's current data file is the expected one during the call itself, a state
  // that can't be seen once the import or export has returned.
  std::string Call(const char* what, const VARIANT& file, const VARIANT& format) {
    const bool current = currentDataFile && currentDataFile();
    return std::string(what) + " " + com::ComVariant(file).toString() + " " +
           com::ComVariant(format).toString() + (current ? " (current)" : "");
  }
};

// One element of a file's collection, as the connection's readers give it.
com::ComPtr<IBrevic> AddElement(IBrevics& collection) {
  // Callers go on filling the record after it has joined the collection, so they count on the
  // collection holding this very object.
  com::ComPtr<IBrevic> element = NewRecord();
  collection.Add(element.get());
  return element;
}

void PutText(IBrevic* record, std::string_view key, std::string_view text) {
  com::check(record->put_Field(com::ComBSTR(key), com::ComVariant(text)));
}

// An element whose "Model" holds the origin texts given; none: no field.
void AddModel(IBrevics& collection, const std::vector<std::optional<std::string>>& origin) {
  const com::ComPtr<IBrevic> model = NewChildItem(AddElement(collection).get(), "Model");
  // Entry k of `origin` goes under keys[k], so a list may have three entries at most. An entry
  // without a value leaves its field out altogether, which is a different case from an empty text.
  const char* keys[] = {"x1O", "x2O", "x3O"};
  for (std::size_t k = 0; k < origin.size(); ++k)
    if (origin[k]) PutText(model.get(), keys[k], *origin[k]);
}

// A record under the type name group of an element: a named object or an
// observation between two ends.
com::ComPtr<IBrevic> AddItemRecord(IBrevic* element, std::string_view typeName,
                                   std::string_view key) {
  com::ComPtr<IBrevic> group;
  // The group is made for the first record of a type only, and later ones join it. Four calls with
  // "Distance" and the keys 1 to 4 give one "Distance" group with four children.
  if (!HasSubItem(element, typeName, false)) NewChildItem(element, typeName);
  com::ComVariant value;
  // The group is fetched by its name in both cases, whether it was there before or has just been
  // made.
  com::check(element->get_Field(com::ComBSTR(typeName), value.put()));
  group = ObjectFromVariant<IUnknown>(value).as<IBrevic>();
  return NewChildItem(group.get(), key);
}

class DataFileTest : public ::testing::Test {
protected:
  DataFileTest() {
    AddStation(network, "S1", 0, 0, 0);
    AddPoint(network, "P1", 5, 8, 1);
    // Compares addresses, not contents. A test that assigns another DataFile to `file` keeps the
    // address, so the check goes on working; a DataFile declared inside a test would not count as
    // current.
    connection->currentDataFile = [this] { return network.GetCurrentDataFile() == &file; };
    file.SetConnection(com::ComPtr<IDataConnection>(connection));
  }

  Location PositionOf(const char* name) {
    // The result of the search is used without a check, so the name must belong to an object in
    // the network.
    return network.FindByName("", name, VeskItem::nameShort)->GetLocation();
  }

  // Has to come before `network`, which refers into it: members are initialised in the order of
  // their declaration.
  CVeskDoc document;
  Network& network = document.GetNetwork();
  com::ComPtr<ScriptedConnection> connection = com::makeObject<ScriptedConnection>();
  DataFile file{9, "par", "run.par"};
};

// The origin is subtracted: P1 at (5, 8, 1) with the origin (1.5, 2, -3) goes to (3.5, 6, 4). When
// one component is absent, empty or "#N/A", the whole origin is left out, so the two good
// components shift nothing either.
TEST_F(DataFileTest, AParameterFileMovesEveryObjectByEachCompleteOriginAndByNothingElse) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> origin;
    // Also tells the cases apart: 5.0, the x that P1 starts with, means that no shift is expected.
    double shiftedX;
  };
  const std::vector<Case> cases{
      {"all three", {"1.5", "2", "-3"}, 3.5},
      {"x3O not available", {"1.5", "2", "#N/A"}, 5.0},
      {"x3O empty", {"1.5", "2", ""}, 5.0},
      {"x3O missing", {"1.5", "2", std::nullopt}, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    connection->script = CreateBrevics();
    AddElement(*connection->script);  // an element without "Model" is passed over
    AddModel(*connection->script, c.origin);
    const Location before = PositionOf("P1");
    EXPECT_TRUE(ImportDataFile(network, file));
    const Location after = PositionOf("P1");
    // The bracket is the expected shift: 5.0 - 3.5 = 1.5 for the complete origin and 0 for the
    // others.
    EXPECT_EQ(after.x, before.x - (5.0 - c.shiftedX));
    if (c.shiftedX != 5.0) {
      EXPECT_EQ(after.y, before.y - 2.0);
      EXPECT_EQ(after.z, before.z + 3.0);
      // Undo the shift for the next case.
      Location back;
      back.SetXYZ(-1.5, -2, 3);
      network.ShiftAll(back);
    }
    // Nothing but the origin enters the network.
    EXPECT_EQ(network.GetStations().size() + network.GetPoints().size(), 2u);
    // The file is current only while the import runs; the log entry checked below shows that it
    // was current during the call.
    EXPECT_EQ(network.GetCurrentDataFile(), nullptr);
  }
  EXPECT_EQ(connection->calls.front(), "Import run.par par (current)");
}

TEST_F(DataFileTest, AnOriginThatIsNoNumberIsRefusedBeforeAnythingMoves) {
  // The first origin is complete and valid. Were each one applied as soon as it was read, P1 would
  // already have moved from x = 5 to x = 4 by the time "two" is met, so an unchanged x shows that
  // the texts are checked before the first shift.
  AddModel(*connection->script, {"1", "2", "3"});
  AddModel(*connection->script, {"1", "two", "3"});
  const double x = PositionOf("P1").x;
  try {
    ImportDataFile(network, file);
    ADD_FAILURE() << "no refusal";
  } catch (const com::ComError& refused) {
    EXPECT_EQ(std::string(refused.what()), "The parameter file's 'x2O' is no number: 'two'.");
  }
  EXPECT_EQ(PositionOf("P1").x, x);
  // The current file is reset even when the import ends in an exception.
  EXPECT_EQ(network.GetCurrentDataFile(), nullptr);
}

TEST_F(DataFileTest, AFailedOrEmptyReadChangesNothingAndLeavesNoCurrentFile) {
  // One value is put in beforehand so that both kinds of change would show: a count of 0 would
  // mean the statistics were cleared, and 2 or more that the import added to them.
  network.GetImportStatistics(1)->Add(0.5);
  // The script is still empty here, so the read succeeds with no records and the import answers
  // false instead of throwing.
  EXPECT_FALSE(ImportDataFile(network, file));
  EXPECT_EQ(network.GetImportStatistics(1)->Count(), 1);

  // Now the connection itself returns an error, which reaches the caller as a ComError.
  connection->failImport = true;
  EXPECT_THROW(ImportDataFile(network, file), com::ComError);
  EXPECT_EQ(network.GetCurrentDataFile(), nullptr);
  EXPECT_EQ(network.GetImportStatistics(1)->Count(), 1);
}

TEST_F(DataFileTest, AnInputFilesItemsJoinTheNetworkAndRecordsItRefusesAreDropped) {
  file = DataFile(3, "inp", "run.inp");
  file.SetConnection(com::ComPtr<IDataConnection>(connection));
  // Lets the import work out default standard deviations from what it reads. The vertical angle
  // gets a value of its own first, so that the last check can tell whether a kind without readings
  // was left alone.
  document.GetPlayGround()->averageOnImport = 1;
  document.GetPlayGround()->stdDevVertAngle = FixedStdDevModel(0.0042);
  const com::ComPtr<IBrevic> element = AddElement(*connection->script);
  PutText(AddItemRecord(element.get(), "Point", "1").get(), "name", "P2");
  // A point without a name is refused.
  PutFieldDouble(AddItemRecord(element.get(), "Point", "2").get(), "X1", 4.0);
  struct Observed {
    const char* key;
    const char* source;
    const char* target;
    double std;
  };
  // Record 2 ends at P2, which comes from the same file, so the points must have joined before the
  // distances look up their ends. Record 3 names a point that nobody defines, and record 4 repeats
  // the ends of record 1.
  for (const Observed& o : {Observed{"1", "S1", "P1", 0.002}, Observed{"2", "S1", "P2", 0.004},
                            Observed{"3", "S1", "P9", 0.5}, Observed{"4", "S1", "P1", 0.9}}) {
    const com::ComPtr<IBrevic> record = AddItemRecord(element.get(), "Distance", o.key);
    PutText(record.get(), "source", o.source);
    PutText(record.get(), "target", o.target);
    PutFieldDouble(record.get(), "real", 9.0);
    PutFieldDouble(record.get(), "std", o.std);
  }

  // P2 and two distances: the one to an unknown point and the duplicate of
  // S1 -> P1 are dropped.
  EXPECT_TRUE(ImportDataFile(network, file));
  // P1 from the fixture and P2 from the file.
  EXPECT_EQ(network.GetPoints().size(), 2u);
  ASSERT_EQ(network.GetDistances().size(), 2u);
  for (VeskItem* distance : network.GetDistances())
    EXPECT_EQ(static_cast<Observation*>(distance)->from->GetShortName(), "S1");
  // The mean is 0.906 / 3 = 0.302. Counting the 0.5 of the distance to the unknown P9 as well
  // would give 1.406 / 4 = 0.3515.
  EXPECT_EQ(network.GetCurrentDataFile(), nullptr);
  // Every distance read between known ends counts toward the mean, the
  // duplicate too; a kind that read none keeps its model.
  EXPECT_NEAR(document.GetPlayGround()->stdDevDistance.Evaluate(nullptr),
              (0.002 + 0.004 + 0.9) / 3, 1e-15);
  EXPECT_EQ(document.GetPlayGround()->stdDevVertAngle.Evaluate(nullptr), 0.0042);
}

// Names too long for a short name are cut, and the import says so; two cut
// alike are both kept, the second numbered, and observations name their
// ends as the file does.
TEST_F(DataFileTest, NamesCutToTheirShortNamesAreToldAndObservationsFindThem) {
  file = DataFile(5, "trg", "run.trg");
  file.SetConnection(com::ComPtr<IDataConnection>(connection));
  const com::ComPtr<IBrevic> element = AddElement(*connection->script);
  for (const char* name : {"Messpunkt1", "Messpunkt2"})
    PutText(AddItemRecord(element.get(), "Point", name).get(), "name", name);
  const com::ComPtr<IBrevic> record = AddItemRecord(element.get(), "Distance", "S1 -> Messpunkt2");
  PutText(record.get(), "source", "S1");
  PutText(record.get(), "target", "Messpunkt2");
  PutFieldDouble(record.get(), "std", 0.002);
  ClearObservationRegistries();

  EXPECT_TRUE(ImportDataFile(network, file));
  // Both names are cut to the eight letters "Messpunk". The first point gets that name; for the
  // second, the last letter gives way to a number, "Messpun1", which keeps it at eight. The second
  // entry also names the holder of the wanted short name by its long name.
  EXPECT_EQ(Conflicts().nameChanges,
            (std::vector<NameChange>{{"Messpunkt1", "Messpunk", "Messpunk"},
                                     {"Messpunkt2", "Messpun1", "Messpunk", "Messpunkt1"}}));
  VeskItem* second = network.FindByName("Point", "Messpunkt2", VeskItem::nameLong);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetShortName(), "Messpun1");
  ASSERT_EQ(network.GetDistances().size(), 1u);
  // The record's target is the uncut "Messpunkt2". Had it been cut to "Messpunk" before the
  // search, the distance would have ended at the first point.
  EXPECT_EQ(static_cast<Observation*>(network.GetDistances()[0])->to, second);
  EXPECT_EQ(DescribeNameChange(Conflicts().nameChanges[1]),
            "'Messpunkt2' is cut to the short name 'Messpunk', which 'Messpunkt1' has: added as 'Messpun1'");
}

TEST_F(DataFileTest, ANegativeStandardDeviationIsRefusedNamingItsObservation) {
  file = DataFile(3, "inp", "run.inp");
  file.SetConnection(com::ComPtr<IDataConnection>(connection));
  const com::ComPtr<IBrevic> element = AddElement(*connection->script);
  const com::ComPtr<IBrevic> record = AddItemRecord(element.get(), "Distance", "1");
  PutText(record.get(), "source", "S1");
  PutText(record.get(), "target", "P1");
  PutFieldDouble(record.get(), "real", 9.0);
  // Unlike a nameless point or an unknown end, which cost only their own record, a negative value
  // ends the import with an exception.
  PutFieldDouble(record.get(), "std", -0.002);
  try {
    ImportDataFile(network, file);
    ADD_FAILURE() << "no refusal";
  } catch (const com::ComError& refused) {
    EXPECT_EQ(std::string(refused.what()),
              "The standard deviation of the distance S1 -> P1 is -0.002: it must be 0 or more.");
  }
  EXPECT_TRUE(network.GetDistances().empty());
}

TEST_F(DataFileTest, EachExportFilesTheNetworkAfreshInFrontOfTheConnectionsItems) {
  // Objects take part through their observations.
  AddTriplet(network, *network.GetStations()[0], *network.GetPoints()[0]);
  file = DataFile(3, "inp", "out.inp");
  file.SetConnection(com::ComPtr<IDataConnection>(connection));
  std::vector<LONG> stationsShown;
  // Looks at the holder record during the export and notes how many stations are in its "Station"
  // group.
  const ExportPreview preview = [&stationsShown](IBrevic* holder) {
    com::ComVariant stations;
    com::check(holder->get_Field(com::ComBSTR("Station"), stations.put()));
    LONG size = 0;
    ObjectFromVariant<IUnknown>(stations).as<IBrevic>()->get_Size(&size);
    stationsShown.push_back(size);
  };
  ASSERT_TRUE(ExportDataFile(network, file, preview));
  ASSERT_TRUE(ExportDataFile(network, file, preview));
  // One station each time: had the second export added to the first one's records, it would show
  // 2.
  EXPECT_EQ(stationsShown, (std::vector<LONG>{1, 1}));
  EXPECT_EQ(connection->calls,
            (std::vector<std::string>{"Export out.inp inp (current)", "Export out.inp inp (current)"}));
  // The figure is from the latest export, as each one overwrites it.
  EXPECT_EQ(connection->exported, 2);
  EXPECT_EQ(network.GetCurrentDataFile(), nullptr);

  // A parameter file gets none of the network.
  DataFile parameters(9, "par", "out.par");
  parameters.SetConnection(com::ComPtr<IDataConnection>(connection));
  // Emptied so that the check below can tell whether the preview was called for the parameter
  // file.
  stationsShown.clear();
  ASSERT_TRUE(ExportDataFile(network, parameters, preview));
  EXPECT_TRUE(stationsShown.empty());
  // The connection still holds the items of the earlier exports, so an unchanged 2 means this
  // export put in none.
  EXPECT_EQ(connection->exported, 2);
}

// The real data connection: an engine input file written from the network
// holds station rotations in radians, and reads back in gon.
TEST(DataFileRoundTripTest, AStationRotated100GonIsWrittenInRadiansAndReadBackIn100Gon) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("vesk-data-file-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "net.inp").string();
  {
    // This document lives only in the inner block. It is gone before the import, so what is read
    // back can come only from the file.
    CVeskDoc document;
    Network& network = document.GetNetwork();
    Station& s1 = AddStation(network, "S1", 1, 2, 3);
    s1.rotation.SetXYZ(0, 0, 100);
    AddTriplet(network, s1, AddPoint(network, "P1", 5, 8, 1));
    DataFile file(3, "inp", path);
    ASSERT_TRUE(ExportDataFile(network, file, {}));
  }
  std::ifstream written(path);
  const std::string text{std::istreambuf_iterator<char>(written), {}};
  // 100 gon are 100 * pi / 200 = 1.570796 radians.
  EXPECT_NE(text.find("1.570796"), std::string::npos) << text;
  // Searches the whole text, so the test data must not contain another number with the digits 100
  // in it, such as a coordinate.
  EXPECT_EQ(text.find("100"), std::string::npos) << text;

  CVeskDoc document;
  Network& network = document.GetNetwork();
  DataFile file(3, "inp", path);
  ASSERT_TRUE(ImportDataFile(network, file));
  std::filesystem::remove_all(folder);
  ASSERT_EQ(network.GetStations().size(), 1u);
  const auto& station = *static_cast<Station*>(network.GetStations()[0]);
  // The angle went from gon to radians, through text and back, hence the tolerance.
  EXPECT_NEAR(station.rotation.z, 100.0, 1e-9);
  EXPECT_EQ(station.position.x, 1.0);
  EXPECT_EQ(network.GetPoints().size(), 1u);
  EXPECT_EQ(network.GetTriplets().size(), 1u);
}

}  // namespace
}  // namespace vesk::test
