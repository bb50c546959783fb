#include "ChangeTracking.h"

#include <algorithm>
#include <atomic>

namespace brevic {
namespace {

std::uint64_t now() {
  static std::atomic<std::uint64_t> clock{0};
  return ++clock;
}

}  // namespace

bool ChangeTracking::changedSinceSaved() const {
  std::set<const ChangeTracking*> visited;
  return latestChange(visited) > savedAt_;
}

void ChangeTracking::markChanged() {
  // Changed since its last save, the object is stamped later than any holder
  // that held it then was saved (a save stamps all it holds), and a holder
  // that came to hold it since changed itself: a newer stamp would change no
  // answer, and the shared clock is taken on every thread that fills records.
  if (changedAt_ > savedAt_) return;
  // Never saved nor loaded, it was held by no holder when that was saved:
  // any stamp marks it changed. The records an import makes by the million,
  // on several threads at once, leave the clock alone.
  changedAt_ = savedAt_ == 0 ? 1 : now();
}

void ChangeTracking::markSaved() {
  std::set<const ChangeTracking*> visited;
  markSavedAt(now(), visited);
}

void ChangeTracking::markSavedAt(std::uint64_t stamp, std::set<const ChangeTracking*>& visited) {
  if (!visited.insert(this).second) return;
  savedAt_ = stamp;
  forEachHeld([&](IUnknown* held) {
    if (auto* tracked = dynamic_cast<ChangeTracking*>(held)) tracked->markSavedAt(stamp, visited);
  });
}

std::uint64_t ChangeTracking::latestChange(std::set<const ChangeTracking*>& visited) const {
  if (!visited.insert(this).second) return 0;
  std::uint64_t latest = changedAt_;
  forEachHeld([&](IUnknown* held) {
    // Objects of other servers keep their own account.
    if (const auto* tracked = dynamic_cast<const ChangeTracking*>(held))
      latest = std::max(latest, tracked->latestChange(visited));
  });
  return latest;
}

}  // namespace brevic
