#pragma once

#include <filesystem>

namespace vesk {

// A new, empty folder of its own in the temporary folder, where one
// calculation object's runs write their listing and reports; removed with
// everything in it when the object goes.
class RunFolder {
public:
  // Throws std::runtime_error naming the reason when no folder can be made.
  RunFolder();
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace vesk
