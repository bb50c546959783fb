// The example's files, made with the application's own reader and writers:
//
//   vesk-example-files input <example.inp> <truth.txt>
//     writes the example's tables (ExampleNetwork.h) as an engine input file
//     and the true coordinates beside it;
//   vesk-example-files document <example.inp> <example.vsk>
//     reads the input file into a new document and saves it.

#include <cstdio>
#include <array>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include <QGuiApplication>

#include "ExampleNetwork.h"
#include "files/replacing_file.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace {

using namespace vesk;

constexpr double gonPerRadian = 200.0 / 3.14159265358979323846;

Object& AddObject(Network& network, std::unique_ptr<Object> object, const char* name,
                  const std::array<double, 3>& x, int state) {
  object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  object->position.x = x[0];
  object->position.y = x[1];
  object->position.z = x[2];
  for (int& axis : object->position.state) axis = state;
  return *network.AddObject(std::move(object), 1);
}

void BuildNetwork(Network& network) {
  const example::Measurements measured = example::Measure();
  std::vector<Object*> stations, targets;
  const auto instruments = example::Instruments();
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    Object& station = AddObject(network, std::make_unique<Station>(), instruments[i].name,
                                measured.stationStart[i], Location::stateUnknown);
    // Levelled instruments: only the rotation about the vertical is unknown.
    station.rotation.x = station.rotation.y = 0.0;
    station.rotation.z = measured.stationOrientationStart[i] * gonPerRadian;
    station.rotation.state[0] = station.rotation.state[1] = Location::stateFixed;
    station.rotation.state[2] = Location::stateUnknown;
    stations.push_back(&station);
  }
  const auto points = example::Targets();
  for (std::size_t i = 0; i < points.size(); ++i)
    targets.push_back(&AddObject(network, std::make_unique<Point>(), points[i].name,
                                 measured.targetStart[i],
                                 points[i].control ? Location::stateFixed : Location::stateUnknown));
  for (const example::Sighting& sighting : measured.sightings) {
    Object* from = stations[sighting.station];
    Object* to = targets[sighting.target];
    std::unique_ptr<Observation> observation;
    if (sighting.distance)
      observation = std::make_unique<Triplet>(from, to);
    else
      observation = std::make_unique<Direction>(from, to);
    const auto set = [&](int kind, double value, double sigma) {
      observation->GetComponent(kind)->SetValue(value);
      observation->GetComponent(kind)->SetStdDev(sigma);
    };
    set(Measurement::kindHorizontalAngle, sighting.direction, example::angleSigma);
    set(Measurement::kindVerticalAngle, sighting.zenith, example::angleSigma);
    if (sighting.distance) set(Measurement::kindDistance, *sighting.distance, example::distanceSigma);
    network.AddObservation(std::move(observation), 1);
  }
}

// Runs the reader or writer of `path` on the document as the import dialog's
// direct mode does; false, with its faults on stderr after the file's name,
// when it reported one: a message on a listed line, or a line it refused,
// which a direct read names by its number.
bool RunDirect(InpFileImporter& importer, CVeskDoc& document, const std::string& path) {
  test::ListImportView view;
  test::OpenWithoutWindow(importer, document, view);
  document.EndSnapshot(false);
  std::vector<std::string> faults = importer.RefusedLines();
  for (const test::ListImportView::Message& message : view.messages)
    if (message.line >= 0) faults.push_back(message.text);
  for (const std::string& fault : faults) std::fprintf(stderr, "%s: %s\n", path.c_str(), fault.c_str());
  return faults.empty();
}

class DirectInpFile : public InpFileImporter {
public:
  DirectInpFile(const std::string& path, bool exportMode) : InpFileImporter(path, exportMode) {
    directMode = true;
  }
};

bool WriteInput(const std::string& inputPath, const std::string& truthPath) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  BuildNetwork(document.GetNetwork());
  DirectInpFile writer(inputPath, true);
  const bool written = RunDirect(writer, document, inputPath);
  SetCurrentDocument(nullptr);
  std::string truth = "# The example's true coordinates (m): name x y z\n";
  char line[128];
  for (const example::Instrument& station : example::Instruments()) {
    std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f\n", station.name, station.x[0],
                  station.x[1], station.x[2]);
    truth += line;
  }
  for (const example::Target& target : example::Targets()) {
    std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f\n", target.name, target.x[0], target.x[1],
                  target.x[2]);
    truth += line;
  }
  try {
    files::ReplaceFile(truthPath, truth);
  } catch (const files::FileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return false;
  }
  return written;
}

bool WriteDocument(const std::string& inputPath, const std::string& documentPath) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  DirectInpFile reader(inputPath, false);
  bool done = RunDirect(reader, document, inputPath) && !document.IsModelEmpty();
  if (done) {
    document.GetExtent(1, false);
    // The instruments measure to hundredths of a millimetre: an error of
    // 0.05 mm is drawn 1 cm long.
    GetParameterBlock(&document)->ellipseScale = 200000.0;
    done = SaveDocumentFile(document, documentPath);
  }
  SetCurrentDocument(nullptr);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and images of the model need a GUI application, never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const std::string_view mode = argc == 4 ? argv[1] : "";
  bool done = false;
  if (mode == "input")
    done = WriteInput(argv[2], argv[3]);
  else if (mode == "document")
    done = WriteDocument(argv[2], argv[3]);
  else {
    std::fputs("usage: vesk-example-files input|document <example.inp> <truth.txt|example.vsk>\n",
               stderr);
    return 2;
  }
  if (!done) std::fprintf(stderr, "vesk-example-files: %s failed\n", argv[3]);
  return done ? 0 : 1;
}
