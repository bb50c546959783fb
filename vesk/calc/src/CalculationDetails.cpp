/*
 * Keeps one process-wide record of the latest report and listing behind a mutex and tells a single
 * listener of each change. Both writers go through Update; readers get a copy taken under the same
 * lock.
 */
#include "vesk/calc/CalculationDetails.h"

#include <mutex>
#include <utility>

namespace vesk {
namespace {

struct Shared {
  std::mutex mutex;
  CalculationDetails details;
  std::function<void()> listener;
};

Shared& Details() {
  static Shared shared;
  return shared;
}

// Changes the content under the lock, then tells the listener outside it, so
// that the listener may read the content again.
template <class Change>
void Update(Change change) {
  Shared& shared = Details();
  std::function<void()> listener;
  {
    const std::lock_guard lock(shared.mutex);
    change(shared.details);
    // Copied under the lock, so that SetCalculationDetailsListener on another thread cannot
    // replace the function while it is being called. A listener that was just removed may
    // therefore still be called once more.
    listener = shared.listener;
  }
  if (listener) listener();
}

}  // namespace

void PublishCalculationReport(CalculationReport report) {
  Update([&report](CalculationDetails& details) {
    ++details.reportCount;
    details.report = std::move(report);
  });
}

void ShowListingInDetails(std::filesystem::path listing, std::string text) {
  Update([&](CalculationDetails& details) {
    details.listing = std::move(listing);
    details.listingText = std::move(text);
  });
}

CalculationDetails CurrentCalculationDetails() {
  Shared& shared = Details();
  const std::lock_guard lock(shared.mutex);
  return shared.details;
}

void SetCalculationDetailsListener(std::function<void()> listener) {
  Shared& shared = Details();
  const std::lock_guard lock(shared.mutex);
  shared.listener = std::move(listener);
}

}  // namespace vesk
