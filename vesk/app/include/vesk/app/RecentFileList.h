#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk {

// Recent texts of one kind, newest first, kept in one section of the
// application's profile: one value per entry, named by the entry format
// with the entry's number counted from 1 for the newest ("File #%d" gives
// "File #1", "File #2", ...). The list has `size` places; it changes the
// profile only when written.
class RecentItemList {
public:
  RecentItemList(std::string section, std::string entryFormat, std::size_t size);

  // Puts the text first, dropping an older entry of the same text and the
  // oldest entry beyond the places. An empty text changes nothing.
  void Add(const std::string& text);
  // Drops the entry at the index (0 is the newest); nothing for another.
  void Remove(std::size_t index);
  // The number of places.
  std::size_t Size() const { return size_; }
  // The entry at the index; empty for a place not filled.
  std::string Entry(std::size_t index) const;
  // The filled places, newest first.
  const std::vector<std::string>& Entries() const { return entries_; }

  // Replaces the entries by what the profile holds.
  void ReadList();
  // Replaces the section's values by the entries.
  void WriteList() const;

private:
  std::string ValueName(std::size_t index) const;

  std::string section_;
  std::string entryFormat_;
  std::size_t size_;
  std::vector<std::string> entries_;
};

// The recent-file list of the application's profile (section "Recent File
// List", entries "File1" to "File10"), newest first. Every change is stored
// at once.
class RecentFileList {
public:
  static constexpr std::size_t maxEntries = 10;

  // Reads the stored list.
  RecentFileList();

  void Add(const std::string& path);
  void Remove(std::size_t index);
  const std::vector<std::string>& Entries() const { return list_.Entries(); }

private:
  RecentItemList list_;
};

}  // namespace vesk
