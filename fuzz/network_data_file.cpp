// A file read into a document's network through the data connection, as the
// engine-files and target-file imports do: an engine input, parameter,
// output or target file (the first byte chooses which, the rest is the file)
// imported into a network of a station and a point. Any content must end in items added, an origin
// applied, or a clear error; the connection's classes come from the build
// tree's class registry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "com/error.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/DataFileExchange.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"

namespace {

void AddObject(vesk::Network& network, std::unique_ptr<vesk::Object> object, const char* name) {
  object->SetName(name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  network.AddObject(std::move(object), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vesk-fuzz-network-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  struct Format {
    int index;
    const char* key;
    const char* file;
  };
  static constexpr Format formats[] = {
      {3, "inp", "in.inp"}, {9, "par", "in.par"}, {4, "out", "in.out"}, {5, "trg", "in.trg"}};
  const Format& format = formats[size == 0 ? 0 : data[0] % std::size(formats)];
  const std::string path = (folder / format.file).string();
  std::ofstream(path, std::ios::binary)
      << (size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  vesk::CVeskDoc document;
  vesk::Network& network = document.GetNetwork();
  AddObject(network, std::make_unique<vesk::Station>(), "S1");
  AddObject(network, std::make_unique<vesk::Point>(), "P1");
  vesk::DataFile file(format.index, format.key, path);
  std::vector<std::string> leftOut;
  try {
    vesk::ImportDataFile(network, file, &leftOut);
  } catch (const com::ComError&) {
  } catch (const vesk::VeskException&) {
  }
  return 0;
}
