/*
 * Subscribes to a Project's events, shows the text of each feedback event on the status line as it
 * arrives and keeps it in lines_ until TakeLines collects it.
 */
#include "vesk/calc/FeedbackNotify.h"

#include <string>
#include <utility>
#include <vector>

#include "vesk/calc/StatusLine.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "ostrel/IProject.h"

namespace vesk {

FeedbackNotify::FeedbackNotify(IUnknown* source) {
  if (!source) return;
  const com::ComPtr<IDispatch> sink = com::makeEventSink(
      DIID__IProjectEvents, [this](DISPID id, const std::vector<com::ComVariant>& args) -> HRESULT {
        if (id != ostrel::dispid::FeedbackEvent || args.empty()) return DISP_E_MEMBERNOTFOUND;
        return com::guarded([this, &args] {
          std::string line = args.front().toString();
          Feedback(line);
          lines_.push_back(std::move(line));
        });
      });
  try {
    // The handler captures this, so the object must stay at its address for as long as events can
    // arrive.
    connection_ = com::EventConnection(source, DIID__IProjectEvents, sink.get());
  } catch (const com::ComError&) {
    // A Project without the event still calculates; nothing to show then.
  }
}

// The exchange leaves an empty list behind, so each line is handed out once.
std::vector<std::string> FeedbackNotify::TakeLines() { return std::exchange(lines_, {}); }

void FeedbackNotify::Feedback(std::string_view text) { ShowStatusLine(std::string(text)); }

}  // namespace vesk
