#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "com/unknown.h"

namespace brevic {

// Whether a record or collection changed since it was last saved or loaded:
// its own content, or that of any record or collection it holds, however
// deep. Changes and saves are stamped on one process-wide clock, so a nested
// object changed after its holder was saved makes the holder changed too.
class ChangeTracking {
public:
  bool changedSinceSaved() const;

protected:
  ChangeTracking() = default;
  ~ChangeTracking() = default;

  // Called by every change of the object's own content.
  void markChanged();
  // Called after a completed save or load: from now on the object and all it
  // holds count as unchanged.
  void markSaved();
  // Calls `visit` with every object this one holds (field values, items).
  virtual void forEachHeld(const std::function<void(IUnknown*)>& visit) const = 0;

private:
  // The latest change of this object and all it holds; `visited` guards
  // against objects that hold themselves.
  std::uint64_t latestChange(std::set<const ChangeTracking*>& visited) const;
  void markSavedAt(std::uint64_t stamp, std::set<const ChangeTracking*>& visited);

  std::uint64_t changedAt_ = 0;
  std::uint64_t savedAt_ = 0;
};

}  // namespace brevic
