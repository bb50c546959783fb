#pragma once

#include <string_view>

#include "com/events.h"
#include "com/unknown.h"

namespace vesk {

// Receives the Project's `_IProjectEvents::Feedback` lines and shows each as
// the main window's status-bar message, replacing the one before. Lines that
// arrive on a worker are handed to the user-interface thread without waiting
// for it, so a worker never blocks on that thread.
class FeedbackNotify {
public:
  // A sink without a source: connected to nothing.
  FeedbackNotify() = default;
  // Connects to the source's Feedback event; a source that is null or that
  // refuses the connection leaves the sink unconnected, unreported.
  explicit FeedbackNotify(IUnknown* source);
  // Disconnects, when connected.
  ~FeedbackNotify() = default;
  FeedbackNotify(const FeedbackNotify&) = delete;
  FeedbackNotify& operator=(const FeedbackNotify&) = delete;

  bool IsConnected() const { return connection_.connected(); }
  // Shows the text in the status bar, as it comes (an empty text clears it).
  static void Feedback(std::string_view text);

private:
  com::EventConnection connection_;
};

}  // namespace vesk
