// The documents the run aid's test opens in the program:
//
//   vesk-run-aid-documents <example.inp> <folder>
//
// writes into the folder
//   seen-once.vsk    a point seen by one direction only, which the engine refuses;
//   calculating.vsk  the example, its automatic calculation on already;
//   heights.vsk      three heights joined by height differences, in one
//                    dimension: A held, B weighted (the server holds a height
//                    that is neither in one dimension).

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

constexpr const char* seenOnce =
    "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n"
    "Object Points\nP1 5 5 1\n\nP9 5 -5 1\n\nEND\n\n"
    "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\n"
    "S1 P9 350 90 3e-04 3e-04\nEND\n";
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
                    [](ParameterBlock& block) { block.dim = 1; });
  if (!done) std::fputs("vesk-run-aid-documents: a document could not be written\n", stderr);
  return done ? 0 : 1;
}
