// Generates one synthetic space network, writes it as an engine input file and
// loads that file into an adjustment server's Project through the class
// registry, as an outside client does: the Project's whole load, or with
// --import-only the data connection's import alone. The loads run in a
// process of their own, after a small network has loaded the modules: the
// first on a fresh heap, then the repeated ones, each into a new Project.
//
//   vesk_bench_load [--points N] [--seed N] [--import-only] [--repeat R] [--table]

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
#include "stages/path_timing.h"
#include "stages/resource_usage.h"

namespace {

const char* const usage =
    "usage: vesk_bench_load [--points N] [--seed N] [--import-only] [--repeat R] [--table]\n";

struct load_options {
  synthnet::network_spec spec;
  bool import_only = false;  // time the data connection's import alone
  vesk_bench::path_options paths;
};

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_arguments(int argc, char** argv, load_options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--import-only" || option == "--table") {
      (option == "--table" ? options.paths.table : options.import_only) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    const bool ok = option == "--points"    ? parse_number(value, options.spec.points)
                    : option == "--seed"    ? parse_number(value, options.spec.seed)
                    : option == "--repeat"  ? parse_number(value, options.paths.repeats) && options.paths.repeats > 0
                    : option == "--measure" ? (options.paths.measured = value, true)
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

std::filesystem::path small_network_file(const std::filesystem::path& file) {
  return file.parent_path() / "small.inp";
}

// The parent's part: the input files, then the process that loads them.
int write_and_measure(int argc, char** argv, const load_options& options) {
  const synthnet::network_spec& spec = options.spec;
  vesk_bench::scratch_directory scratch;
  const std::filesystem::path file = scratch.path() / "net.inp";
  vesk_bench::print_note(options.paths, "network  " + synthnet::describe(spec));
  {
    vesk_bench::generated_network network(spec, scratch.path());
    write_input_file(network.run(), file);
    vesk_bench::print_note(options.paths, "rows     " + std::to_string(network.run().n_sta) + " stations, " +
                                              std::to_string(network.run().n_dir1) + " directions, " +
                                              std::to_string(network.run().n_dir2) + " zenith angles, " +
                                              std::to_string(network.run().n_dist) + " distances");
  }
  {
    synthnet::network_spec small = spec;
    small.points = synthnet::minimum_points(small);
    vesk_bench::generated_network network(small, scratch.path());
    write_input_file(network.run(), small_network_file(file));
  }
  return vesk_bench::run_measuring_process(argc, argv, file);
}

int measure(const load_options& options) {
  const std::filesystem::path& file = options.paths.measured;
  for (const char* module : {BREVIC_MODULE_PATH, CORVANE_MODULE_PATH, OSTREL_MODULE_PATH})
    if (!check(com::registerModule(module), module)) return 1;

  // A small network first, so that loading the modules and their embedded
  // documents is not timed.
  IProject* loaded = nullptr;
  if (!load(small_network_file(file), options.import_only, loaded)) return 1;
  const auto release = [&loaded] {
    if (loaded) loaded->Release();
    loaded = nullptr;
  };
  release();
  bool told = false;
  const auto tell = [&] {
    if (told || !loaded) return;
    told = true;
    vesk_bench::print_note(options.paths, "filed    " + std::to_string(count_of(*loaded, 0)) + " stations, " +
                                              std::to_string(count_of(*loaded, 2)) + " distances, " +
                                              std::to_string(count_of(*loaded, 3)) + " horizontal, " +
                                              std::to_string(count_of(*loaded, 4)) + " vertical angles");
  };
  const vesk_bench::path_figures figures = vesk_bench::time_path(
      options.paths.repeats,
      [&] {
        if (!load(file, options.import_only, loaded)) std::exit(1);
      },
      [&] {
        tell();
        release();
      });
  vesk_bench::print_path(options.paths,
                         options.import_only ? "the data connection's import of an input file"
                                             : "the server's `LoadFrom` of an input file",
                         figures);
  vesk_bench::print_note(options.paths, "peak resident set " + std::to_string(vesk_bench::peak_rss_mib()) + " MiB");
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
    return options.paths.measured.empty() ? write_and_measure(argc, argv, options) : measure(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vesk_bench_load: %s\n", error.what());
    return 1;
  }
}
