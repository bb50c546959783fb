/*
 * Keeps recently used texts, newest first and without duplicates, and stores them in the
 * application profile as numbered values. RecentItemList changes only its memory until WriteList
 * is called, while RecentFileList reads its list on construction and writes it after each change.
 */
#include "vesk/app/RecentFileList.h"

#include <algorithm>

#include "vesk/ui/ApplicationProfile.h"

namespace vesk {

RecentItemList::RecentItemList(std::string section, std::string entryFormat, std::size_t size)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(size) {}

void RecentItemList::Add(const std::string& text) {
  if (text.empty() || size_ == 0) return;
  // Taking out an equal entry first makes a repeat a move to the front: with A, B, C, adding C
  // gives C, A, B and drops nothing.
  std::erase(entries_, text);
  entries_.insert(entries_.begin(), text);
  if (entries_.size() > size_) entries_.resize(size_);
}

void RecentItemList::Remove(std::size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string RecentItemList::Entry(std::size_t index) const {
  return index < entries_.size() ? entries_[index] : std::string();
}

std::string RecentItemList::ValueName(std::size_t index) const {
  // Only the number is put in: a format is never handed to printf.
  std::string name = entryFormat_;
  // Numbers start at 1, so index 0 with "File%d" gives "File1".
  if (const std::size_t at = name.find("%d"); at != std::string::npos)
    name.replace(at, 2, std::to_string(index + 1));
  return name;
}

void RecentItemList::ReadList() {
  QSettings profile = ApplicationProfile();
  profile.beginGroup(QString::fromStdString(section_));
  entries_.clear();
  for (std::size_t i = 0; i < size_; ++i) {
    const QString text = profile.value(QString::fromStdString(ValueName(i))).toString();
    // Gaps close up: if only File1 and File3 have text, they become entries 0 and 1.
    if (!text.isEmpty()) entries_.push_back(text.toStdString());
  }
}

void RecentItemList::WriteList() const {
  QSettings profile = ApplicationProfile();
  // The old group goes first; otherwise, after a list shrinks from four entries to three, File4
  // would return at the next ReadList.
  profile.remove(QString::fromStdString(section_));
  profile.beginGroup(QString::fromStdString(section_));
  for (std::size_t i = 0; i < entries_.size(); ++i)
    profile.setValue(QString::fromStdString(ValueName(i)), QString::fromStdString(entries_[i]));
}

RecentFileList::RecentFileList() : list_("Recent File List", "File%d", maxEntries) { list_.ReadList(); }

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  list_.Add(path);
  list_.WriteList();
}

void RecentFileList::Remove(std::size_t index) {
  if (index >= list_.Entries().size()) return;
  list_.Remove(index);
  list_.WriteList();
}

}  // namespace vesk
