// Generates one synthetic space network, writes it as an engine input file and
// loads that file into an adjustment server's Project through the class
// registry, as an outside client does. Prints the wall and CPU time of the
// Project's whole load, or with --import-only of the data connection's import
// alone. One load per process, so that each runs on a fresh heap.
//
//   vesk_bench_load --points 20000

#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string_view>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"
#include "ostrel/IProject.h"
#include "stages/engine_stages.h"
#include "stages/resource_usage.h"

namespace {

const char* const usage = "usage: vesk_bench_load [--points N] [--seed N] [--import-only]\n";

struct load_options {
  synthnet::network_spec spec;
  bool import_only = false;  // time the data connection's import alone
};

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_arguments(int argc, char** argv, load_options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--import-only") {
      options.import_only = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    const bool ok = option == "--points" ? parse_number(value, options.spec.points)
                    : option == "--seed" ? parse_number(value, options.spec.seed)
                                         : false;
    if (!ok) return false;
  }
  return true;
}

// The rows as the engine input file: every point a station, its directions
// and zenith angles paired into observations, then the distances.
void write_input_file(const project& run, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out.precision(17);
  out << "TOVR   V O R N   -   LOAD BENCHMARK\n\nTheodolite Stations\n";
  for (int i = 0; i < run.n_sta; ++i) {
    const edit_sta& s = run.edit_sta[i];
    out << s.name << ' ' << s.X1 << ' ' << s.X2 << ' ' << s.X3 << ' ' << s.X1rot << ' ' << s.X2rot
        << ' ' << s.X3rot << "\n\n";
  }
  out << "END\nObject Points\n";
  for (int i = 0; i < run.n_tar; ++i) {
    const edit_tar& p = run.edit_tar[i];
    out << p.name << ' ' << p.X1 << ' ' << p.X2 << ' ' << p.X3 << "\n\n";
  }
  out << "END\nObservations\n";
  for (int i = 0; i < run.n_dir1 && i < run.n_dir2; ++i) {
    const edit_mes& h = run.edit_dir1[i];
    const edit_mes& v = run.edit_dir2[i];
    out << h.source << ' ' << h.target << ' ' << h.real << ' ' << v.real << ' ' << h.std << ' '
        << v.std << '\n';
  }
  out << "END\nDistances\n";
  for (int i = 0; i < run.n_dist; ++i) {
    const edit_mes& d = run.edit_dist[i];
    out << d.source << ' ' << d.target << ' ' << d.real << ' ' << d.std << '\n';
  }
  out << "END\n";
}

class clock_line {
public:
  clock_line() { std::printf("%-34s %10s %10s %14s\n", "stage", "wall s", "cpu s", "peak RSS MiB"); }
  void start() {
    wall_ = vesk_bench::wall_seconds();
    cpu_ = vesk_bench::cpu_seconds();
  }
  void stop(const char* stage) const {
    std::printf("%-34s %10.4f %10.4f %14.1f\n", stage, vesk_bench::wall_seconds() - wall_,
                vesk_bench::cpu_seconds() - cpu_, vesk_bench::peak_rss_mib());
    std::fflush(stdout);
  }

private:
  double wall_ = 0.0, cpu_ = 0.0;
};

bool check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "%s failed: 0x%08x\n", what, static_cast<unsigned>(hr));
  return false;
}

long count_of(IProject& source, long type) {
  com::ComPtr<IBrevics> items;
  LONG count = 0;
  if (SUCCEEDED(source.Items(type, items.put())) && items) items->get_Count(&count);
  return count;
}

// Loads `file` as the timed stage asks; false when a call failed.
bool load(const std::filesystem::path& file, bool import_only, IProject*& kept) {
  if (import_only) {
    com::ComPtr<IDataConnection> connection;
    if (!check(CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDataConnection, connection.putVoid()),
               "creating the data connection"))
      return false;
    LONG read = 0;
    return check(connection->Import(com::ComVariant(file.string()), com::ComVariant("Vorn"), &read),
                 "Import");
  }
  com::ComPtr<IProject> loaded;
  if (!check(CoCreateInstance(CLSID_Project, nullptr, CLSCTX_INPROC_SERVER, IID_IProject,
                              loaded.putVoid()),
             "creating the Project"))
    return false;
  if (!check(loaded->LoadFrom(com::ComBSTR(file.string()), nullptr), "LoadFrom")) return false;
  kept = loaded.detach();
  return true;
}

int run(const load_options& options) {
  const synthnet::network_spec& spec = options.spec;
  vesk_bench::scratch_directory scratch;
  const std::filesystem::path file = scratch.path() / "net.inp";
  const std::filesystem::path warm_up = scratch.path() / "small.inp";
  std::printf("network  %s\n", synthnet::describe(spec).c_str());
  {
    vesk_bench::generated_network network(spec, scratch.path());
    write_input_file(network.run(), file);
    std::printf("rows     %d stations, %d directions, %d zenith angles, %d distances\n",
                network.run().n_sta, network.run().n_dir1, network.run().n_dir2,
                network.run().n_dist);
  }
  {
    synthnet::network_spec small = spec;
    small.points = synthnet::minimum_points(small);
    vesk_bench::generated_network network(small, scratch.path());
    write_input_file(network.run(), warm_up);
  }
  for (const char* module : {BREVIC_MODULE_PATH, CORVANE_MODULE_PATH, OSTREL_MODULE_PATH})
    if (!check(com::registerModule(module), module)) return 1;

  // A small network first, so that loading the modules and their embedded
  // documents is not timed.
  IProject* small = nullptr;
  if (!load(warm_up, options.import_only, small)) return 1;
  if (small) small->Release();

  clock_line clock;
  IProject* loaded = nullptr;
  clock.start();
  if (!load(file, options.import_only, loaded)) return 1;
  clock.stop(options.import_only ? "data connection import" : "Project LoadFrom");
  if (loaded) {
    std::printf("filed    %ld stations, %ld distances, %ld horizontal, %ld vertical angles\n",
                count_of(*loaded, 0), count_of(*loaded, 2), count_of(*loaded, 3),
                count_of(*loaded, 4));
    loaded->Release();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  load_options options;
  options.spec.kind = synthnet::network_kind::geodetic_3d;
  options.spec.points = 1000;
  if (!parse_arguments(argc, argv, options)) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vesk_bench_load: %s\n", error.what());
    return 1;
  }
}
