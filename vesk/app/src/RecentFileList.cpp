#include "vesk/app/RecentFileList.h"

#include <algorithm>

#include "vesk/ui/ApplicationProfile.h"

namespace vesk {
namespace {

constexpr const char* section = "Recent File List";

QString EntryKey(std::size_t index) { return QStringLiteral("File%1").arg(index + 1); }

}  // namespace

RecentFileList::RecentFileList() {
  QSettings profile = ApplicationProfile();
  profile.beginGroup(section);
  for (std::size_t i = 0; i < maxEntries; ++i) {
    const QString path = profile.value(EntryKey(i)).toString();
    if (!path.isEmpty()) entries_.push_back(path.toStdString());
  }
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > maxEntries) entries_.resize(maxEntries);
  Store();
}

void RecentFileList::Remove(std::size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Store();
}

void RecentFileList::Store() const {
  QSettings profile = ApplicationProfile();
  profile.remove(section);
  profile.beginGroup(section);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    profile.setValue(EntryKey(i), QString::fromStdString(entries_[i]));
}

}  // namespace vesk
