// Reads a generated engine input file into a document in direct mode, as the
// import dialog does, and writes the network back as an input file. Prints
// the wall time of each.
//
//   vesk_inp_bench [--points N]

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/network/Network.h"

namespace {

constexpr int stationCount = 100;

// Stations on a circle, points on a grid; each point has a direction and a
// distance from one station (joined into a triplet) and a height difference
// to the next point: three observations per point.
void WriteInputFile(const std::filesystem::path& path, int points) {
  std::ofstream out(path, std::ios::binary);
  out << "Theodolite Stations\n";
  for (int s = 0; s < stationCount; ++s)
    out << "S" << s << " " << 100.0 + s * 0.5 << " " << 50.0 - s * 0.25 << " 1.5 0 0 0.125\n\n";
  out << "END\n\nObject Points\n";
  for (int p = 0; p < points; ++p)
    out << "P" << p << " " << (p % 200) * 0.75 << " " << (p / 200) * 0.5 << " " << (p % 7) * 0.1 << "\n\n";
  out << "END\n\nDistances\n";
  for (int p = 0; p < points; ++p) out << "S" << p % stationCount << " P" << p << " " << 10.0 + p * 1e-4 << " 0.0001\n";
  out << "END\n\nObservations\n";
  for (int p = 0; p < points; ++p)
    out << "S" << p % stationCount << " P" << p << " " << (p % 400) * 0.9 << " " << 95.0 + (p % 10) * 0.1
        << " 0.0003 0.0003\n";
  out << "END\n\nHeight differences\n";
  for (int p = 0; p < points; ++p) out << "P" << p << " P" << (p + 1) % points << " 0.01 0.001\n";
  out << "END\n";
}

class DirectInpImporter : public vesk::InpFileImporter {
public:
  DirectInpImporter(const std::string& path, bool exportMode) : InpFileImporter(path, exportMode) {
    directMode = true;
  }
};

// Runs the importer's dialog without a window: seconds of wall time.
double Run(vesk::DataImportDialog& importer, vesk::CVeskDoc& document) {
  vesk::test::ListImportView view;
  importer.SetOpeningSnapshot(&document, 0);
  importer.AttachView(&view);
  const auto start = std::chrono::steady_clock::now();
  importer.Initialise();
  importer.FirstShow();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  for (const auto& message : view.messages) std::printf("  %s\n", message.text.c_str());
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  int points = 20000;
  if (argc == 3 && std::string_view(argv[1]) == "--points") {
    const std::string_view value = argv[2];
    if (std::from_chars(value.data(), value.data() + value.size(), points).ec != std::errc() || points < 2) {
      std::fputs("usage: vesk_inp_bench [--points N]\n", stderr);
      return 2;
    }
  } else if (argc != 1) {
    std::fputs("usage: vesk_inp_bench [--points N]\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path input = folder / "vesk_inp_bench_in.inp";
  const std::filesystem::path output = folder / "vesk_inp_bench_out.inp";
  WriteInputFile(input, points);

  vesk::CVeskDoc document;
  vesk::SetCurrentDocument(&document);
  DirectInpImporter reader(input.string(), false);
  std::printf("read %d points, %d observations\n", points, 3 * points);
  const double read = Run(reader, document);
  std::printf("read: %.3f s\n", read);
  DirectInpImporter writer(output.string(), true);
  const double written = Run(writer, document);
  std::printf("write: %.3f s (%ju bytes)\n", written,
              static_cast<std::uintmax_t>(std::filesystem::file_size(output)));
  vesk::SetCurrentDocument(nullptr);
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  return 0;
}
