// What the data connection's engine readers cost on a large file: the import
// of a generated file through the class registry, as the adjustment server
// and the application make it, its wall and CPU seconds and the process's
// peak resident set beside the file's size. The file is written first, line
// by line, so the peak is the import's.
//
//   vesk_engine_file_bench --blank MB      a points file of MB megabytes of blank lines
//   vesk_engine_file_bench --line MB       a points file of one line of MB megabytes: one long
//                                          word, then short words, and no record
//   vesk_engine_file_bench --points N      a points file of N points
//   vesk_engine_file_bench --input N       an input file of N points

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "com/com_variant.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"
#include "stages/resource_usage.h"

namespace {

const char* const usage = "usage: vesk_engine_file_bench --blank MB | --line MB | --points N | --input N\n";

struct Generated {
  std::filesystem::path path;
  const char* format;
};

// Writes the file the option asks for into `folder`.
bool generate(std::string_view option, long count, const std::filesystem::path& folder, Generated& made) {
  const bool input = option == "--input";
  made = {folder / (input ? "net.inp" : "net.pts"), input ? "Vorn Input" : "Vorn File"};
  std::ofstream out(made.path, std::ios::binary);
  if (option == "--blank") {
    const std::string megabyte(1 << 20, '\n');
    for (long i = 0; i < count; ++i) out << megabyte;
  } else if (option == "--line") {
    const std::string word(1 << 19, 'x');
    std::string words;
    while (words.size() < (1 << 20)) words += " ab";
    for (long i = 0; i < count; ++i) out << (i < count / 2 ? word + word : words);
    out << '\n';
  } else if (option == "--points" || input) {
    if (input) out << "Object Points\n";
    for (long i = 0; i < count; ++i)
      out << "P" << i << ' ' << 1000.0 + (i % 1000) * 0.125 << ' ' << 2000.0 + (i / 1000) * 0.25 << ' '
          << (i % 7) * 0.5 << (input ? "\n\n" : "\n");
    if (input) out << "END\n";
  } else {
    return false;
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  long count = 0;
  const std::string_view option = argc == 3 ? argv[1] : "";
  const std::string_view number = argc == 3 ? argv[2] : "";
  if (std::from_chars(number.data(), number.data() + number.size(), count).ec != std::errc() || count <= 0) {
    std::fputs(usage, stderr);
    return 2;
  }
  const auto folder = std::filesystem::temp_directory_path() / ("vesk-engine-file-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  com::setRegistryPath((folder / "classes.reg").string());
  Generated file;
  int status = 1;
  if (!generate(option, count, folder, file)) {
    std::fputs(usage, stderr);
    status = 2;
  } else if (FAILED(com::registerModule(BREVIC_MODULE_PATH)) || FAILED(com::registerModule(CORVANE_MODULE_PATH))) {
    std::fputs("vesk_engine_file_bench: the modules cannot be registered\n", stderr);
  } else {
    const double size = static_cast<double>(std::filesystem::file_size(file.path)) / (1 << 20);
    const double wall = vesk_bench::wall_seconds(), cpu = vesk_bench::cpu_seconds();
    LONG read = 0;
    HRESULT hr = E_FAIL;
    {
      com::ComPtr<IDataConnection> connection;
      hr = CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER, IID_IDataConnection,
                            connection.putVoid());
      if (SUCCEEDED(hr)) hr = connection->Import(com::ComVariant(file.path.string()), com::ComVariant(file.format), &read);
    }
    std::printf("%s of %.1f MiB: import %s in %.2f s wall, %.2f s CPU; peak resident set %.0f MiB\n", file.format,
                size, SUCCEEDED(hr) ? "done" : "failed", vesk_bench::wall_seconds() - wall,
                vesk_bench::cpu_seconds() - cpu, vesk_bench::peak_rss_mib());
    status = SUCCEEDED(hr) ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
