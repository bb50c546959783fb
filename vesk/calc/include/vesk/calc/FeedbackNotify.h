#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/events.h"
#include "com/unknown.h"

namespace vesk {

// Receives the Project's `_IProjectEvents::Feedback` lines and shows each as
// the main window's status-bar message, replacing the one before. Lines that
// arrive on a worker are handed to the user-interface thread without waiting
// for it, so a worker never blocks on that thread. The sink also keeps the
// lines for its owner, which reads what a run said once the run is over; it
// belongs to the thread its Project runs on.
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
  // The lines received since the last call, in order.
  std::vector<std::string> TakeLines();
  // Shows the text in the status bar, as it comes (an empty text clears it).
  static void Feedback(std::string_view text);

private:
  std::vector<std::string> lines_;
  com::EventConnection connection_;
};

}  // namespace vesk
