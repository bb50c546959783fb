/*
 * Remembers under one lock which engine project the window shows, so that withdrawing another one,
 * or null, leaves the window alone.
 */
#include "DetailsWindow.h"

#include <mutex>

#include "feedback/Feedback.h"

namespace ostrel {

namespace {
std::mutex shownLock;
project* shown = nullptr;
}  // namespace

void showInDetails(project* run) {
  const std::lock_guard lock(shownLock);
  shown = run;
  UpdatePropSheet(run);
}

void withdrawFromDetails(project* run) {
  const std::lock_guard lock(shownLock);
  if (run == nullptr || run != shown) return;
  shown = nullptr;
  UpdatePropSheet(nullptr);
}

}  // namespace ostrel
