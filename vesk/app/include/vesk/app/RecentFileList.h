#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk {

// The recent-file list of the application's profile (section "Recent File
// List", entries "File1" to "File10"), newest first. Every change is stored
// at once.
class RecentFileList {
public:
  static constexpr std::size_t maxEntries = 10;

  // Reads the stored list.
  RecentFileList();

  // Puts the path first, dropping an older entry of the same path and the
  // oldest entry beyond the ten.
  void Add(const std::string& path);
  // Drops the entry at the index (0 is the newest); nothing for another.
  void Remove(std::size_t index);
  const std::vector<std::string>& Entries() const { return entries_; }

private:
  void Store() const;

  std::vector<std::string> entries_;
};

}  // namespace vesk
