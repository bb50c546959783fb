/*
 * Writes small networks to an input file through the export dialog and reads them back in two
 * ways, by InpFileImporter and by the Corvane data connection. Document holds a network under
 * construction and is made current when it is created. Export and Import set the current document
 * again, because two documents can exist side by side. Apart from one converted angle the values
 * are compared exactly, so the text in the file must carry every digit a double needs.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "ImportTesting.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk {
namespace {

using test::PlaneView;
using test::Texts;
using test::WhenModal;

std::string ReadWhole(const std::string& path) {
  // Binary mode leaves the line ends as they were written, so the comparison sees the real bytes.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document whose network the test builds, current as for the commands.
struct Document {
  Document() { SetCurrentDocument(&document); }
  ~Document() { SetCurrentDocument(nullptr); }

  Object& Add(std::unique_ptr<Object> object, const std::string& name, Location position) {
    object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
    object->position = position;
    // The network takes over the object, and the reference returned is used afterwards to set
    // rotations and to build observations.
    return *document.GetNetwork().AddObject(std::move(object), 1);
  }
  // The observation with its components' values and fixed standard deviations.
  void Add(std::unique_ptr<Observation> observation,
           std::initializer_list<std::tuple<int, double, double>> components) {
    for (const auto& [kind, value, stdDev] : components) {
      // The kinds listed must be ones the observation has, as the component is used without a null
      // test.
      observation->GetComponent(kind)->SetValue(value);
      observation->GetComponent(kind)->SetStdDev(stdDev);
    }
    document.GetNetwork().AddObservation(std::move(observation), 1);
  }

  CVeskDoc document;
  PlaneView planView{document};
};

// The states are 0 for fixed, 1 for weighted and 2 for unknown. In the file they follow the number
// as "f", "w" or nothing, so {0, 2, 1} with 0.5, 1e-7 and 3 is written as 0.5f 1e-07 3w.
Location At(double x, double y, double z, std::array<int, 3> states = {2, 2, 2}) {
  Location location;
  location.x = x;
  location.y = y;
  location.z = z;
  std::copy(states.begin(), states.end(), location.state);
  return location;
}

class InpExportTest : public test::ImportTest {
protected:
  // Writes the document's network through the export dialog: its messages.
  std::vector<std::string> Export(Document& from, const std::string& path) {
    // Another Document built in the meantime would have made itself current, so the one to be
    // written is set again.
    SetCurrentDocument(&from.document);
    InpFileImporter exporter(path, true);
    exporter.SetOpeningSnapshot(&from.document, 0);
    ImportDialogWindow window(exporter);
    std::vector<std::string> messages;
    // The export has already run when the handler is called. The messages are copied first, then
    // Esc ends the dialog and lets DoModal return.
    WhenModal([&](ImportDialogWindow& shown) {
      messages = Texts(*shown.Messages());
      QTest::keyClick(&shown, Qt::Key_Escape);
    });
    window.DoModal();
    return messages;
  }
  void Import(Document& into, const std::string& path) {
    SetCurrentDocument(&into.document);
    InpFileImporter importer(path, false);
    WhenModal([](ImportDialogWindow& window) {
      QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
      QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
    });
    // A failure here leaves the helper but not the test, whose own size checks then stop it.
    ASSERT_TRUE(RunImportDialog(into.document, importer));
  }
};

TEST_F(InpExportTest, TheWrittenFileHasTheHeaderTheListsAndTheirEnds) {
  Document source;
  // The PROJECT line of the expected text stays empty although the document has a project.
  GetParameterBlock(&source.document)->project = "kept out of the file";
  Object& station = source.Add(std::make_unique<Station>(), "S1", At(0.5, 1e-7, 3, {0, 2, 1}));
  // The document holds rotations in gon and the file in radians: 100 * pi / 200 gives the
  // 1.5707963267948966 expected below, with "f" for state 0.
  station.rotation = At(0, 0, 100, {2, 2, 0});
  Object& point = source.Add(std::make_unique<Point>(), "12_3", At(1, 2, 3));
  // Blanks separate the fields of a line, so a name with a blank could not be read back. The point
  // is reported and left out, and the count of points stays at 1.
  source.Add(std::make_unique<Point>(), "two words", At(0, 0, 0));
  // A triplet has no list of its own in the file: its distance goes to the distances, and its two
  // angles share one line among the observations, both values first and then both deviations.
  source.Add(std::make_unique<Triplet>(&station, &point),
             {{Measurement::kindDistance, 2.5, 0.002},
              {Measurement::kindHorizontalAngle, 123.4, 0.001},
              {Measurement::kindVerticalAngle, 99.9, 0.0015}});
  source.Add(std::make_unique<HeightDifference>(&point, &station), {{Measurement::kindHeightDifference, -0.5, 0.001}});
  const std::string path = WriteFile("net.inp", "");

  EXPECT_EQ(Export(source, path),
            (std::vector<std::string>{"'two words' is not written: a name is empty or holds a blank",
                                      "1 Station(s) exported", "1 Point(s) exported",
                                      "1 Distance(s) exported", "1 Direction(s) exported",
                                      "1 Height Difference(s) exported"}));
  EXPECT_EQ(ReadWhole(path),
            "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n     TASK = \n     DATE = \n\n"
            "LISTING   = STATS\n"
            "\nTheodolite Stations\nS1 0.5f 1e-07 3w 0 0 1.5707963267948966f\n\nEND\n"
            "\nObject Points\n12_3 1 2 3\n\nEND\n"
            "\nDistances\nS1 12_3 2.5 0.002\nEND\n"
            "\nObservations\nS1 12_3 123.4 99.9 0.001 0.0015\nEND\n"
            "\nHeight differences\n12_3 S1 -0.5 0.001\nEND\n");
}

TEST_F(InpExportTest, ExportThenImportGivesBackTheNetworkExactly) {
  Document source;
  std::vector<Object*> stations;
  for (int i = 0; i < 40; ++i) {
    // Values that a fixed number of decimals would change.
    Object& station = source.Add(std::make_unique<Station>(), "S" + std::to_string(i),
                                 At(0.1 * i + 0.2, 1e-9 * i, -1.0 / (i + 3), {i % 3, (i + 1) % 3, 2}));
    // The remainders run the three states through different components. Station 4, for example,
    // gets {1, 2, 2} for its position and {2, 0, 1} for its rotation.
    station.rotation = At(0.3 * i, 400.0 / (i + 7), 123.456789012345 - 7.1 * i, {2, 0, i % 3});
    stations.push_back(&station);
  }
  Object& point = source.Add(std::make_unique<Point>(), "12_3", At(1.0 / 3, 2e-12, 3));
  // Every second station gets a direction, from 0 to 38, which makes the 20 expected after the
  // import.
  for (int i = 0; i < 40; i += 2)
    source.Add(std::make_unique<Direction>(stations[i], &point),
               {{Measurement::kindHorizontalAngle, 0.1 * i, 1e-6 / 3},
                {Measurement::kindVerticalAngle, 100.0 / 3, 0.0007}});
  source.Add(std::make_unique<Distance>(stations[1], &point), {{Measurement::kindDistance, 0.1 + 0.2, 1e-7}});
  const std::string path = WriteFile("net.inp", "");
  Export(source, path);

  Document copy;
  Import(copy, path);
  const Network& from = source.document.GetNetwork();
  const Network& to = copy.document.GetNetwork();
  ASSERT_EQ(to.GetStations().size(), from.GetStations().size());
  ASSERT_EQ(to.GetPoints().size(), 1u);
  // Objects are paired by their place in the list, so the import must also keep the order in which
  // they were written.
  for (std::size_t i = 0; i < from.GetAllObjects().size(); ++i) {
    const auto& a = *static_cast<const Object*>(from.GetAllObjects()[i]);
    const auto& b = *static_cast<const Object*>(to.GetAllObjects()[i]);
    EXPECT_EQ(b.GetName(VeskItem::nameLong), a.GetName(VeskItem::nameLong));
    for (int c = 0; c < a.ComponentCount(); ++c) {
      EXPECT_EQ(b.GetCoordinate(c), a.GetCoordinate(c)) << a.name << " component " << c;
      // FixStateRef is not a const method, hence the casts; the states are merely read here.
      EXPECT_EQ(const_cast<Object&>(b).FixStateRef(c), const_cast<Object&>(a).FixStateRef(c))
          << a.name << " component " << c;
    }
  }
  ASSERT_EQ(to.GetDirections().size(), 20u);
  ASSERT_EQ(to.GetDistances().size(), 1u);
  // Walks both lists by the length of the first, so the sizes have to be asserted before it is
  // called.
  const auto sameReadings = [&](const ItemList& a, const ItemList& b, std::vector<int> kinds) {
    for (std::size_t i = 0; i < a.size(); ++i)
      for (const int kind : kinds) {
        const auto& left = *static_cast<const Observation*>(a[i]);
        const auto& right = *static_cast<const Observation*>(b[i]);
        EXPECT_EQ(right.GetComponent(kind)->GetValue(), left.GetComponent(kind)->GetValue());
        // The deviation is asked for together with a document, so each side is given the one it
        // belongs to.
        EXPECT_EQ(right.GetComponent(kind)->GetStdDev(&right, &copy.document),
                  left.GetComponent(kind)->GetStdDev(&left, &source.document));
      }
  };
  sameReadings(from.GetDirections(), to.GetDirections(), {2, 3});
  sameReadings(from.GetDistances(), to.GetDistances(), {1});
}

// The data connection of the Corvane module, created by ProgID as its
// clients create it.
com::ComPtr<IDataConnection> DataConnection() {
  // A static local is initialised once, so the modules are registered a single time per process,
  // however often a connection is asked for.
  static const bool registered = [] {
    // The process id in the name keeps test processes that run at the same time from sharing a
    // registry, and the exit handler removes the file.
    com::setRegistryPath((std::filesystem::temp_directory_path() /
                          ("vesk-ui-test-" + std::to_string(::getpid()) + ".reg"))
                             .string());
    std::atexit([] { std::filesystem::remove(com::registryPath()); });
    return com::registerModule(BREVIC_MODULE_PATH) == S_OK &&
           com::registerModule(CORVANE_MODULE_PATH) == S_OK;
  }();
  com::ComPtr<IDataConnection> connection;
  CLSID clsid{};
  // Any failed step ends in a null pointer, which the test turns into a failed assertion.
  if (!registered || CLSIDFromProgID(u"CorvaneLib.DataConnection", &clsid) != S_OK ||
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDataConnection,
                       connection.putVoid()) != S_OK)
    return nullptr;
  connection->put_Property(com::ComBSTR("ShowProgress"), com::ComVariant(false));
  return connection;
}

com::ComPtr<IBrevic> SubItem(IBrevic* record, const std::string& key) {
  com::ComPtr<IBrevic> item;
  // A null record gives a null item, so calls can be nested: if "Station" is absent, the search
  // for "S1" in it gives null as well.
  if (!record || FAILED(record->get_subItem(com::ComBSTR(key), item.put()))) return nullptr;
  return item;
}

com::ComVariant Field(IBrevic* record, const std::string& key) {
  com::ComVariant value;
  // The result of the call is not looked at; without a record the value stays an empty variant.
  if (record) record->get_Field(com::ComBSTR(key), value.put());
  return value;
}

TEST_F(InpExportTest, TheWrittenFileReadsBackThroughTheDataConnection) {
  Document source;
  Object& station = source.Add(std::make_unique<Station>(), "S1", At(0.5, 1e-7, 3, {0, 2, 1}));
  station.rotation = At(0, 0, 123.456789012345, {2, 2, 0});
  Object& point = source.Add(std::make_unique<Point>(), "12_3", At(1.0 / 3, 2, 3, {1, 1, 1}));
  source.Add(std::make_unique<Triplet>(&station, &point),
             {{Measurement::kindDistance, 0.1 + 0.2, 0.002},
              {Measurement::kindHorizontalAngle, 123.4, 1e-6 / 3},
              {Measurement::kindVerticalAngle, 99.9, 0.0015}});
  source.Add(std::make_unique<HeightDifference>(&point, &station),
             {{Measurement::kindHeightDifference, -0.5, 0.001}});
  const std::string path = WriteFile("net.inp", "");
  Export(source, path);

  const com::ComPtr<IDataConnection> connection = DataConnection();
  ASSERT_TRUE(connection);
  LONG count = 0;
  ASSERT_EQ(connection->Import(com::ComVariant(path), com::ComVariant("Vorn Input"), &count), S_OK);
  ASSERT_EQ(count, 1);
  com::ComPtr<IBrevics> items;
  ASSERT_EQ(connection->get_Items(items.put()), S_OK);
  com::ComPtr<IDispatch> first;
  ASSERT_EQ(items->Item(0, first.put()), S_OK);
  const com::ComPtr<IBrevic> network = first.as<IBrevic>();

  // The inner smart pointer lives until the end of the whole expression, so the raw pointer taken
  // from it holds during the outer call.
  const com::ComPtr<IBrevic> s1 = SubItem(SubItem(network.get(), "Station").get(), "S1");
  const com::ComPtr<IBrevic> p = SubItem(SubItem(network.get(), "Point").get(), "12_3");
  ASSERT_TRUE(s1 && p);
  const auto number = [](IBrevic* record, const char* key) { return Field(record, key).dblVal; };
  const auto state = [](IBrevic* record, const char* key) {
    const com::ComVariant value = Field(record, key);
    // An unknown state arrives as a variant of type VT_ERROR and not as a number, so it is
    // recognised by its type; the others are 16-bit numbers.
    return value.vt == VT_ERROR ? Location::stateUnknown : int{value.iVal};
  };
  EXPECT_EQ(number(s1.get(), "X1"), 0.5);
  EXPECT_EQ(number(s1.get(), "X2"), 1e-7);
  EXPECT_EQ(state(s1.get(), "statX1"), Location::stateFixed);
  EXPECT_EQ(state(s1.get(), "statX2"), Location::stateUnknown);
  EXPECT_EQ(state(s1.get(), "statX3"), Location::stateWeighted);
  // The rotation went from gon to radians on its way into the file. The product may round
  // differently here, so this one value is allowed a tiny difference.
  EXPECT_NEAR(number(s1.get(), "X3rot"), 123.456789012345 * 3.14159265358979323846 / 200, 1e-15);
  EXPECT_EQ(state(s1.get(), "statX3rot"), Location::stateFixed);
  EXPECT_EQ(number(p.get(), "X1"), 1.0 / 3);
  EXPECT_EQ(state(p.get(), "statX3"), Location::stateWeighted);

  // Distance and angles stand in separate lists of the file, yet they come back as one triplet,
  // found by the names of station and point.
  const com::ComPtr<IBrevic> triplet = SubItem(SubItem(network.get(), "Triplet").get(), "S1 -> 12_3");
  ASSERT_TRUE(triplet);
  const com::ComPtr<IBrevic> distance = SubItem(triplet.get(), "Distance");
  const com::ComPtr<IBrevic> horizontal = SubItem(triplet.get(), "Horizontal Angle");
  const com::ComPtr<IBrevic> vertical = SubItem(triplet.get(), "Vertical Angle");
  EXPECT_EQ(number(distance.get(), "real"), 0.1 + 0.2);
  EXPECT_EQ(number(distance.get(), "std"), 0.002);
  EXPECT_EQ(number(horizontal.get(), "real"), 123.4);
  EXPECT_EQ(number(horizontal.get(), "std"), 1e-6 / 3);
  EXPECT_EQ(number(vertical.get(), "real"), 99.9);
  // The key keeps the direction of the measurement: the height difference was taken from the point
  // to the station, so "12_3" comes first.
  const com::ComPtr<IBrevic> height =
      SubItem(SubItem(network.get(), "Height Difference").get(), "12_3 -> S1");
  EXPECT_EQ(number(height.get(), "real"), -0.5);
  EXPECT_EQ(number(height.get(), "std"), 0.001);
}

}  // namespace
}  // namespace vesk
