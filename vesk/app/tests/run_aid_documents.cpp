// The documents the run aid's test opens in the program:
//
//   vesk-run-aid-documents <example.inp> <folder>
//
// writes into the folder
//   seen-once.vsk    a point seen by one direction only, which the engine refuses;
//   calculating.vsk  the example, its automatic calculation on already;
//   heights.vsk      three heights joined by height differences, in one
//                    dimension: A held, B weighted (the server holds a height
//                    that is neither in one dimension);
//   singular.vsk     a point sighted from both stations along their line,
//                    which the sightings do not fix;
//   notes.vsk        a datum completed as a free network, a standard
//                    deviation the engine replaces and a point sighted
//                    straight up, whose readings the engine leaves out;
//   millimetres.vsk  the example in millimetres.

#include <cstdio>
#include <fstream>
#include <string>

#include <QGuiApplication>

#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace {

using namespace vesk;

constexpr int millimetres = 1;

constexpr const char* seenOnce =
    "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n"
    "Object Points\nP1 5 5 1\n\nP9 5 -5 1\n\nEND\n\n"
    "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
    "S1 P9 350 90 3e-04 3e-04\nEND\n";
constexpr const char* singular =
    "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n"
    "Object Points\nP1 20 0 0\n\nEND\n\n"
    "Observations\nS1 P1 0 100 3e-04 3e-04\nS2 P1 0 100 3e-04 3e-04\nEND\n";
constexpr const char* notes =
    "Theodolite Stations\nS1 0 0 0 0f 0f 0\n\nS2 10 0 0 0f 0f 0\n\nEND\n\n"
    "Object Points\nP1 5w 5w 1w\n\nP2 5w -5w 1w\n\nP3 2 3 1\n\nP4 8 -3 2\n\nUP 0 0 10\n\nEND\n\n"
    "Distances\nS1 P1 7.1 3e-05\nS2 P1 7.1 3e-05\nS1 P2 7.1 3e-05\nS2 P2 7.1 3e-05\n"
    "S1 P3 3.7 3e-05\nS2 P3 8.6 3e-05\nS1 P4 8.8 3e-05\nS2 P4 3.8 3e-05\nS2 UP 14.1 3e-05\nEND\n\n"
    "Observations\nS1 P1 50 90 3e-06 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
    "S1 P2 350 90 3e-04 3e-04\nS2 P2 250 90 3e-04 3e-04\nS1 P3 60 80 3e-04 3e-04\n"
    "S2 P3 180 90 3e-04 3e-04\nS1 P4 370 80 3e-04 3e-04\nS2 P4 280 80 3e-04 3e-04\n"
    "S1 UP 0 0 3e-04 3e-04\nS2 UP 200 50 3e-04 3e-04\nEND\n";
constexpr const char* heights =
    "Object Points\nA 0 0 100f\n\nB 10 0 101w\n\nC 20 0 99\n\nEND\n\n"
    "Height differences\nA B 1.0 0.001\nB C -2.0 0.001\nA C -1.0 0.002\nEND\n";

class DirectInpFile : public InpFileImporter {
public:
  explicit DirectInpFile(const std::string& path) : InpFileImporter(path, false) { directMode = true; }
};

// The input file read into a new document as the import dialog's direct
// mode does, the block's settings changed by `set`, and saved.
template <class Settings>
bool WriteDocument(const std::string& input, const std::string& path, Settings set) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  DirectInpFile reader(input);
  test::ListImportView view;
  test::OpenWithoutWindow(reader, document, view);
  document.EndSnapshot(false);
  bool done = !document.IsModelEmpty();
  if (done) {
    document.GetExtent(1, false);
    set(*GetParameterBlock(&document));
    done = SaveDocumentFile(document, path);
  }
  SetCurrentDocument(nullptr);
  return done;
}

bool WriteInput(const std::string& path, const char* lists) {
  std::ofstream(path) << "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n\n" << lists;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and images of the model need a GUI application, never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: vesk-run-aid-documents <example.inp> <folder>\n", stderr);
    return 2;
  }
  const std::string folder = argv[2];
  const bool done =
      WriteInput(folder + "/seen-once.inp", seenOnce) &&
      WriteDocument(folder + "/seen-once.inp", folder + "/seen-once.vsk", [](ParameterBlock&) {}) &&
      WriteDocument(argv[1], folder + "/calculating.vsk",
                    [](ParameterBlock& block) { block.autoCalculate = 1; }) &&
      WriteInput(folder + "/heights.inp", heights) &&
      WriteDocument(folder + "/heights.inp", folder + "/heights.vsk",
                    [](ParameterBlock& block) { block.dim = 1; }) &&
      WriteInput(folder + "/singular.inp", singular) &&
      WriteDocument(folder + "/singular.inp", folder + "/singular.vsk", [](ParameterBlock&) {}) &&
      WriteInput(folder + "/notes.inp", notes) &&
      WriteDocument(folder + "/notes.inp", folder + "/notes.vsk", [](ParameterBlock&) {}) &&
      WriteDocument(argv[1], folder + "/millimetres.vsk",
                    [](ParameterBlock&) { GetCurrentDocument()->ChangeUnits(millimetres); });
  if (!done) std::fputs("vesk-run-aid-documents: a document could not be written\n", stderr);
  return done ? 0 : 1;
}
