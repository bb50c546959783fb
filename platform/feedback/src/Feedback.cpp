#include "feedback/Feedback.h"

#include <atomic>

namespace feedback {

std::string versionLine() { return "feedback " VESK_VERSION; }

}  // namespace feedback

void Feedback::feedback(const char* line) {
  if (sink_ && line) sink_->sendFeedback(line);
}

int Feedback::decision(const char* /*question*/, const char* /*title*/) { return 0; }

void Feedback::Reset() {}

namespace {

DetailsWindowHooks& noHooks() {
  static DetailsWindowHooks hooks;
  return hooks;
}

// The details window is one per process, like the application's window it stands for.
std::atomic<DetailsWindowHooks*> installedHooks{nullptr};

DetailsWindowHooks& hooks() {
  DetailsWindowHooks* hooks = installedHooks.load();
  return hooks ? *hooks : noHooks();
}

}  // namespace

void SetDetailsWindowHooks(DetailsWindowHooks* hooks) { installedHooks.store(hooks); }

void ShowPropSheet(const char* title) { hooks().show(title); }
void HidePropSheet() { hooks().hide(); }
void UpdatePropSheet(project* run) { hooks().update(run); }
void DeletePropSheet() { hooks().destroy(); }
